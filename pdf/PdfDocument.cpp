/*
 * Builds a PDF document object by object in a cross-reference table and writes it to a stream.
 * NewDoc clears all state and recreates the catalog, the info dictionary and the page tree root,
 * plus, as configured, outlines, optional content, the PDF/A-1 output intent and metadata, and the
 * file identifier. Setters that change the document's kind call NewDoc again and drop any pages
 * already made. Pages, annotations, destinations, outlines, fonts and images are registered as
 * they are made, and links to bookmarks not yet created wait until those bookmarks exist. Saving
 * runs SaveToStreamDirectBegin, optional page flushes, then SaveToStreamDirectEnd.
 */
#include "pdf/PdfDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDestination.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfIccProfile.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfJpeg.h"
#include "pdf/PdfMd5.h"
#include "pdf/PdfOutline.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfXmp.h"
#include "platform/CodePages.h"
#include "platform/Numbers.h"
#include "platform/OutputFile.h"

namespace {

// Indexed by TPdfAnnotationSubType, so the order must match the enum.
constexpr const char* kAnnotationNames[] = {"Text",   "Link",           "Sound",     "FreeText",  "Stamp",
                                            "Square", "Circle",         "StrikeOut", "Highlight", "Underline",
                                            "Ink",    "FileAttachment", "Popup"};
// Border style names, indexed by TPdfAnnotationBorder.
constexpr const char* kBorderNames[] = {"S", "D", "B", "I", "U"};

struct TPaper {
  uint32_t width, height;
};
// Width and height in default user-space units for each TPDFPaperSize before psUserDefined,
// indexed by the enum.
constexpr TPaper kPaperSizes[] = {{595, 842}, {419, 595}, {842, 1190}, {612, 792}, {612, 1008}};

// Case folding covers ASCII only: only a-z are raised, so bytes above 127 compare as they are. A
// shorter string that is a prefix of the other sorts first; for example, "ab" sorts before "AbC".
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'a' && ca <= 'z') ca -= 32;
    if (cb >= 'a' && cb <= 'z') cb -= 32;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The character set whose code page is `codePage` (the inverse of plat::CharsetToCodePage
// for the pages the engine meets); 0 (ANSI) for 1252 and anything unknown.
int CharsetOfCodePage(int codePage) {
  // Tries each listed charset in turn and returns the first one whose code page matches, so a code
  // page shared by several charsets resolves to the earliest in this list.
  for (int cs : {0, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 77})
    if (plat::CharsetToCodePage(cs, 1252) == codePage) return cs;
  return 0;
}

// Writes two lowercase hex digits per byte, high nibble first, giving 32 characters for the
// 16-byte identifier.
std::string LowerHex(const std::array<uint8_t, 16>& id) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : id) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

}  // namespace

