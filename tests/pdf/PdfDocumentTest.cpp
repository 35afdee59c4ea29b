// Document structure: pages and sizes, bookmarks and links, outlines, annotations,
// versions, PDF/A-1, optional content, saving. Files are checked with qpdf and poppler.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PdfTestUtil.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfDestination.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfIccProfile.h"
#include "pdf/PdfOutline.h"
#include "pdf/PdfPage.h"

using namespace pdftest;

namespace {

// Arguments as in the canvas tests: outlines flag, character set, PDF/A-1 flag, encryption,
// environment.
std::unique_ptr<TPdfDocument> NewDoc(bool outlines = false, bool pdfA1 = false) {
  return std::make_unique<TPdfDocument>(outlines, 0, pdfA1, nullptr, FixedEnv());
}

// Strokes one line, so the page has content to write and check.
void Draw(TPdfDocument& doc) {
  TPdfCanvas& c = doc.Canvas();
  c.SetRGBStrokeColor(0x0000FF);
  c.SetLineWidth(2);
  c.MoveTo(72, 72);
  c.LineTo(300, 400);
  c.Stroke();
}

// Runs qpdf --check and fails the test with its output when it is not clean.
void ExpectQpdfClean(const std::string& path) {
  // GTEST_SKIP here returns only from this helper. The calling test marks as skipped but carries
  // on after the call.
  if (!HaveTool("qpdf")) GTEST_SKIP() << "qpdf not installed";
  auto r = QpdfCheck(path);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("No syntax or stream encoding errors"), std::string::npos) << r.output;
}

// For each link annotation: the page object its /Dest points to, as "N 0 R".
std::string LinkTargets(const std::string& path) {
  // Reads qpdf's JSON, following indirect references through its "obj:" keys. It builds a map of
  // the catalog's named destinations from the name/value pairs of /Dests. It then walks the
  // objects in object-number order and prints the first element, the page reference, of each
  // link's destination: "none" without /Dest, "unknown" for a name missing from the tree.
  const char* script =
      "import json,sys\n"
      "d=json.load(sys.stdin)\n"
      "objs=d['qpdf'][1]\n"
      "def val(x):\n"
      "  if isinstance(x,str) and ('obj:'+x) in objs: return objs['obj:'+x]['value']\n"
      "  return x\n"
      "root=val(objs['trailer']['value']['/Root'])\n"
      "tree=val(val(root.get('/Names',{})).get('/Dests',{}))\n"
      "arr=val(tree.get('/Names',[]))\n"
      "named={arr[i]:val(arr[i+1]) for i in range(0,len(arr),2)}\n"
      "out=[]\n"
      "for k in sorted(objs, key=lambda s: int(s.split(':')[1].split()[0]) if s.startswith('obj:') else 0):\n"
      "  v=objs[k].get('value') if isinstance(objs[k],dict) else None\n"
      "  if isinstance(v,dict) and v.get('/Subtype')=='/Link':\n"
      "    dest=v.get('/Dest',['none'])\n"
      "    if isinstance(dest,str): dest=named.get(dest,['unknown'])\n"
      "    out.append(str(dest[0]))\n"
      "print(','.join(out))\n";
  auto py = WriteTemp("links.py", script);
  // The script is written to a file and fed qpdf's JSON on standard input; the joined list ends
  // with print's newline.
  auto r = RunTool("qpdf --json=2 '" + path + "' | python3 '" + py + "'");
  return r.output;
}

// The value of a "Key:   value" line of pdfinfo's output.
std::string InfoValue(const std::string& output, const std::string& key) {
  // Uses the first occurrence of "key:", skips the spaces after it, and reads to the end of the
  // line, or to the end of the text when no newline follows.
  size_t at = output.find(key + ":");
  if (at == std::string::npos) return "<missing " + key + ">";
  size_t start = output.find_first_not_of(' ', at + key.size() + 1);
  size_t end = output.find('\n', start);
  return output.substr(start, end - start);
}

