// The page canvas: writes content-stream operators (ISO 32000-1, 8 and 9) into the
// current page's "Contents" stream, selects fonts into the page's resources, shows
// text, draws paths and shapes, places XObjects and opens marked content.
//
// Every coordinate is already in PDF user space (points, origin bottom-left, y up).
// Operators do nothing while there is no current page. Text is never written without a
// font: showing text with none selected raises EPdfInvalidOperation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfFont.h"
#include "pdf/PdfPage.h"
#include "platform/Color.h"

class TPdfDocument;
class TPdfDictionary;
class TPdfOptionalContentGroup;
class TPdfPage;
class TPdfStream;
class TPdfWrite;
struct TPdfRect;

enum TLineCapStyle { lcButt_End, lcRound_End, lcProjectingSquareEnd };
enum TLineJoinStyle { ljMiterJoin, ljRoundJoin, ljBevelJoin };
enum TTextRenderingMode {
  trFill,
  trStroke,
  trFillThenStroke,
  trInvisible,
  trFillClipping,
  trStrokeClipping,
  trFillStrokeClipping,
  trClipping
};
enum TPdfAlignment { paLeftJustify, paRightJustify, paCenter };

// Graphics-state values that writers keep to avoid repeating operators (colours, dash
// style, line width; -1 = not known, the next use writes it). Like the page's text
// state, they are saved by GSave ("q") and restored by GRestore ("Q"), so a value
// written inside a q/Q pair is forgotten when the pair closes.
struct TPdfGraphicsCache {
  int64_t FillColor = -1;
  int64_t StrokeColor = -1;
  int64_t PenStyle = -1;
  double PenWidth = -1;
};

class TPdfCanvas {
 public:
  explicit TPdfCanvas(TPdfDocument& doc);
  virtual ~TPdfCanvas() = default;

  // Makes `page` current (nothing for none) and resets the scaling factor.
  virtual void SetPage(TPdfPage* page);
  // EPdfInvalidOperation "GetPage" without a current page.
  TPdfPage& Page() const;
  TPdfDocument& Doc() const { return FDoc; }
  TPdfStream* Contents() const { return FContents; }
  bool RightToLeftText = false;
  // Points per recorded pixel: 72 / ScreenLogPixels (used by the metafile translation).
  double Factor = 0.75;
  double DeviceScale = 1;

  // Graphics state and paths. GSave pushes the page's text state and GCache, GRestore
  // pops them; a GRestore without an open GSave writes nothing.
  void GSave();
  void GRestore();
  int SaveDepth() const { return static_cast<int>(FSaved.size()); }
  TPdfGraphicsCache GCache;
  // True between BeginText and EndText.
  bool InTextObject() const { return FInText; }
  void ConcatToCTM(double a, double b, double c, double d, double e, double f, int decimals = 6);
  void SetFlat(uint8_t flatness);
  void SetLineCap(TLineCapStyle cap);
  void SetLineJoin(TLineJoinStyle join);
  // "[] 0 d" when the first value is 0, else "[a b ] phase d".
  void SetDash(const std::vector<int32_t>& pattern, int32_t phase);
  void SetLineWidth(double w);
  void SetMiterLimit(double m);
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveToC(double x1, double y1, double x2, double y2, double x3, double y3);
  void CurveToV(double x2, double y2, double x3, double y3);
  void CurveToY(double x1, double y1, double x3, double y3);
  void Rectangle(double x, double y, double width, double height);
  void Closepath();
  void NewPath();
  bool NewPathFlag = false;
  void Stroke();
  void ClosePathStroke();
  void Fill();
  void EoFill();
  void FillStroke();
  void ClosepathFillStroke();
  void EofillStroke();
  void ClosepathEofillStroke();
  void Clip();
  void EoClip();
  void Ellipse(double x, double y, double width, double height);
  void RoundRect(double x1, double y1, double x2, double y2, double cx, double cy);