TPdfDocument::TPdfDocument(bool useOutlines, int codePage, bool pdfA1, std::unique_ptr<TPdfEncryption> encryption,
                           TPdfEnvironment environment, std::vector<std::string> installedFamilies)
    : FEnvironment(std::move(environment)),
      FEncryption(std::move(encryption)),
      FFamilies(std::move(installedFamilies)),
      FUseOutlines(useOutlines),
      FPDFA1(pdfA1) {
  // Missing callbacks are replaced by ones that return 0, so NewDoc and the save path can call
  // them without checking.
  if (!FEnvironment.Now) FEnvironment.Now = [] { return int64_t{0}; };
  if (!FEnvironment.Random) FEnvironment.Random = [] { return 0u; };
  int cp = plat::ResolveCodePage(codePage);
  // A code page that is not supported falls back to the system ANSI code page.
  FContext.CodePage = plat::IsSupportedCodePage(cp) ? cp : plat::kSystemAnsiCodePage;
  FCharSet = CharsetOfCodePage(FContext.CodePage);
  // Sorted, case-insensitively unique, without vertical ("@") variants.
  std::erase_if(FFamilies, [](const std::string& f) { return f.empty() || f[0] == '@'; });
  // FindInstalledFamily's binary search is valid only because the list is sorted with this same
  // case-insensitive comparison.
  std::sort(FFamilies.begin(), FFamilies.end(),
            [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
  // std::unique keeps the first of each run of names that differ only in case.
  FFamilies.erase(std::unique(FFamilies.begin(), FFamilies.end(),
                              [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }),
                  FFamilies.end());
  // A preferred family is used if it is installed. Otherwise the first family in sorted order
  // whose name contains "Unicode" becomes the fallback.
  for (const char* name : {"Arial Unicode MS"})
    if (FindInstalledFamily(name) >= 0) FontFallBackName = name;
  if (FontFallBackName.empty()) {
    for (auto& f : FFamilies)
      if (f.find("Unicode") != std::string::npos) {
        FontFallBackName = f;
        break;
      }
  }
  // The canvas must exist before NewDoc runs, because NewDoc detaches it from any page.
  FCanvas = std::make_unique<TPdfCanvas>(*this);
  NewDoc();
}

TPdfDocument::~TPdfDocument() = default;

// Binary search over the sorted list that returns the index or -1; for example, "arial" finds
// "Arial".
int TPdfDocument::FindInstalledFamily(std::string_view name) const {
  auto it = std::lower_bound(FFamilies.begin(), FFamilies.end(), name,
                             [](const std::string& a, std::string_view b) { return CompareNoCase(a, b) < 0; });
  if (it != FFamilies.end() && CompareNoCase(*it, name) == 0) return static_cast<int>(it - FFamilies.begin());
  return -1;
}

void TPdfDocument::CheckPdfA1Allows(bool forbidden, const char* what) const {
  if (FPDFA1 && forbidden) throw EPdfInvalidOperation(std::string("PDF/A-1 does not allow ") + what);
}

void TPdfDocument::NewDoc() {
  // Checked here as well because the constructor calls NewDoc with its settings exactly as passed.
  if (FPDFA1 && FEncryption) throw EPdfInvalidOperation("PDF/A-1 not allowed when encryption is enabled");
  CheckPdfA1Allows(FUseOptionalContent, "optional content");
  FWritten = false;
  FLastOutline = nullptr;
  FOutlineRoot = nullptr;
  FCanvas->SetPage(nullptr);
  FCurrentPage = nullptr;
  FRawPages.clear();
  FBookmarks.clear();
  FMissingBookmarks.clear();
  FWarnings.clear();
  FMissingChars.clear();
  FMissingSet.clear();
  FDestinations.clear();
  FOutlineEntries.clear();
  FFonts.clear();
  if (TrueTypeFactory) TrueTypeFactory->ForgetFonts();  // it kept pointers to them
  // The XObject array and the trailer are released before the table they were built with.
  FXObjects.reset();
  FMetadata = nullptr;
  FTrailer.reset();
  FXref.reset();

  // A fresh table: every object created below is registered in it, so object numbers start over.
  FXref = std::make_unique<TPdfXref>();
  FTrailer = std::make_unique<TPdfTrailer>();
  FXObjects = std::make_unique<TPdfArray>(FXref.get());

  TPdfDictionary& catalog = CreateIndirectDictionary();
  // The wrapper is reassigned before SetData so that no setting from the previous document, such
  // as an OpenAction, carries over.
  FRoot = TPdfCatalog();
  FRoot.SetData(catalog);
  catalog.AddName("Type", "Catalog");
  FTrailer->Attributes->AddRef("Root", catalog);
  FRoot.SetPageLayout(plSinglePage);

  // The outline root is owned by FOutlineEntries like any other entry and is referenced from the
  // catalog's /Outlines.
  if (FUseOutlines) {
    auto root = std::make_unique<TPdfOutlineRoot>(*this);
    root->SetData(CreateIndirectDictionary());
    root->Data().AddName("Type", "Outlines");
    FOutlineRoot = root.get();
    FOutlineEntries.push_back(std::move(root));
    catalog.AddRef("Outlines", FOutlineRoot->Data());
  }

  TPdfDictionary& info = CreateIndirectDictionary();
  FInfo = TPdfInfo();
  FInfo.SetData(info);
  info.AddItemText("Producer", kPdfProducer);
  FTrailer->Attributes->AddRef("Info", info);
  // The creation date comes from the environment clock, which returns 0 unless one was given.
  FInfo.SetCreationDate(FEnvironment.Now());

  TPdfDictionary& pages = CreateIndirectDictionary();
  // Written at the end because AddPage keeps changing /Kids and /Count until then.
  pages.SaveAtTheEnd = true;
  pages.AddName("Type", "Pages");
  pages.AddItem("Kids", std::make_unique<TPdfArray>(FXref.get()));
  pages.AddNumber("Count", 0);
  catalog.AddRef("Pages", pages);
  // FPages is the node that AddPage appends to; CreatePages can move it to a new node.
  FPages = &pages;

  if (FUseOptionalContent) {
    // Optional content raises the format to at least PDF 1.5 and never lowers it.
    if (FFileFormat < pdf15) FFileFormat = pdf15;
    NewOcProperties();
  }

  if (FPDFA1) {
    // PDF/A-1 raises the format to at least 1.4 and turns on the font fallback.
    if (FFileFormat < pdf14) FFileFormat = pdf14;
    UseFontFallBack = true;
    auto intents = std::make_unique<TPdfArray>(FXref.get());
    auto intent = std::make_unique<TPdfDictionary>(FXref.get());
    intent->AddName("Type", "OutputIntent");
    intent->AddName("S", "GTS_PDFA1");
    intent->AddItemText("OutputConditionIdentifier", "sRGB");
    intent->AddItemTextUTF8("RegistryName", "http://www.color.org");
    TPdfStream& profile = CreateStream();
    profile.Attributes().AddNumber("N", 3);
    profile.Writer().Add(PdfSRGBProfile());
    intent->AddRef("DestOutputProfile", profile);
    intents->AddItem(std::move(intent));
    catalog.AddItem("OutputIntents", std::move(intents));
    auto markInfo = std::make_unique<TPdfDictionary>();
    markInfo->AddBoolean("Marked", true);
    catalog.AddItem("MarkInfo", std::move(markInfo));
    TPdfStream& meta = CreateStream();
    // Emptying Filter leaves the XMP stream uncompressed. Its packet is added only at save time,
    // from the info values.
    meta.Filter.clear();
    meta.Attributes().AddName("Subtype", "XML");
    meta.Attributes().AddName("Type", "Metadata");
    catalog.AddRef("Metadata", meta);
    FMetadata = &meta;
  }

  // Both encryption and PDF/A-1 give the trailer an /ID, written as the same hex string twice.
  if (FEncryption || FPDFA1) {
    MakeFileIdentifier();
    std::string hex = LowerHex(FFileId);
    FTrailer->Attributes->AddItem("ID", std::make_unique<TPdfRawText>("[<" + hex + "><" + hex + ">]", true));
  }
  // Cleared first so that a document rebuilt without encryption does not keep the previous
  // handler.
  FContext.Encryption = nullptr;
  if (FEncryption) {
    FEncryption->AttachDocument(*this);
    FContext.Encryption = FEncryption.get();
  }
}

void TPdfDocument::MakeFileIdentifier() {
  // Four random values, with the top bit masked off and each stored low byte first, form a 16-byte
  // seed; the MD5 digest of that seed becomes the file identifier.
  uint8_t seed[16];
  for (int i = 0; i < 4; ++i) {
    uint32_t v = FEnvironment.Random() & 0x7FFFFFFFu;
    for (int k = 0; k < 4; ++k) seed[i * 4 + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  auto digest = TPdfMD5::Hash(seed, sizeof seed);
  std::copy(digest.begin(), digest.end(), FFileId.begin());
}

// Builds /OCProperties with BaseState ON, empty OFF, Order and RBGroups arrays and an empty OCGs
// list, and returns the dictionary as stored in the catalog.
TPdfDictionary& TPdfDocument::NewOcProperties() {
  auto props = std::make_unique<TPdfDictionary>(FXref.get());
  auto d = std::make_unique<TPdfDictionary>(FXref.get());
  d->AddName("BaseState", "ON");
  d->AddItem("OFF", std::make_unique<TPdfArray>(FXref.get()));
  d->AddItem("Order", std::make_unique<TPdfArray>(FXref.get()));
  d->AddName("ListMode", "AllPages");
  d->AddItem("RBGroups", std::make_unique<TPdfArray>(FXref.get()));
  props->AddItem("D", std::move(d));
  props->AddItem("OCGs", std::make_unique<TPdfArray>(FXref.get()));
  return static_cast<TPdfDictionary&>(FRoot.Data().AddItem("OCProperties", std::move(props)));
}

TPdfDictionary& TPdfDocument::CreateIndirectDictionary() {
  return FXref->Register(std::make_unique<TPdfDictionary>(FXref.get()));
}

TPdfStream& TPdfDocument::CreateStream() {
  // CompressionMethod is read when each stream is created.
  return FXref->Register(std::make_unique<TPdfStream>(&FContext, CompressionMethod == cmFlateDecode));
}

std::unique_ptr<TPdfStream> TPdfDocument::CreateDirectStream() {
  return std::make_unique<TPdfStream>(&FContext, CompressionMethod == cmFlateDecode);
}

TPdfOutlineEntry& TPdfDocument::NewOutlineEntry() {
  auto e = std::make_unique<TPdfOutlineEntry>(*this);
  e->SetData(CreateIndirectDictionary());
  FOutlineEntries.push_back(std::move(e));
  return *FOutlineEntries.back();
}

std::unique_ptr<TPdfPage> TPdfDocument::NewPageObject() { return std::make_unique<TPdfPage>(this); }

// Needs a page tree node. The page is registered, appended to the node's /Kids and counted in
// every ancestor. It then gets fresh Font and XObject resources and an indirect contents stream,
// and becomes the current page that the canvas draws on.
TPdfPage& TPdfDocument::AddPage() {
  if (!FPages) throw EPdfInvalidOperation("AddPage");
  TPdfPage& page = FXref->Register(NewPageObject());
  FRawPages.push_back(&page);
  FPages->PdfArrayByName("Kids")->AddRef(page);
  // "Count" is the number of leaf pages below a node (ISO 32000-1, 7.7.3.2), so every
  // ancestor of the node grows by one.
  for (TPdfDictionary* node = FPages; node; node = node->PdfDictionaryByName("Parent")) {
    if (auto* count = node->PdfNumberByName("Count")) ++count->Value;
  }
  page.AddName("Type", "Page");
  page.AddRef("Parent", *FPages);
  auto resources = std::make_unique<TPdfDictionary>(FXref.get());
  resources->AddItem("Font", std::make_unique<TPdfDictionary>(FXref.get()));
  resources->AddItem("XObject", std::make_unique<TPdfDictionary>(FXref.get()));
  resources->AddItem("ProcSet", TPdfArray::CreateNames({"PDF", "Text", "ImageC"}));
  page.AddItem("Resources", std::move(resources));
  TPdfStream& contents = CreateStream();
  page.AddRef("Contents", contents);
  page.Contents = &contents;
  FCurrentPage = &page;
  FCanvas->SetPage(&page);
  return page;
}

void TPdfDocument::SetCurrentPage(TPdfPage& page) {
  FCurrentPage = &page;
  FCanvas->SetPage(&page);
}

// Drops the writer and sink without finishing the file. FWritten stays set, so the document cannot
// be saved again until NewDoc runs.
void TPdfDocument::AbortDirectSave() {
  FWriter.reset();
  FSink.reset();
}

// A parent that is not a Pages node, or no parent at all, makes the new node the catalog's /Pages
// root. In either case later AddPage calls go to the new node. Its Count starts at 0, and nothing
// is added to the parent's count here.
TPdfDictionary& TPdfDocument::CreatePages(TPdfDictionary* parent) {
  TPdfDictionary& node = CreateIndirectDictionary();
  node.SaveAtTheEnd = true;
  node.AddName("Type", "Pages");
  node.AddItem("Kids", std::make_unique<TPdfArray>(FXref.get()));
  node.AddNumber("Count", 0);
  if (parent && parent->TypeOf() == "Pages") {
    parent->PdfArrayByName("Kids")->AddRef(node);
    node.AddRef("Parent", *parent);
  } else {
    FRoot.Data().AddRef("Pages", node);
  }
  FPages = &node;
  return node;
}

// Setting either dimension switches the paper size to psUserDefined.
void TPdfDocument::SetDefaultPageWidth(uint32_t w) {
  FDefaultPageWidth = w;
  FDefaultPaperSize = psUserDefined;
}

void TPdfDocument::SetDefaultPageHeight(uint32_t h) {
  FDefaultPageHeight = h;
  FDefaultPaperSize = psUserDefined;
}

void TPdfDocument::SetDefaultPaperSize(TPDFPaperSize size) {
  FDefaultPaperSize = size;
  // psUserDefined keeps the current width and height.
  if (size == psUserDefined) return;
  FDefaultPageWidth = kPaperSizes[size].width;
  FDefaultPageHeight = kPaperSizes[size].height;
}

void TPdfDocument::SetDefaultPageLandscape(bool landscape) {
  // Swaps only when the orientation changes; for example, 595 x 842 turned landscape becomes 842 x
  // 595. Asking for the current orientation does nothing.
  if (landscape != DefaultPageLandscape()) std::swap(FDefaultPageWidth, FDefaultPageHeight);
}

void TPdfDocument::SetUseOptionalContent(bool v) {
  CheckPdfA1Allows(v, "optional content");
  FUseOptionalContent = v;
  // Rebuilds the document, which discards any pages already made.
  NewDoc();
}

void TPdfDocument::SetPDFA1(bool v) {
  if (v && FEncryption) throw EPdfInvalidOperation("PDF/A-1 not allowed when encryption is enabled");
  if (v && FUseOptionalContent) throw EPdfInvalidOperation("PDF/A-1 does not allow optional content");
  if (v && FFileFormat > pdf14)
    throw EPdfInvalidOperation("PDF/A-1 files are PDF 1.4: cross-reference streams and object streams are not allowed");
  FPDFA1 = v;
  NewDoc();
}

void TPdfDocument::SetFileFormat(TPdfFileFormat format) {
  CheckPdfA1Allows(format > pdf14, "PDF 1.5 or later: cross-reference streams and object streams");
  // Under PDF/A-1 or encryption, the format is never set below 1.4.
  if (FPDFA1 && format < pdf14) format = pdf14;
  if (FEncryption && format < pdf14) format = pdf14;
  FFileFormat = format;
}

void TPdfDocument::SetGeneratePDF15File(bool v) {
  // A PDF 1.6 format, such as the one set by enforcing print scaling, is left unchanged.
  if (FFileFormat == pdf16) return;
  SetFileFormat(v ? pdf15 : pdf14);
}

void TPdfDocument::SetViewerPreference(TPdfViewerPreferences v) {
  bool enforce = v & PdfViewerPref(vpEnforcePrintScaling);
  CheckPdfA1Allows(enforce, "the PDF 1.6 print-scaling preference");
  FRoot.SetViewerPreference(v);
  // Enforcing print scaling sets the format to PDF 1.6 after the catalog is updated; clearing it
  // leaves the format as it is.
  if (enforce) FFileFormat = pdf16;
}

// Owned by the document; the returned reference stays valid until NewDoc clears the list.
TPdfDestination& TPdfDocument::CreateDestination() {
  FDestinations.push_back(std::make_unique<TPdfDestination>(*this));
  return *FDestinations.back();
}

std::string PdfBookMarkNameError(std::string_view name) {
  return "Duplicated or void bookmark name \"" + std::string(name) + "\"";
}

// A bookmark is an XYZ view at the left edge and the rounded top, with zoom 0. Creating it
// resolves every link made earlier with this name. The walk runs from the back so that each erase
// leaves the indices still to visit unchanged.
void TPdfDocument::CreateBookMark(double top, std::string_view name) {
  if (!FCurrentPage) throw EPdfInvalidOperation("TPdfDocument.Document is null");
  // An empty or repeated name is rejected before anything is created.
  if (name.empty() || FBookmarks.count(name)) throw EPdfInvalidValue(PdfBookMarkNameError(name));
  TPdfDestination& dest = CreateDestination();
  dest.DestinationType = dtXYZ;
  dest.SetZoom(0);
  dest.SetLeft(0);
  dest.SetTop(plat::Round(top));
  FBookmarks.emplace(std::string(name), &dest);
  for (size_t i = FMissingBookmarks.size(); i-- > 0;) {
    if (FMissingBookmarks[i].first == name) {
      FMissingBookmarks[i].second->AddItem("Dest", std::make_unique<TPdfText>(std::string(name)));
      FMissingBookmarks.erase(FMissingBookmarks.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

TPdfDictionary& TPdfDocument::CreateLink(const TPdfRect& rect, std::string_view name, TPdfAnnotationBorder border,
                                         double borderWidth) {
  TPdfDictionary& annot = CreateAnnotation(asLink, rect, border, borderWidth);
  // The link names its destination (ISO 32000-1, 12.3.2.3); the catalog's name tree
  // gives the place (WriteNamedDestinations).
  auto it = FBookmarks.find(name);
  if (it != FBookmarks.end()) {
    annot.AddItem("Dest", std::make_unique<TPdfText>(std::string(name)));
  } else {
    // The link waits without a /Dest until CreateBookMark supplies a destination with this name.
    FMissingBookmarks.emplace_back(std::string(name), &annot);
  }
  return annot;
}

TPdfDictionary& TPdfDocument::CreateAnnotation(TPdfAnnotationSubType kind, const TPdfRect& rect,
                                               TPdfAnnotationBorder border, double borderWidth) {
  if (!FCurrentPage) throw EPdfInvalidOperation("TPdfDocument.Document is null");
  TPdfDictionary& annot = CreateIndirectDictionary();
  annot.SaveAtTheEnd = true;
  annot.AddName("Type", "Annot");
  annot.AddName("Subtype", kAnnotationNames[kind]);
  annot.AddNumber("F", 4);
  // A /BS dictionary is written only when the style or width differs from solid and 1, and it
  // holds only the values that differ.
  if (border != abSolid || borderWidth != 1) {
    auto bs = std::make_unique<TPdfDictionary>();
    if (border != abSolid) bs->AddName("S", kBorderNames[border]);
    if (borderWidth != 1) bs->AddReal("W", borderWidth);
    annot.AddItem("BS", std::move(bs));
  }
  // Links also get a /Border array whose third value is the width; for example, CreateUriLink
  // passes 0.
  if (kind == asLink) annot.AddItem("Border", TPdfArray::CreateReals({0, 0, borderWidth}));
  annot.AddItem("Rect", TPdfArray::CreateReals({rect.Left, rect.Top, rect.Right, rect.Bottom}));
  auto* annots = FCurrentPage->PdfArrayByName("Annots");
  // The first annotation on a page creates the page's /Annots array.
  if (!annots)
    annots = static_cast<TPdfArray*>(&FCurrentPage->AddItem("Annots", std::make_unique<TPdfArray>(FXref.get())));
  annots->AddRef(annot);
  return annot;
}

TPdfDictionary& TPdfDocument::CreateUriLink(const TPdfRect& rect, std::string_view uri) {
  TPdfDictionary& annot = CreateAnnotation(asLink, rect, abSolid, 0);
  // A URI is 7-bit ASCII (ISO 32000-1, 12.6.4.7): anything else goes percent-encoded.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string ascii;
  ascii.reserve(uri.size());
  for (unsigned char c : uri) {
    // Bytes 33 to 126 are kept. Space, control bytes and bytes above 126, which include every byte
    // of non-ASCII UTF-8 text, become %XX; for example, a space becomes %20.
    if (c > 32 && c < 127) {
      ascii += static_cast<char>(c);
    } else {
      ascii += '%';
      ascii += kHex[c >> 4];
      ascii += kHex[c & 15];
    }
  }
  auto action = std::make_unique<TPdfDictionary>();
  action->AddName("S", "URI");
  action->AddItemText("URI", ascii);
  annot.AddItem("A", std::move(action));
  return annot;
}

void TPdfDocument::WriteNamedDestinations() {
  // Without bookmarks, no /Names entry is added to the catalog.
  if (FBookmarks.empty()) return;
  // One leaf holding every name, in byte order as a name tree requires (ISO 32000-1,
  // 7.9.6); the map is ordered that way already.
  auto names = std::make_unique<TPdfArray>(FXref.get());
  for (const auto& [name, dest] : FBookmarks) {
    names->AddItem(std::make_unique<TPdfText>(name));
    // Each value is a fresh array built from the destination at save time.
    names->AddItem(dest->GetValue());
  }
  auto dests = std::make_unique<TPdfDictionary>();
  dests->AddItem("Names", std::move(names));
  auto tree = std::make_unique<TPdfDictionary>();
  tree->AddItem("Dests", std::move(dests));
  FRoot.Data().AddItem("Names", std::move(tree));
}

void TPdfDocument::AddWarning(std::string text) { FWarnings.push_back(std::move(text)); }

// Stops remembering once the limit is reached, and the set drops duplicates.
void TPdfDocument::NoteMissingCharacter(char32_t c) {
  // Bounded: only the count and the first few are ever reported.
  if (FMissingChars.size() >= kMaxMissingRemembered) return;
  if (FMissingSet.insert(c).second) FMissingChars.push_back(c);
}

std::vector<std::string> TPdfDocument::Warnings() const {
  std::vector<std::string> all = FWarnings;
  if (FMissingChars.empty()) return all;
  constexpr size_t kShown = 5;
  // Past the remembered limit the count is a lower bound.
  const bool full = FMissingChars.size() >= kMaxMissingRemembered;
  // For example, 2 remembered characters give "2 characters have ..."; at the limit, the count is
  // prefixed with "at least".
  std::string text = (full ? "at least " : "") + std::to_string(FMissingChars.size()) +
                     (FMissingChars.size() == 1 ? " character has" : " characters have") +
                     " no glyph in any installed font and show as blanks:";
  char code[16];
  for (size_t i = 0; i < FMissingChars.size() && i < kShown; ++i) {
    std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(FMissingChars[i]));
    text += code;
    std::u16string utf16;
    const char32_t c = FMissingChars[i];
    // Code points above the BMP become a surrogate pair; for example, U+1F600 gives D83D DE00.
    // Control codes and lone surrogates get no quoted text, only their U+ code.
    if (c >= 0x10000) {
      utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else if (c >= 0x20 && (c < 0xD800 || c >= 0xE000)) {
      utf16 += static_cast<char16_t>(c);
    }
    if (!utf16.empty()) text += " \"" + plat::Utf16ToUtf8(utf16) + "\"";
  }
  if (FMissingChars.size() > kShown) text += " ...";
  all.push_back(std::move(text));
  return all;
}

TPdfOutlineRoot& TPdfDocument::OutlineRoot() const {
  if (!FOutlineRoot) throw EPdfInvalidOperation("TPdfDocument.Document is null");
  return *FOutlineRoot;
}

// With no previous entry, the new entry goes under the root, or nothing is made when outlines are
// off. Otherwise the parent is found by climbing from the last entry until a lower level or the
// top is reached. For example, after entries at levels 1 and 2, a new level-2 entry climbs once
// and becomes the second child of the level-1 entry.
TPdfOutlineEntry* TPdfDocument::CreateOutline(std::string_view titleUtf8, int level, double top) {
  TPdfOutlineEntry* parent;
  if (!FLastOutline) {
    if (!FUseOutlines || !FOutlineRoot) return nullptr;
    parent = FOutlineRoot;
  } else {
    parent = FLastOutline;
    while (parent->Level >= level && parent->Parent) parent = parent->Parent;
  }
  // The top is truncated. A negative or non-finite top gives an entry without a destination, and
  // the current page is required only when a destination is made.
  auto t = static_cast<int64_t>(std::isfinite(top) ? std::trunc(top) : -1);
  TPdfOutlineEntry& child = parent->AddChild();
  if (t >= 0) {
    if (!FCurrentPage) throw EPdfInvalidOperation("TPdfDocument.Document is null");
    TPdfDestination& dest = CreateDestination();
    dest.DestinationType = dtXYZ;
    dest.SetZoom(0);
    dest.SetLeft(0);
    dest.SetTop(plat::SaturateToInt32(t));
    child.Dest = &dest;
  }
  child.Title = std::string(titleUtf8);
  child.Level = level;
  FLastOutline = &child;
  return &child;
}

// Returns -1 without any change when the object already has a /Name. Otherwise its reference is
// appended to the XObject list and /Name is stamped on it, which is what GetXObjectIndex matches
// against.
int TPdfDocument::RegisterXObject(TPdfXObject* object, std::string_view name) {
  if (!object) throw EPdfInvalidValue("RegisterXObject: no AObject");
  if (auto* t = object->Attributes().PdfNameByName("Type"); t && t->Value != "XObject")
    throw EPdfInvalidValue("RegisterXObject: no XObject");
  if (object->ObjectType() != otIndirectObject) throw EPdfInvalidValue("RegisterXObject: no XObject");
  if (object->Attributes().ValueByName("Name")) return -1;
  if (GetXObjectIndex(name) >= 0) throw EPdfInvalidValue("RegisterXObject: dup name " + std::string(name));
  int index = FXObjects->AddRef(*object);
  object->Attributes().AddName("Name", name);
  return index;
}

// The object is registered in the table first, because RegisterXObject accepts only indirect
// objects.
int TPdfDocument::AddXObject(std::string_view name, std::unique_ptr<TPdfXObject> object) {
  if (GetXObjectIndex(name) >= 0) throw EPdfInvalidValue("AddXObject: dup name " + std::string(name));
  if (!object || object->Attributes().TypeOf() != "XObject" || !object->Attributes().ValueByName("Subtype"))
    throw EPdfInvalidValue("AddXObject: invalid TPdfImage " + std::string(name));
  TPdfXObject& registered = FXref->Register(std::move(object));
  return RegisterXObject(&registered, name);
}

std::string TPdfDocument::CreateOrGetImage(const plat::TBitmap& bitmap, const TPdfBox* drawAt, const TPdfBox* clip,
                                           const TPdfImageSource& source) {
  // An empty bitmap yields an empty name and draws nothing.
  if (bitmap.Empty()) return {};
  const bool alpha = source.Alpha && bitmap.BitsPerPixel() == 32;
  std::span<const uint8_t> jpeg;
  // A JPEG source is embedded as it is only when there is no alpha and its frame size matches the
  // bitmap's size.
  if (!alpha && !source.Jpeg.empty()) {
    const auto frame = PdfJpegFrame(source.Jpeg);
    if (frame && frame->Width == bitmap.Width() && frame->Height == bitmap.Height()) jpeg = source.Jpeg;
  }
  TPdfImageHash hash{};
  std::string name;
  // With reuse forced off, the lookup is skipped, so a new image is made on every call.
  if (!ForceNoBitmapReuse) {
    hash = PdfImageFingerprint(bitmap);
    // The same pixels with a soft mask, or as their JPEG file, are another image.
    if (alpha) hash[15] ^= 0xA5;
    if (!jpeg.empty()) hash[14] ^= 0x3C;
    uint8_t key[16];
    std::copy(hash.begin(), hash.end(), key);
    name = GetXObjectImageName(key, bitmap.Width(), bitmap.Height());
  }
  if (name.empty()) {
    // The choice is made in this order: a soft mask first, then the matching JPEG, then a JPEG
    // encoded from the bitmap at ForceJPEGCompression, and otherwise a plain image.
    std::unique_ptr<TPdfImage> image = alpha           ? TPdfImage::CreateWithAlpha(*this, bitmap)
                                       : !jpeg.empty() ? TPdfImage::CreateJpegDirect(*this, jpeg)
                                       : ForceJPEGCompression != 0
                                           ? TPdfImage::CreateJpegFromBitmap(*this, bitmap, ForceJPEGCompression)
                                           : std::make_unique<TPdfImage>(*this, bitmap);
    image->SetFingerprint(hash);
    // The name numbers the image by the XObject count before it is added; for example, the third
    // XObject becomes PaxImg2.
    name = "PaxImg" + std::to_string(FXObjects->ItemCount());
    AddXObject(name, std::move(image));
  }
  // Drawing is optional; the name is returned either way, so the image can be drawn later by name.
  if (drawAt) {
    if (clip) {
      FCanvas->DrawXObjectEx(drawAt->Left, drawAt->Top, drawAt->Width, drawAt->Height, clip->Left, clip->Top,
                             clip->Width, clip->Height, name);
    } else {
      FCanvas->DrawXObject(drawAt->Left, drawAt->Top, drawAt->Width, drawAt->Height, name);
    }
  }
  return name;
}

TPdfXObject* TPdfDocument::GetXObject(std::string_view name) const {
  int i = GetXObjectIndex(name);
  return i < 0 ? nullptr : dynamic_cast<TPdfXObject*>(FXObjects->Items(i));
}

// Linear scan that compares each XObject's /Name and skips items that are not XObjects.
int TPdfDocument::GetXObjectIndex(std::string_view name) const {
  for (int i = 0; i < FXObjects->ItemCount(); ++i) {
    auto* x = dynamic_cast<TPdfXObject*>(FXObjects->Items(i));
    if (!x) continue;
    if (auto* n = x->Attributes().PdfNameByName("Name"); n && n->Value == name) return i;
  }
  return -1;
}

// Returns the /Name of the first XObject that matches the hash and size, or an empty string.
std::string TPdfDocument::GetXObjectImageName(const uint8_t (&hash)[16], int width, int height) const {
  for (int i = 0; i < FXObjects->ItemCount(); ++i) {
    auto* x = dynamic_cast<TPdfXObject*>(FXObjects->Items(i));
    if (x && x->MatchesImage(hash, width, height)) return x->Attributes().PdfTextValueByName("Name");
  }
  return {};
}

namespace {

// Finds the array that follows `group` inside `order`, depth first.
TPdfArray* FindSubOrder(TPdfArray& order, const TPdfObject& group, TPdfObjectMgr* mgr, bool create) {
  for (int i = 0; i < order.ItemCount(); ++i) {
    TPdfObject* raw = order.RawItem(i);
    // In /Order, a group appears as a reference, and its children, if it has any, are the array
    // right after it.
    if (raw->ObjectType() == otVirtualObject && raw->ObjectNumber() == group.ObjectNumber()) {
      if (auto* next = dynamic_cast<TPdfArray*>(order.RawItem(i + 1))) return next;
      // With `create`, an empty children array is inserted right after the group when none follows
      // it.
      if (!create) return nullptr;
      auto sub = std::make_unique<TPdfArray>(mgr);
      TPdfArray* p = sub.get();
      order.InsertItem(i + 1, std::move(sub));
      return p;
    }
    // Otherwise nested arrays are searched recursively, depth first.
    if (auto* a = dynamic_cast<TPdfArray*>(raw))
      if (auto* found = FindSubOrder(*a, group, mgr, create)) return found;
  }
  return nullptr;
}

}  // namespace

// Returns null when optional content is off. A group is listed in /OCGs and in /Order: under the
// parent's children array when a parent is given and found, and at the top level otherwise. A
// hidden group is also listed in /OFF.
TPdfOptionalContentGroup* TPdfDocument::CreateOptionalContentGroup(TPdfOptionalContentGroup* parent,
                                                                   std::string_view titleUtf8, bool visible) {
  if (!FUseOptionalContent) return nullptr;
  auto* props = FRoot.Data().PdfDictionaryByName("OCProperties");
  if (!props) props = &NewOcProperties();
  auto& group = FXref->Register(std::make_unique<TPdfOptionalContentGroup>(FXref.get()));
  group.AddName("Type", "OCG");
  group.AddItemTextUTF8("Name", titleUtf8);
  TPdfDictionary* d = props->PdfDictionaryByName("D");
  TPdfArray* order = d->PdfArrayByName("Order");
  TPdfArray* target = parent ? FindSubOrder(*order, *parent, FXref.get(), true) : nullptr;
  (target ? target : order)->AddRef(group);
  if (!visible) d->PdfArrayByName("OFF")->AddRef(group);
  props->PdfArrayByName("OCGs")->AddRef(group);
  return &group;
}

void TPdfDocument::CreateOptionalContentRadioGroup(const std::vector<TPdfOptionalContentGroup*>& groups) {
  auto* props = FRoot.Data().PdfDictionaryByName("OCProperties");
  // Null groups are skipped, and a set that ends up empty adds nothing.
  if (!props || groups.empty()) return;
  auto a = std::make_unique<TPdfArray>(FXref.get());
  for (auto* g : groups)
    if (g) a->AddRef(*g);
  if (a->ItemCount() == 0) return;
  props->PdfDictionaryByName("D")->PdfArrayByName("RBGroups")->AddItem(std::move(a));
}

TPdfFont& TPdfDocument::RegisterFont(std::unique_ptr<TPdfFont> font) {
  // Short names follow registration order (F0, F1, ...) and start over after each NewDoc, because
  // the list is cleared.
  font->ShortCut = "F" + std::to_string(FFonts.size());
  font->Data().AddName("Name", font->ShortCut);
  FFonts.push_back(std::move(font));
  return *FFonts.back();
}

// Matches only fonts that are not TrueType, by exact name.
TPdfFont* TPdfDocument::FindStandardFont(std::string_view name) const {
  for (auto& f : FFonts)
    if (!f->IsTrueType() && f->Name == name) return f.get();
  return nullptr;
}

// ---- writing ---------------------------------------------------------------------

void TPdfDocument::WriteEntry(int index) {
  // Records where the object starts before writing it, for its cross-reference entry.
  TPdfXrefEntry& e = FXref->Entry(index);
  e.ByteOffset = FWriter->Position();
  e.Value->WriteValueTo(*FWriter);
}

// Sets the modification date, syncs /OpenAction with the catalog's destination, fills the PDF/A-1
// metadata from the info values, then writes the header. FWritten is set before any output, so
// even a failed save cannot be repeated until NewDoc runs.
void TPdfDocument::SaveToStreamDirectBegin(std::ostream& out, int64_t forcedModDate) {
  if (FWriter) throw EPdfInvalidOperation("SaveToStreamDirectBegin called twice");
  if (FWritten) throw EPdfInvalidOperation("The document has already been written");
  // A forcedModDate of 0 means the clock is used.
  int64_t mod = forcedModDate != 0 ? forcedModDate : FEnvironment.Now();
  FInfo.SetModDate(mod);
  if (FRoot.OpenAction) {
    FRoot.Data().AddItem("OpenAction", FRoot.OpenAction->GetValue());
  } else {
    FRoot.Data().RemoveItem("OpenAction");
  }
  if (FPDFA1 && FMetadata) {
    TPdfXmpValues v;
    v.CreationDate = FInfo.CreationDate();
    v.ModDate = mod;
    v.Creator = FInfo.Creator();
    v.Title = FInfo.Title();
    v.Author = FInfo.Author();
    v.Subject = FInfo.Subject();
    v.Keywords = FInfo.Keywords();
    v.Producer = kPdfProducer;
    FMetadata->Writer().Add(BuildPdfA1Xmp(v));
  }
  FWritten = true;
  int64_t start = out.tellp();
  FSink = std::make_unique<TPdfOStreamSink>(out);
  // Offsets are counted from the stream's position at the start; an unknown position (-1) counts
  // as 0.
  FWriter = std::make_unique<TPdfWrite>(*FSink, &FContext, start < 0 ? 0 : start);
  WritePdfHeader(*FWriter, FFileFormat);
}

// Writes, in number order, each object that is not yet written (ByteOffset <= 0) and not marked to
// wait for the end.
void TPdfDocument::SaveToStreamDirectPageFlush(bool flushCurrentPageNow) {
  if (!FWriter || !FCurrentPage) throw EPdfInvalidOperation("SaveToStreamDirectPageFlush");
  if (flushCurrentPageNow) FCurrentPage->ForceSaveNow();
  for (int i = 1; i < FXref->Count(); ++i) {
    TPdfXrefEntry& e = FXref->Entry(i);
    if (e.ByteOffset <= 0 && e.Value && !e.Value->SaveAtTheEnd) WriteEntry(i);
  }
}

// The number that the next registered object will get, which can later be passed as
// FlushDueObjects' `from`.
int TPdfDocument::NextObjectNumber() const { return FXref->Count(); }

// Writes due objects numbered from `from` up to `to`, exclusive (or to the table's end when `to`
// is negative). Before that, it writes `also` if its number is below `from`. For example, from=10
// with `also` as object 4 writes 4, then 10 onward.
void TPdfDocument::FlushDueObjects(int from, const TPdfObject* also, int to) {
  if (!FWriter) throw EPdfInvalidOperation("SaveToStreamDirectPageFlush");
  auto due = [this](int i) {
    TPdfXrefEntry& e = FXref->Entry(i);
    return e.ByteOffset <= 0 && e.Value && !e.Value->SaveAtTheEnd;
  };
  from = std::max(from, 1);
  const int end = to < 0 ? FXref->Count() : std::min(to, FXref->Count());
  if (also) {
    const int n = also->ObjectNumber();
    if (n >= 1 && n < from && n < FXref->Count() && due(n)) WriteEntry(n);
  }
  for (int i = from; i < end; ++i)
    if (due(i)) WriteEntry(i);
}

// Creates the cross-reference stream, whose dictionary is the trailer's, and leaves it
// unencrypted. Without encryption, every dictionary not yet written is packed into a new object
// stream and marked with kPackedOffset instead of a file offset.
void TPdfDocument::PrepareXrefStream() {
  TPdfStream& xs = CreateStream();
  xs.DoNotEncrypt = true;
  xs.SecondaryAttributes = FTrailer->Attributes.get();
  FTrailer->Attributes->AddName("Type", "XRef");
  FTrailer->XrefStream = &xs;
  if (FEncryption) return;
  auto& os = FXref->Register(std::make_unique<TPdfObjectStream>(&FContext, CompressionMethod == cmFlateDecode));
  FTrailer->ObjectStream = &os;
  for (int i = 1; i < FXref->Count(); ++i) {
    TPdfXrefEntry& e = FXref->Entry(i);
    if (e.ByteOffset > 0 || !dynamic_cast<TPdfDictionary*>(e.Value.get())) continue;
    e.ObjectStreamIndex = os.Pack(*e.Value);
    e.ByteOffset = TPdfXref::kPackedOffset;
  }
}

// The /W widths are 1 byte for the type, then widths sized for the largest offset and for the
// packed-object count. Packed objects get type 2 rows (object stream number and index); all others
// get type 1 rows with their offset. The stream's own row uses the address it is about to be
// written at.
void TPdfDocument::WriteXrefStreamAndTrailer() {
  TPdfStream& xs = *FTrailer->XrefStream;
  TPdfObjectStream* os = FTrailer->ObjectStream;
  const int64_t xrefAddress = FTrailer->XrefAddress;
  const int ow = XrefOffsetWidth(xrefAddress);
  const int iw = XrefIndexWidth(os ? os->Count() : 0);
  FTrailer->Attributes->AddItem("W", TPdfArray::FromIntegers({1, ow, iw}));
  TPdfWrite& c = xs.Writer();
  c.AddIntegerBin(0, 1).AddIntegerBin(0, ow).AddIntegerBin(-1, iw);
  for (int i = 1; i < FXref->Count(); ++i) {
    TPdfXrefEntry& e = FXref->Entry(i);
    if (e.ObjectStreamIndex >= 0 && os) {
      c.AddIntegerBin(2, 1).AddIntegerBin(os->ObjectNumber(), ow).AddIntegerBin(e.ObjectStreamIndex, iw);
    } else {
      int64_t offset = e.Value.get() == &xs ? xrefAddress : e.ByteOffset;
      c.AddIntegerBin(1, 1).AddIntegerBin(offset, ow).AddIntegerBin(e.GenerationNumber, iw);
    }
  }
  FXref->Entry(xs.ObjectNumber()).ByteOffset = xrefAddress;
  xs.WriteValueTo(*FWriter);
  FWriter->Add("\nstartxref\n").Add(xrefAddress).Add("\n%%EOF\n");
}

void TPdfDocument::SaveToStreamDirectEnd() {
  if (!FWriter) throw EPdfInvalidOperation("SaveToStreamDirectEnd");
  // Drops the writer and sink on every exit from this method, including when writing throws.
  struct TWriterReset {
    TPdfDocument& doc;
    ~TWriterReset() {
      doc.FWriter.reset();
      doc.FSink.reset();
    }
  } reset{*this};
  // Outlines, the names tree and the fonts are finished first, because they add or fill objects
  // that the loop below must write.
  if (FUseOutlines && FOutlineRoot) FOutlineRoot->Save();
  WriteNamedDestinations();
  for (size_t i = 0; i < FFonts.size(); ++i) FFonts[i]->FinishFont(*this);
  const bool streams = FFileFormat >= pdf15;
  if (streams) PrepareXrefStream();
  for (int i = 1; i < FXref->Count(); ++i) {
    TPdfXrefEntry& e = FXref->Entry(i);
    // The xref stream is skipped here; it is written last, at the address recorded next.
    if (e.ByteOffset <= 0 && e.Value.get() != FTrailer->XrefStream) WriteEntry(i);
  }
  FTrailer->XrefAddress = FWriter->Position();
  FTrailer->Attributes->AddNumber("Size", FXref->Count());
  if (streams) {
    WriteXrefStreamAndTrailer();
  } else {
    FXref->WriteTable(*FWriter);
    FTrailer->WriteTo(*FWriter);
  }
  FWriter->Save();
}

// Needs at least one page. On failure the writer is dropped and the error is rethrown, while
// FWritten stays set.
void TPdfDocument::SaveToStream(std::ostream& out, int64_t forcedModDate) {
  if (!FCurrentPage) throw EPdfInvalidOperation("TPdfDocument.Document is null");
  try {
    SaveToStreamDirectBegin(out, forcedModDate);
    SaveToStreamDirectEnd();
  } catch (...) {
    FWriter.reset();
    FSink.reset();
    throw;
  }
}

// Returns false with FLastError set when the file cannot be opened.
bool TPdfDocument::SaveToFile(const std::string& fileName) {
  plat::TOutputFile file;
  std::string error;
  if (!file.Open(fileName, error)) {
    FLastError = error;
    return false;
  }
  return SaveToOutput(file);
}

// The output is committed only after the whole document has been written. Any failure aborts the
// file, records a message and returns false.
bool TPdfDocument::SaveToOutput(plat::TOutputFile& file) {
  FLastError.clear();
  std::string error;
  try {
    std::ostream out(&file.Buffer());
    SaveToStream(out, 0);
    if (file.Commit(error)) return true;
    FLastError = error;
  } catch (const std::exception& e) {
    FLastError = "cannot write " + file.TargetPath() + ": " + e.what();
  } catch (...) {
    FLastError = "cannot write " + file.TargetPath();
  }
  file.Abort();
  return false;
}