std::string Body(TPdfObject& o) {
  return Out([&](TPdfWrite& w) { o.WriteBodyTo(w); });
}

}  // namespace

TEST(PdfDocument, A4PageWithClassicXref) {
  auto doc = NewDoc();
  doc->AddPage();
  Draw(*doc);
  std::string bytes = SaveBytes(*doc);
  // A plain document starts with the 1.3 header and ends with a classic xref table, whose entry 0
  // is the free-list head.
  EXPECT_EQ(bytes.rfind("%PDF-1.3\n", 0), 0u);
  EXPECT_NE(bytes.find("\nxref\n0 "), std::string::npos);
  EXPECT_NE(bytes.find("0000000000 65535 f \n"), std::string::npos);
  EXPECT_NE(bytes.find("/Producer(qkpdf " QK_VERSION_STRING ")"), std::string::npos);
  EXPECT_NE(bytes.find("/CreationDate(D:20240301120000Z)"), std::string::npos);
  // A4 in points is 595 × 842.
  EXPECT_NE(bytes.find("/MediaBox[0 0 595 842]"), std::string::npos);
  EXPECT_NE(bytes.find("/ProcSet[/PDF/Text/ImageC]"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n");
  auto path = WriteTemp("a4.pdf", bytes);
  ExpectQpdfClean(path);
  if (HaveTool("pdfinfo")) {
    auto info = RunTool("pdfinfo '" + path + "'");
    EXPECT_EQ(InfoValue(info.output, "Pages"), "1");
    EXPECT_EQ(InfoValue(info.output, "Page size"), "595 x 842 pts (A4)");
  }
}

TEST(PdfDocument, PaperSizesAndOrientation) {
  struct TCase {
    TPDFPaperSize size;
    bool landscape;
    uint32_t w, h;
  };
  const TCase cases[] = {{psA4, false, 595, 842},    {psA5, false, 419, 595},     {psA3, false, 842, 1190},
                         {psLetter, true, 792, 612}, {psLegal, false, 612, 1008}, {psA4, true, 842, 595}};
  for (auto& c : cases) {
    auto doc = NewDoc();
    doc->SetDefaultPaperSize(c.size);
    doc->SetDefaultPageLandscape(c.landscape);
    TPdfPage& page = doc->AddPage();
    EXPECT_EQ(page.PageWidth(), static_cast<int32_t>(c.w));
    EXPECT_EQ(page.PageHeight(), static_cast<int32_t>(c.h));
  }
  auto doc = NewDoc();
  doc->SetDefaultPageWidth(500);
  // Setting a width turns the paper size into user-defined. Selecting user-defined afterwards
  // keeps the width of 500.
  EXPECT_EQ(doc->DefaultPaperSize(), psUserDefined);
  doc->SetDefaultPaperSize(psUserDefined);
  EXPECT_EQ(doc->DefaultPageWidth(), 500u);

  // Two pages of different sizes, checked by pdfinfo.
  auto two = NewDoc();
  two->AddPage();
  // The new defaults apply only to pages added after them, so page 1 stays A4.
  two->SetDefaultPaperSize(psLetter);
  two->SetDefaultPageLandscape(true);
  two->AddPage();
  auto path = WriteTemp("sizes.pdf", SaveBytes(*two));
  ExpectQpdfClean(path);
  if (HaveTool("pdfinfo")) {
    auto info = RunTool("pdfinfo -f 1 -l 2 '" + path + "'");
    EXPECT_EQ(InfoValue(info.output, "Pages"), "2");
    EXPECT_EQ(InfoValue(info.output, "Page    1 size"), "595 x 842 pts (A4)");
    EXPECT_EQ(InfoValue(info.output, "Page    2 size"), "792 x 612 pts (letter)");
  }
}

TEST(PdfDocument, LinksReachTheirDestinationsMadeBeforeOrAfter) {
  auto doc = NewDoc();
  TPdfPage& p1 = doc->AddPage();
  // The top of 755.5 is written as 756 in the destination array.
  doc->CreateBookMark(755.5, "first");
  doc->CreateLink({10, 700, 100, 720}, "first");    // destination already there
  doc->CreateLink({10, 600, 100, 620}, "second");   // destination comes later
  doc->CreateLink({10, 500, 100, 520}, "nowhere");  // never made: stays without Dest
  TPdfPage& p2 = doc->AddPage();
  doc->CreateBookMark(100, "second");
  std::string bytes = SaveBytes(*doc);
  // Links name their destinations; the catalog's name tree places them.
  EXPECT_NE(bytes.find("/Dest(first)"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("/Dest(second)"), std::string::npos) << bytes;
  // A link to a name never made as a bookmark is saved without /Dest.
  EXPECT_EQ(bytes.find("/Dest(nowhere)"), std::string::npos) << bytes;
  const std::string tree = "/Names<</Dests<</Names[(first)[" + std::to_string(p1.ObjectNumber()) +
                           " 0 R/XYZ 0 756 0](second)[" + std::to_string(p2.ObjectNumber()) + " 0 R/XYZ 0 100 0]]>>>>";
  EXPECT_NE(bytes.find(tree), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("/Annots["), std::string::npos);
  auto path = WriteTemp("links.pdf", bytes);
  ExpectQpdfClean(path);
  if (HaveTool("qpdf") && HaveTool("python3")) {
    // Links appear in object-number order: the first two reach their pages, and the third has no
    // destination.
    EXPECT_EQ(LinkTargets(path),
              std::to_string(p1.ObjectNumber()) + " 0 R," + std::to_string(p2.ObjectNumber()) + " 0 R,none\n");
  }
}

TEST(PdfDocument, NestedPageTreesCountLeafPages) {
  auto doc = NewDoc();
  doc->AddPage();
  TPdfDictionary& root = doc->Root().Pages();
  // Pages added after CreatePages go into the subtree, and every ancestor's Count includes them: 2
  // in the subtree, 1 + 2 = 3 at the root.
  TPdfDictionary& sub = doc->CreatePages(&root);
  doc->AddPage();
  doc->AddPage();
  EXPECT_EQ(sub.PdfNumberByName("Count")->Value, 2);
  EXPECT_EQ(root.PdfNumberByName("Count")->Value, 3);
  auto path = WriteTemp("tree.pdf", SaveBytes(*doc));
  ExpectQpdfClean(path);
  if (HaveTool("pdfinfo")) {
    EXPECT_EQ(InfoValue(RunTool("pdfinfo '" + path + "'").output, "Pages"), "3");
  }
}

TEST(PdfDocument, BookmarkNameErrors) {
  auto doc = NewDoc();
  // A bookmark needs a page to point to.
  EXPECT_THROW(doc->CreateBookMark(1, "x"), EPdfInvalidOperation);
  doc->AddPage();
  doc->CreateBookMark(1, "x");
  try {
    doc->CreateBookMark(2, "x");
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    // A duplicated name and an empty name give the same message.
    EXPECT_STREQ(e.what(), "Duplicated or void bookmark name \"x\"");
  }
  try {
    doc->CreateBookMark(2, "");
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "Duplicated or void bookmark name \"\"");
  }
}

TEST(PdfDocument, AnnotationBorders) {
  auto doc = NewDoc();
  doc->AddPage();
  auto& solid = doc->CreateAnnotation(asLink, {1, 2, 3, 4}, abSolid, 1);
  auto& dashed = doc->CreateAnnotation(asTextNotes, {1, 2, 3, 4}, abDashed, 2);
  // A solid border of width 1 writes no /BS; the dashed one writes style D and width 2.
  EXPECT_EQ(solid.ValueByName("BS"), nullptr);
  EXPECT_EQ(Out([&](TPdfWrite& w) { dashed.WriteBodyTo(w); }),
            "<</Type/Annot/Subtype/Text/F 4/BS<</S/D/W 2>>/Rect[1 2 3 4]>>");
}

// Links have no frame of their own when asked for width 0; web links open their address,
// which is 7-bit ASCII in the file whatever the document gave.
TEST(PdfDocument, LinkBordersAndWebLinks) {
  auto doc = NewDoc();
  doc->AddPage();
  doc->CreateBookMark(700, "here");
  auto& internal = doc->CreateLink({1, 2, 3, 4}, "here", abSolid, 0);
  // Width 0 gives the link the empty border [0 0 0].
  EXPECT_EQ(Body(*internal.ValueByName("Border")), "[0 0 0]");
  auto& web = doc->CreateUriLink({10, 20, 30, 40}, "https://example.org/a b/\xc3\xa9?q=(1)");
  EXPECT_EQ(Body(web),
            "<</Type/Annot/Subtype/Link/F 4/BS<</W 0>>/Border[0 0 0]/Rect[10 20 30 40]"
            "/A<</S/URI/URI(https://example.org/a%20b/%C3%A9?q=\\(1\\))>>>>");
  EXPECT_EQ(web.ValueByName("Dest"), nullptr);
  auto path = WriteTemp("links.pdf", SaveBytes(*doc));
  ExpectQpdfClean(path);
}

// Characters no face has are summed up once, after the other warnings, with the first
// few of them; each counts once however often it occurs.
TEST(PdfDocument, WarningsSumUpMissingCharacters) {
  auto doc = NewDoc();
  EXPECT_TRUE(doc->Warnings().empty());
  doc->AddWarning("font \"X\" is not embedded: it has no TrueType outlines");
  for (char32_t c : {U'\uA000', U'\uA001', U'\uA000', U'\U00013000', U'\uA002', U'\uA003', U'\uA004', U'\uA005'})
    doc->NoteMissingCharacter(c);
  const std::vector<std::string> w = doc->Warnings();
  // Eight notes with one repeat give 7 distinct characters. The summary follows the explicit
  // warning and lists the first five in the order first seen, then "...".
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0], "font \"X\" is not embedded: it has no TrueType outlines");
  EXPECT_EQ(w[1],
            "7 characters have no glyph in any installed font and show as blanks: U+A000 \"\xea\x80\x80\" U+A001 "
            "\"\xea\x80\x81\" U+13000 \"\xf0\x93\x80\x80\" U+A002 \"\xea\x80\x82\" U+A003 \"\xea\x80\x83\" ...");
  doc->NewDoc();
  // NewDoc starts over with no warnings.
  EXPECT_TRUE(doc->Warnings().empty());
  // However many there are, what is kept stays bounded and the count says so.
  for (char32_t c = 0x10000; c < 0x10000 + 2 * TPdfDocument::kMaxMissingRemembered; ++c) doc->NoteMissingCharacter(c);
  ASSERT_EQ(doc->Warnings().size(), 1u);
  // Past the remembered maximum, the count is given as a lower bound.
  EXPECT_EQ(doc->Warnings()[0].rfind("at least 4096 characters have no glyph", 0), 0u) << doc->Warnings()[0];
}