  // Colours.
  void SetRGBFillColor(TColor color);
  void SetRGBStrokeColor(TColor color);
  void SetCMYKFillColor(double c, double m, double y, double k);
  void SetCMYKStrokeColor(double c, double m, double y, double k);

  // Text state: written only when the value differs from the page's.
  void SetCharSpace(double v);
  void SetWordSpace(double v);
  void SetLeading(double v);
  void SetHorizontalScaling(double v);
  void SetFontAndSize(std::string_view shortCut, double size);
  void SetTextRenderingMode(TTextRenderingMode mode);
  void SetTextRise(uint16_t rise);
  void BeginText();
  void EndText();
  void MoveTextPoint(double tx, double ty);
  void SetTextMatrix(double a, double b, double c, double d, double x, double y);
  void MoveToNextLine();

  // Fonts.
  // Selects `font` at `size` (nothing when absent or already selected at that size).
  void SetPDFFont(TPdfFont* font, double size);
  // Finds or makes the font for a family name and selects it (unless a TrueType family
  // index is forced). Returns nothing when no usable font exists.
  TPdfFont* SetFont(std::string_view nameUtf8, double size, TFontStyles style, int charSet = -1,
                    int forcedTrueTypeIndex = -1, bool fixedWidth = false);
  TPdfFont* SetFont(const TLogFont& font, double size);

  // Text.
  void TextOut(double x, double y, std::string_view bytes);
  void TextOutW(double x, double y, std::u16string_view text);
  void ShowText(std::string_view bytes, bool nextLine = false);
  void ShowText(std::u16string_view text, bool nextLine = false);
  void TextRect(const TPdfRect& rect, std::string_view bytes, TPdfAlignment alignment, bool clipping);
  void MultilineTextRect(const TPdfRect& rect, std::string_view bytes, bool wordWrap);
  double TextWidth(std::string_view bytes) const;
  double UnicodeTextWidth(std::u16string_view text) const;
  // UnicodeTextWidth of each character of `text` alone, to the last bit, into `widths`
  // (one per UTF-16 unit); returns UnicodeTextWidth of the whole text, also to the bit.
  double UnicodeCharWidths(std::u16string_view text, std::vector<double>& widths) const;
  // How many bytes fit in `width`.
  int MeasureText(std::string_view bytes, double width) const;
  // The word starting at the 0-based `index`: up to and including the first space, or a
  // line feed that follows a carriage return, or the end. `index` moves past it.
  static std::string GetNextWord(std::string_view text, size_t& index);

  // XObjects: the name must be registered in the document.
  void ExecuteXObject(std::string_view name);
  void DrawXObject(double x, double y, double width, double height, std::string_view name);
  void DrawXObjectEx(double x, double y, double width, double height, double clipX, double clipY, double clipWidth,
                     double clipHeight, std::string_view name);

  // Marked content for optional content groups (only when the document uses them).
  void BeginMarkedContent(TPdfOptionalContentGroup* group);
  void EndMarkedContent();

 private:
  TPdfWrite& W() const;
  TPdfFont& RequireFont() const;
  void AddXObjectResource(std::string_view name);
  void ShowLine(std::string_view bytes, double width);

  TPdfDocument& FDoc;
  TPdfPage* FPage = nullptr;
  TPdfStream* FContents = nullptr;
  TPdfDictionary* FFontRes = nullptr;
  std::string FLastUnresolvedName;
  int FLastUnresolvedIndex = -1;
  // The last logical font SetFont found among the document's fonts: its face, its style
  // bits (bold, italic, underline, strike-out) and the font. Fonts are only appended, so
  // it stays the first match until the document drops its fonts (SetPage forgets it).
  std::u16string FMatchedFace;
  unsigned FMatchedStyle = 0;
  TPdfFont* FMatched = nullptr;
  struct TSavedState {
    TPdfTextState Text;
    TPdfGraphicsCache Graphics;
  };
  std::vector<TSavedState> FSaved;
  bool FInText = false;
};
