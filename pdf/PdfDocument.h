// The root of the PDF engine: owns the cross-reference table and every object of one
// file, builds catalog, page tree, information dictionary, outlines, named destinations,
// annotations, the XObject registry, optional content and the PDF/A-1 additions, and
// writes the file in three phases (begin, page flush, end).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "QkVersion.h"
#include "pdf/PdfCatalog.h"
#include "pdf/PdfEncryption.h"
#include "pdf/PdfEnvironment.h"
#include "pdf/PdfInfo.h"
#include "pdf/PdfObjects.h"
#include "pdf/PdfStream.h"
#include "pdf/PdfTypes.h"
#include "pdf/PdfXref.h"

class TPdfCanvas;
class TPdfDestination;
class TPdfFont;
class TPdfOutlineEntry;
class TPdfOutlineRoot;
class TPdfPage;
class TPdfTrueTypeFontFactory;

enum TPdfAnnotationSubType {
  asTextNotes,
  asLink,
  asSound,
  asFreeText,
  asStamp,
  asSquare,
  asCircle,
  asStrikeOut,
  asHighlight,
  asUnderline,
  asInk,
  asFileAttachment,
  asPopup
};
enum TPdfAnnotationBorder { abSolid, abDashed, abBeveled, abInset, abUnderline };

// A rectangle in PDF points (y upwards).
struct TPdfRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A placement in PDF points: (Left, Top) is the lower-left corner, as DrawXObject takes it.
struct TPdfBox {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

namespace plat {
class TBitmap;
class TOutputFile;
}  // namespace plat

// The producer named in the information dictionary and the XMP packet.
inline constexpr const char* kPdfProducer = "qkpdf " QK_VERSION_STRING;

// What a caller knows of a bitmap's pixels beyond the pixels themselves.
struct TPdfImageSource {
  // The fourth byte of a 32-bit bitmap is straight alpha (TPdfImage::CreateWithAlpha);
  // otherwise it is ignored.
  bool Alpha = false;
  // The JPEG file the pixels were decoded from: embedded unchanged instead of the pixels
  // when its frame has the bitmap's size (and no alpha is asked for).
  std::span<const uint8_t> Jpeg;
};

// The message of a bookmark name refused: empty, or used already in the document.
std::string PdfBookMarkNameError(std::string_view name);

class TPdfDocument {
 public:
  // `codePage` 0 means the system ANSI page (1252). `installedFamilies` lists the
  // installed TrueType families (the font service fills it; empty means none known).
  // PDF/A-1 with encryption raises EPdfInvalidOperation.
  TPdfDocument(bool useOutlines = false, int codePage = 0, bool pdfA1 = false,
               std::unique_ptr<TPdfEncryption> encryption = nullptr,
               TPdfEnvironment environment = TPdfEnvironment::Default(),
               std::vector<std::string> installedFamilies = {});
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;
  virtual ~TPdfDocument();

  // Discards every object and starts an empty document.
  void NewDoc();
  // A new page of the default size, made current.
  virtual TPdfPage& AddPage();
  // A new page-tree node under `parent` (a /Pages node), else the catalog's root node.
  TPdfDictionary& CreatePages(TPdfDictionary* parent);
  // A named destination on the current page at `top` points (rounded to nearest).
  // EPdfInvalidValue (PdfBookMarkNameError) for an empty name or one used already.
  void CreateBookMark(double top, std::string_view name);
  // A link annotation to a named destination ("Dest" is the name; the catalog's name
  // tree holds every bookmark), completed when the destination comes later; a link whose
  // destination never comes has no "Dest".
  TPdfDictionary& CreateLink(const TPdfRect& rect, std::string_view name, TPdfAnnotationBorder border = abSolid,
                             double borderWidth = 1);
  // A link annotation that opens `uri` (ISO 32000-1, 12.6.4.7); characters outside
  // printable ASCII are percent-encoded (RFC 3986). No visible border.
  TPdfDictionary& CreateUriLink(const TPdfRect& rect, std::string_view uri);
  // Link annotations get "Border" [0 0 borderWidth]: with width 0 a reader draws no frame.
  TPdfDictionary& CreateAnnotation(TPdfAnnotationSubType kind, const TPdfRect& rect,
                                   TPdfAnnotationBorder border = abSolid, double borderWidth = 1);
  TPdfDestination& CreateDestination();
  // Nothing when outlines are off.
  TPdfOutlineEntry* CreateOutline(std::string_view titleUtf8, int level, double top);
  TPdfOutlineRoot& OutlineRoot() const;

  int RegisterXObject(TPdfXObject* object, std::string_view name);
  int AddXObject(std::string_view name, std::unique_ptr<TPdfXObject> object);
  TPdfXObject* GetXObject(std::string_view name) const;
  int GetXObjectIndex(std::string_view name) const;
  std::string GetXObjectImageName(const uint8_t (&hash)[16], int width, int height) const;
  // The name of the image of `bitmap`: an equal image already registered (same
  // fingerprint and size, unless ForceNoBitmapReuse), else a new one "PaxImg<n>" (JPEG
  // when ForceJPEGCompression is not 0). With `drawAt` it is also drawn on the current
  // page (clipped to `clip` when given). An empty bitmap gives an empty name. `source`
  // may say more of the pixels (TPdfImageSource).
  std::string CreateOrGetImage(const plat::TBitmap& bitmap, const TPdfBox* drawAt = nullptr,
                               const TPdfBox* clip = nullptr, const TPdfImageSource& source = {});