TEST(PdfDocument, DestinationValuesAndZoomLimits) {
  auto doc = NewDoc();
  TPdfPage& page = doc->AddPage();
  TPdfDestination& d = doc->CreateDestination();
  const std::string ref = std::to_string(page.ObjectNumber()) + " 0 R";
  d.SetLeft(10);
  d.SetTop(20);
  d.SetRight(-5);
  d.SetZoom(1.5);
  // XYZ writes left, top and zoom.
  EXPECT_EQ(Out([&](TPdfWrite& w) { d.GetValue()->WriteTo(w); }), "[" + ref + "/XYZ 10 20 1.5]");
  d.DestinationType = dtFitR;
  // FitR writes left, bottom, right and top. The unset bottom is 0 and the negative right becomes
  // null.
  EXPECT_EQ(Out([&](TPdfWrite& w) { d.GetValue()->WriteTo(w); }), "[" + ref + "/FitR 10 0 null 20]");
  d.DestinationType = dtFitH;
  EXPECT_EQ(Out([&](TPdfWrite& w) { d.GetValue()->WriteTo(w); }), "[" + ref + "/FitH 20]");
  d.DestinationType = dtFit;
  EXPECT_EQ(Out([&](TPdfWrite& w) { d.GetValue()->WriteTo(w); }), "[" + ref + "/Fit]");
  try {
    // Zoom must lie between 0 and 10. Each bound has its own message.
    d.SetZoom(-1);
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "Zoom<0");
  }
  try {
    d.SetZoom(11);
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "Zoom>10");
  }
  // The width comes from the destination's page, A4.
  EXPECT_EQ(d.PageWidth(), 595);
}

