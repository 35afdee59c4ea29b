// Page size, margins, orientation and properties of a document, with the
// name=value text form that QKF files store them in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "suite/model/QKUnits.h"

enum TPrinterOrientation : int32_t { poPortrait = 0, poLandscape = 1 };
enum TQKZoomMode : int32_t { qkzmFullPage = 0, qkzmPageWidth = 1, qkzmCustom = 2 };

// The page of one section of a loaded document: its size as the pages show it (width
// across), its margins, and the first item of the root document it holds (lengths in
// the parameters' Units).
struct TQKPageSection {
  int32_t FirstItemNo = 0;
  TQKLength PageWidth = 0, PageHeight = 0;
  TQKLength LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
};

class TQKDocParameters {
 public:
  static constexpr long double kDefPageWidth = 8.2677165354L;
  static constexpr long double kDefPageHeight = 11.692913386L;
  static constexpr long double kDefLeftRight = 1.25L;
  static constexpr long double kDefTopBottom = 1.0L;
  static constexpr long double kDefHeaderFooter = 0.5L;

  TQKLength PageWidth, PageHeight;
  TQKUnits Units;
  TPrinterOrientation Orientation;
  TQKLength LeftMargin, RightMargin, TopMargin, BottomMargin, HeaderY, FooterY;
  int32_t ZoomPercent;
  TQKZoomMode ZoomMode;
  bool MirrorMargins;
  std::u16string Author, Title, Comments;
  // Read from RTF only (QKF files do not store them): subject, keywords and the program
  // that wrote the file.
  std::u16string Subject, Keywords, Creator;
  bool FacingPages, TitlePage;
  // The sections whose page differs from the one before, in item order; empty when the
  // whole document has one page (read from RTF only; QKF files do not store them).
  std::vector<TQKPageSection> Sections;

  TQKDocParameters() { Reset(); }
  virtual ~TQKDocParameters() = default;
  TQKDocParameters(const TQKDocParameters&) = default;
  TQKDocParameters& operator=(const TQKDocParameters&) = default;

  void Reset();
  void ResetLayout();
  void ConvertToUnits(TQKUnits newUnits);
  static long double UnitsPerInch(TQKUnits units) { return QKUnitsPerInch(units); }
  int32_t ToTwips(long double value) const { return QKUnitsToTwips(Units, value); }
  long double FromTwips(int32_t twips) const { return TwipsToQKUnits(twips, Units); }

  bool IsPageWidthStored() const;
  bool IsPageHeightStored() const;
  bool IsLeftMarginStored() const;
  bool IsRightMarginStored() const;
  bool IsTopMarginStored() const;
  bool IsBottomMarginStored() const;
  bool IsHeaderYStored() const;
  bool IsFooterYStored() const;
  bool IsAuthorStored() const { return !Author.empty(); }
  bool IsTitleStored() const { return !Title.empty(); }
  bool IsCommentsStored() const { return !Comments.empty(); }
  bool AreAllValuesDefault() const;

  // Copies every property of `source` (lengths bit for bit).
  void Assign(const TQKDocParameters& source) { *this = source; }

  // The name=value lines of the stored properties, in file order, without line ends.
  std::vector<std::string> GetQKFLines() const;
  int GetQKFLineCount() const { return static_cast<int>(GetQKFLines().size()); }
  // Appends the lines to `out`, each ended by CR LF.
  void SaveToQKF(std::string& out) const;
  // Reads one line of the text form. Lines without "=" and unknown names are ignored.
  // A malformed number, or an ordinal out of its range, throws plat::EConvertError.
  void ReadProperyFromString(std::string_view line, bool utf8);
};

// CR -> byte 1 and LF -> byte 2, so that a value stays on one line; and back.
std::string EscapeLineBreaks(std::string_view s);
std::string UnescapeLineBreaks(std::string_view s);