  TPdfOptionalContentGroup* CreateOptionalContentGroup(TPdfOptionalContentGroup* parent, std::string_view titleUtf8,
                                                       bool visible);
  void CreateOptionalContentRadioGroup(const std::vector<TPdfOptionalContentGroup*>& groups);

  // Writes the whole file. No current page: EPdfInvalidOperation "TPdfDocument.Document is null".
  virtual void SaveToStream(std::ostream& out, int64_t forcedModDate = 0);
  // Writes the file through plat::TOutputFile: a regular file (or a symlink's target)
  // is written to a temporary file beside it and renamed over it on success; a FIFO or
  // character device is written straight through. Any error gives false and leaves an
  // earlier file untouched; LastError() then names the file, what failed and the
  // system's reason ("cannot create a file in out: No such file or directory").
  bool SaveToFile(const std::string& fileName);
  // The same into an output that is already open (standard output, say).
  bool SaveToOutput(plat::TOutputFile& file);
  const std::string& LastError() const { return FLastError; }
  // Things the reader of the file should know that did not stop it (a font that could
  // not be embedded, characters no installed face has), one line each, in the order
  // found; the missing characters are summed up in one line at the end.
  std::vector<std::string> Warnings() const;
  void AddWarning(std::string text);
  // A character that no installed face shows; counted once per document (up to
  // kMaxMissingRemembered different ones).
  void NoteMissingCharacter(char32_t c);
  static constexpr size_t kMaxMissingRemembered = 4096;
  // A document is written once; beginning again after a save (or a failed one) raises
  // EPdfInvalidOperation until NewDoc starts a new document.
  void SaveToStreamDirectBegin(std::ostream& out, int64_t forcedModDate = 0);
  virtual void SaveToStreamDirectPageFlush(bool flushCurrentPageNow = false);
  void SaveToStreamDirectEnd();

  // Page size and paper.
  uint32_t DefaultPageWidth() const { return FDefaultPageWidth; }
  uint32_t DefaultPageHeight() const { return FDefaultPageHeight; }
  void SetDefaultPageWidth(uint32_t w);
  void SetDefaultPageHeight(uint32_t h);
  TPDFPaperSize DefaultPaperSize() const { return FDefaultPaperSize; }
  void SetDefaultPaperSize(TPDFPaperSize size);
  bool DefaultPageLandscape() const { return FDefaultPageHeight < FDefaultPageWidth; }
  void SetDefaultPageLandscape(bool landscape);

  // Settings.
  TPdfCompressionMethod CompressionMethod = cmFlateDecode;
  bool UseOutlines() const { return FUseOutlines; }
  bool UseOptionalContent() const { return FUseOptionalContent; }
  // Restarts the document. Under PDF/A-1 turning it on raises EPdfInvalidOperation.
  void SetUseOptionalContent(bool v);
  bool PDFA1() const { return FPDFA1; }
  // Restarts the document; refused with encryption or optional content.
  void SetPDFA1(bool v);
  bool GeneratePDF15File() const { return FFileFormat >= pdf15; }
  void SetGeneratePDF15File(bool v);
  TPdfFileFormat FileFormat() const { return FFileFormat; }
  // Under PDF/A-1 only 1.3 and 1.4 are accepted (1.3 is raised to 1.4).
  void SetFileFormat(TPdfFileFormat format);
  int CodePage() const { return FContext.CodePage; }
  int CharSet() const { return FCharSet; }
  bool StandardFontsReplace() const { return FStandardFontsReplace; }
  // Only takes effect while the character set is ANSI (0).
  void SetStandardFontsReplace(bool v) { FStandardFontsReplace = v && FCharSet == 0; }
  bool EmbeddedTTF = false;
  bool EmbeddedWholeTTF = false;
  std::vector<std::string> EmbeddedTTFIgnore;
  bool UseUniscribe = false;
  bool UseFontFallBack = true;
  std::string FontFallBackName;
  int ForceJPEGCompression = 0;
  bool ForceNoBitmapReuse = false;
  int ScreenLogPixels = 96;
  // Catalog viewer preferences; vpEnforcePrintScaling raises the file to PDF 1.6
  // (refused under PDF/A-1).
  void SetViewerPreference(TPdfViewerPreferences v);