TEST(PdfDocument, OutlineLevels) {
  auto doc = NewDoc(true);
  doc->AddPage();
  auto* a = doc->CreateOutline("One", 1, 800);
  auto* a1 = doc->CreateOutline("One.1", 2, 700);
  auto* a2 = doc->CreateOutline("One.2 \xE2\x82\xAC", 2, 600);
  auto* b = doc->CreateOutline("Two", 1, -1);
  TPdfOutlineRoot& root = doc->OutlineRoot();
  // Level-2 entries become children of the level-1 entry before them. The root counts all four,
  // and "One" counts its two children.
  EXPECT_EQ(root.Count, 4);
  EXPECT_EQ(root.First, a);
  EXPECT_EQ(root.Last, b);
  EXPECT_EQ(a->First, a1);
  EXPECT_EQ(a->Last, a2);
  EXPECT_EQ(a->Count, 2);
  // A top of -1 gives no destination.
  EXPECT_EQ(b->Dest, nullptr);
  auto path = WriteTemp("outline.pdf", SaveBytes(*doc));
  ExpectQpdfClean(path);
  if (HaveTool("mutool")) {
    auto r = RunTool("mutool show '" + path + "' outline");
    EXPECT_NE(r.output.find("One.1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Two"), std::string::npos) << r.output;
  }
  auto none = NewDoc(false);
  none->AddPage();
  // Without outlines, CreateOutline returns null and OutlineRoot throws.
  EXPECT_EQ(none->CreateOutline("x", 1, 1), nullptr);
  EXPECT_THROW(none->OutlineRoot(), EPdfInvalidOperation);
}