  // Structure.
  TPdfCatalog& Root() { return FRoot; }
  TPdfInfo& Info() { return FInfo; }
  TPdfCanvas& Canvas() { return *FCanvas; }
  TPdfPage* CurrentPage() const { return FCurrentPage; }
  const std::vector<TPdfPage*>& RawPages() const { return FRawPages; }
  TPdfXref& Xref() { return *FXref; }
  TPdfTrailer& Trailer() { return *FTrailer; }
  TPdfWriteContext& WriteContext() { return FContext; }
  TPdfEncryption* Encryption() const { return FEncryption.get(); }
  const std::array<uint8_t, 16>& FileIdentifier() const { return FFileId; }
  const TPdfEnvironment& Environment() const { return FEnvironment; }

  // A new stream; registered as an indirect object unless `direct`.
  TPdfStream& CreateStream();
  std::unique_ptr<TPdfStream> CreateDirectStream();
  // A new dictionary registered as an indirect object.
  TPdfDictionary& CreateIndirectDictionary();
  TPdfOutlineEntry& NewOutlineEntry();

  // Fonts: registering assigns the short cut "F<index>" and appends to the font list.
  TPdfFont& RegisterFont(std::unique_ptr<TPdfFont> font);
  const std::vector<std::unique_ptr<TPdfFont>>& Fonts() const { return FFonts; }
  // A standard (non-TrueType) font of that base name, or nothing.
  TPdfFont* FindStandardFont(std::string_view name) const;
  // Makes TrueType fonts; none until the TrueType unit supplies one.
  std::unique_ptr<TPdfTrueTypeFontFactory> TrueTypeFactory;
  // Installed TrueType families, sorted case-insensitively.
  const std::vector<std::string>& InstalledFamilies() const { return FFamilies; }
  // Binary search with a case-insensitive ASCII comparison; -1 when absent.
  int FindInstalledFamily(std::string_view name) const;

 protected:
  // The page class: overridden by documents that record pages differently.
  virtual std::unique_ptr<TPdfPage> NewPageObject();
  // Makes an existing page current (bookmarks and links then go to it) and selects it
  // on the canvas.
  void SetCurrentPage(TPdfPage& page);
  // Drops the writer of a save that failed between SaveToStreamDirectBegin and
  // SaveToStreamDirectEnd, so nothing is written to the stream any more.
  void AbortDirectSave();
  // The number the next registered object gets.
  int NextObjectNumber() const;
  // Writes what SaveToStreamDirectPageFlush would when, since the last flush, no object
  // numbered below `from` became due except `also`: `also` if it is due, then every due
  // object numbered `from` or above, in number order. A flush after each page then costs
  // the objects that page made, not every object of the document. Objects numbered
  // `to` or above wait for a later flush (all of them when `to` is negative), so a page's
  // objects can be written after the next page was translated, in the same order.
  void FlushDueObjects(int from, const TPdfObject* also, int to = -1);

 private:
  void CheckPdfA1Allows(bool forbidden, const char* what) const;
  // The catalog's /Names /Dests tree of every bookmark.
  void WriteNamedDestinations();
  void MakeFileIdentifier();
  void WriteEntry(int index);
  void PrepareXrefStream();
  void WriteXrefStreamAndTrailer();
  TPdfDictionary& NewOcProperties();

  TPdfEnvironment FEnvironment;
  TPdfWriteContext FContext;
  std::unique_ptr<TPdfEncryption> FEncryption;
  std::unique_ptr<TPdfXref> FXref;
  std::unique_ptr<TPdfTrailer> FTrailer;
  std::unique_ptr<TPdfCanvas> FCanvas;
  TPdfCatalog FRoot;
  TPdfInfo FInfo;
  TPdfDictionary* FPages = nullptr;
  TPdfPage* FCurrentPage = nullptr;
  std::vector<TPdfPage*> FRawPages;
  std::vector<std::unique_ptr<TPdfFont>> FFonts;
  std::vector<std::unique_ptr<TPdfDestination>> FDestinations;
  std::vector<std::unique_ptr<TPdfOutlineEntry>> FOutlineEntries;
  TPdfOutlineRoot* FOutlineRoot = nullptr;
  TPdfOutlineEntry* FLastOutline = nullptr;
  std::unique_ptr<TPdfArray> FXObjects;
  std::map<std::string, TPdfDestination*, std::less<>> FBookmarks;
  std::vector<std::pair<std::string, TPdfDictionary*>> FMissingBookmarks;
  TPdfStream* FMetadata = nullptr;
  std::array<uint8_t, 16> FFileId{};
  std::vector<std::string> FFamilies;
  std::vector<std::string> FWarnings;
  std::vector<char32_t> FMissingChars;  // in the order first met, each once
  std::unordered_set<char32_t> FMissingSet;

  uint32_t FDefaultPageWidth = 595;
  uint32_t FDefaultPageHeight = 842;
  TPDFPaperSize FDefaultPaperSize = psA4;
  TPdfFileFormat FFileFormat = pdf13;
  int FCharSet = 0;
  bool FUseOutlines;
  bool FUseOptionalContent = false;
  bool FPDFA1;
  bool FStandardFontsReplace = false;

  bool FWritten = false;  // objects are written once: a second save would be empty
  std::unique_ptr<TPdfByteSink> FSink;
  std::unique_ptr<TPdfWrite> FWriter;
  std::string FLastError;
};