TEST(PdfDocument, Pdf15UsesXrefAndObjectStreams) {
  auto doc = NewDoc(true);
  doc->SetGeneratePDF15File(true);
  EXPECT_TRUE(doc->GeneratePDF15File());
  for (int i = 0; i < 3; ++i) {
    doc->AddPage();
    Draw(*doc);
    doc->CreateBookMark(100 + i, "b" + std::to_string(i));
    doc->CreateOutline("entry", 1, 500);
  }
  doc->CreateLink({1, 1, 20, 20}, "b0");
  std::string bytes = SaveBytes(*doc);
  EXPECT_EQ(bytes.rfind("%PDF-1.5\n", 0), 0u);
  EXPECT_EQ(bytes.find("\nxref\n"), std::string::npos);
  EXPECT_EQ(bytes.find("trailer"), std::string::npos);
  EXPECT_NE(bytes.find("/Type/XRef"), std::string::npos);
  EXPECT_NE(bytes.find("/Type/ObjStm"), std::string::npos);
  // The xref stream uses field widths of 1, 2 and 1 bytes per entry, and replaces both the xref
  // table and the trailer keyword.
  EXPECT_NE(bytes.find("/W[1 2 1]"), std::string::npos);
  auto path = WriteTemp("v15.pdf", bytes);
  ExpectQpdfClean(path);
  if (HaveTool("pdfinfo")) {
    auto info = RunTool("pdfinfo '" + path + "'");
    EXPECT_EQ(InfoValue(info.output, "Pages"), "3");
    EXPECT_EQ(InfoValue(info.output, "PDF version"), "1.5");
  }
}

TEST(PdfDocument, ViewerPreferencesAndPdf16) {
  auto doc = NewDoc();
  doc->AddPage();
  doc->Root().SetPageMode(pmUseOutlines);
  doc->Root().SetNonFullScreenPageMode(pmUseThumbs);
  doc->SetViewerPreference(PdfViewerPref(vpFitWindow) | PdfViewerPref(vpEnforcePrintScaling));
  // EnforcePrintScaling raises the file format to 1.6.
  EXPECT_EQ(doc->FileFormat(), pdf16);
  EXPECT_EQ(doc->Root().ViewerPreference(), PdfViewerPref(vpFitWindow) | PdfViewerPref(vpEnforcePrintScaling));
  EXPECT_EQ(doc->Root().PageMode(), pmUseOutlines);
  EXPECT_EQ(doc->Root().NonFullScreenPageMode(), pmUseThumbs);
  doc->Root().OpenAction = &doc->CreateDestination();
  std::string bytes = SaveBytes(*doc);
  EXPECT_EQ(bytes.rfind("%PDF-1.6\n", 0), 0u);
  std::string catalog = Body(doc->Root().Data());
  EXPECT_NE(catalog.find("/PrintScaling/None/Enforce[/PrintScaling]"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("/OpenAction["), std::string::npos) << catalog;
  ExpectQpdfClean(WriteTemp("v16.pdf", bytes));
}

TEST(PdfDocument, PdfA1) {
  auto doc = NewDoc(false, true);
  // PDF/A-1 fixes the format at 1.4.
  EXPECT_EQ(doc->FileFormat(), pdf14);
  doc->Info().SetTitle("<A & B>");
  doc->Info().SetAuthor("J\xC3\xBCrgen");
  doc->AddPage();
  Draw(*doc);
  std::string bytes = SaveBytes(*doc);
  EXPECT_EQ(bytes.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_NE(bytes.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
  // The title is escaped for XML in the metadata, and the UTF-8 author is kept as given.
  EXPECT_NE(bytes.find("<rdf:li xml:lang=\"x-default\">&lt;A &amp; B&gt;</rdf:li>"), std::string::npos);
  EXPECT_NE(bytes.find("J\xC3\xBCrgen</rdf:li>"), std::string::npos);
  EXPECT_NE(bytes.find("<xmp:CreateDate>2024-03-01T12:00:00Z</xmp:CreateDate>"), std::string::npos);
  EXPECT_NE(bytes.find("/S/GTS_PDFA1"), std::string::npos);
  EXPECT_NE(bytes.find("/MarkInfo<</Marked true>>"), std::string::npos);
  EXPECT_NE(bytes.find("/ID [<"), std::string::npos);
  ExpectQpdfClean(WriteTemp("pdfa.pdf", bytes));

  // Features PDF/A-1 forbids are refused with a clear message.
  EXPECT_THROW(doc->SetGeneratePDF15File(true), EPdfInvalidOperation);
  EXPECT_THROW(doc->SetFileFormat(pdf16), EPdfInvalidOperation);
  EXPECT_THROW(doc->SetUseOptionalContent(true), EPdfInvalidOperation);
  EXPECT_THROW(doc->SetViewerPreference(PdfViewerPref(vpEnforcePrintScaling)), EPdfInvalidOperation);
  // The refused calls leave the format at 1.4.
  EXPECT_EQ(doc->FileFormat(), pdf14);
  auto enc = TPdfEncryption::New(elRC4_40, u"", u"owner", {});
  try {
    TPdfDocument bad(false, 0, true, std::move(enc), FixedEnv());
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    // Encryption and PDF/A-1 cannot be combined: the constructor throws.
    EXPECT_STREQ(e.what(), "PDF/A-1 not allowed when encryption is enabled");
  }
}

TEST(PdfDocument, SrgbProfileIsAVersion2DisplayProfile) {
  const std::string& p = PdfSRGBProfile();
  ASSERT_GE(p.size(), 128u);
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(p[at]) << 24 | static_cast<uint8_t>(p[at + 1]) << 16 |
                                 static_cast<uint8_t>(p[at + 2]) << 8 | static_cast<uint8_t>(p[at + 3]));
  };
  // ICC header fields: the profile size at offset 0, major version 2 at byte 8, device class at
  // 12, colour space and connection space at 16, signature at 36, and the tag count at 128.
  EXPECT_EQ(be32(0), p.size());
  EXPECT_EQ(static_cast<uint8_t>(p[8]), 2);
  EXPECT_EQ(p.substr(12, 4), "mntr");
  EXPECT_EQ(p.substr(16, 8), "RGB XYZ ");
  EXPECT_EQ(p.substr(36, 4), "acsp");
  uint32_t tags = be32(128);
  EXPECT_EQ(tags, 9u);
  for (uint32_t i = 0; i < tags; ++i) {
    // Tag entries are 12 bytes from offset 132 (signature, offset, size). Each tag must lie inside
    // the profile and start on a 4-byte boundary.
    uint32_t off = be32(132 + 12 * i + 4), size = be32(132 + 12 * i + 8);
    EXPECT_LE(off + size, p.size());
    EXPECT_EQ(off % 4, 0u);
  }
}

TEST(PdfDocument, OptionalContent) {
  auto doc = NewDoc();
  // Until optional content is switched on, no group is made.
  EXPECT_EQ(doc->CreateOptionalContentGroup(nullptr, "x", true), nullptr);
  doc->SetUseOptionalContent(true);
  // Switching it on raises the format to 1.5.
  EXPECT_EQ(doc->FileFormat(), pdf15);
  doc->AddPage();
  auto* layer = doc->CreateOptionalContentGroup(nullptr, "Layer", true);
  auto* child = doc->CreateOptionalContentGroup(layer, "Hidden child", false);
  doc->CreateOptionalContentRadioGroup({layer, child});
  doc->Canvas().BeginMarkedContent(layer);
  Draw(*doc);
  doc->Canvas().EndMarkedContent();
  std::string bytes = Body(*doc->Root().Data().ValueByName("OCProperties"));
  const std::string l = std::to_string(layer->ObjectNumber()) + " 0 R";
  const std::string c = std::to_string(child->ObjectNumber()) + " 0 R";
  // The child nests under its parent in /Order, starts hidden in /OFF, and both groups form one
  // radio group.
  EXPECT_NE(bytes.find("/Order[" + l + "[" + c + "]]"), std::string::npos);
  EXPECT_NE(bytes.find("/OFF[" + c + "]"), std::string::npos);
  EXPECT_NE(bytes.find("/RBGroups[[" + l + " " + c + "]]"), std::string::npos);
  ExpectQpdfClean(WriteTemp("oc.pdf", SaveBytes(*doc)));
}

TEST(PdfDocument, XObjectRegistry) {
  auto doc = NewDoc();
  doc->AddPage();
  auto form = std::make_unique<TPdfXObject>(&doc->WriteContext(), false);
  form->Attributes().AddName("Type", "XObject");
  form->Attributes().AddName("Subtype", "Form");
  form->Attributes().AddItem("BBox", TPdfArray::FromIntegers({0, 0, 1, 1}));
  form->Writer().Add("0 0 1 1 re f\n");
  // The first XObject gets index 0, and an unknown name has index -1.
  EXPECT_EQ(doc->AddXObject("Box", std::move(form)), 0);
  EXPECT_NE(doc->GetXObject("Box"), nullptr);
  EXPECT_EQ(doc->GetXObjectIndex("Other"), -1);
  auto dup = std::make_unique<TPdfXObject>(nullptr, false);
  try {
    doc->AddXObject("Box", std::move(dup));
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "AddXObject: dup name Box");
  }
  try {
    // An XObject created without a write context is refused, as is a null pointer to
    // RegisterXObject.
    doc->AddXObject("Bad", std::make_unique<TPdfXObject>(nullptr, false));
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "AddXObject: invalid TPdfImage Bad");
  }
  EXPECT_THROW(doc->RegisterXObject(nullptr, "x"), EPdfInvalidValue);
  doc->Canvas().DrawXObject(10, 20, 100, 50, "Box");
  // Drawing a name that was never added throws.
  EXPECT_THROW(doc->Canvas().DrawXObject(0, 0, 1, 1, "Nope"), EPdfInvalidValue);
  ExpectQpdfClean(WriteTemp("xobject.pdf", SaveBytes(*doc)));
}

TEST(PdfDocument, DirectWritingWithPageFlushes) {
  auto doc = NewDoc();
  std::ostringstream out;
  // Flushing before Begin throws, and so do a second Begin and a second End.
  EXPECT_THROW(doc->SaveToStreamDirectPageFlush(), EPdfInvalidOperation);
  doc->SaveToStreamDirectBegin(out);
  EXPECT_THROW(doc->SaveToStreamDirectBegin(out), EPdfInvalidOperation);
  for (int i = 0; i < 3; ++i) {
    doc->AddPage();
    Draw(*doc);
    // Each page is flushed once it has been drawn.
    doc->SaveToStreamDirectPageFlush(true);
  }
  doc->SaveToStreamDirectEnd();
  EXPECT_THROW(doc->SaveToStreamDirectEnd(), EPdfInvalidOperation);
  auto path = WriteTemp("flushed.pdf", out.str());
  ExpectQpdfClean(path);
}

TEST(PdfDocument, SameInputSameBytesUnderSourceDateEpoch) {
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  auto make = [] {
    TPdfDocument doc(false, 0, true);
    doc.AddPage();
    Draw(doc);
    return SaveBytes(doc);
  };
  std::string a = make(), b = make();
  // The variable is removed before the checks, so it does not reach later tests.
  unsetenv("SOURCE_DATE_EPOCH");
  // Two builds give identical bytes, so nothing in the output, including the PDF/A-1 /ID, varies
  // between runs.
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find("/ModDate(D:20231114221320Z)"), std::string::npos);
}

TEST(PdfDocument, SaveToFileReplacesAtomically) {
  auto dir = TempDir() / "save";
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "out.pdf").string();
  std::ofstream(target) << "earlier file";

  auto empty = NewDoc();  // no page: the save fails
  // A failed save reports the target path in LastError and leaves the earlier file's content in
  // place.
  EXPECT_FALSE(empty->SaveToFile(target));
  EXPECT_NE(empty->LastError().find(target), std::string::npos) << empty->LastError();
  std::ifstream in(target);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "earlier file");

  auto doc = NewDoc();
  doc->AddPage();
  EXPECT_TRUE(doc->SaveToFile(target)) << doc->LastError();
  ExpectQpdfClean(target);
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++files;
  // The new file replaces the old one under the same name, with no other file left in the
  // directory.
  EXPECT_EQ(files, 1) << "no temporary file is left behind";

  // A document is written once: saving again fails and leaves the good file alone.
  EXPECT_FALSE(doc->SaveToFile(target));
  // A document can be written only once: a second save fails and leaves the good file unchanged.
  EXPECT_NE(doc->LastError().find("already been written"), std::string::npos) << doc->LastError();
  ExpectQpdfClean(target);

  auto other = NewDoc();
  other->AddPage();
  EXPECT_FALSE(other->SaveToFile((dir / "missing" / "x.pdf").string()));
  // A save into a missing directory fails, and the error mentions the directory.
  EXPECT_NE(other->LastError().find("missing"), std::string::npos);
}
