// The converter end to end: the qkpdf program turns RTF files into PDFs that
// independent tools (qpdf, pdfinfo, pdftotext) accept and read back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/ShellRun.h"

namespace {

namespace fs = std::filesystem;

using apptest::Quote;
using apptest::Shell;
using apptest::TRun;

// One folder per test process: runs of the suite side by side never share a file.
fs::path OutDir() {
  fs::path d = fs::path(::testing::TempDir()) / ("qkpdf-e2e-" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

// Converts input to output with the program; gives the program's stderr.
TRun Convert(const fs::path& input, const fs::path& output, const std::string& options = "") {
  fs::remove(output);
  return Shell(std::string(QKPDF_EXE) + " " + options + " -o " + Quote(output) + " " + Quote(input) + " 2>&1");
}

// pdftotext's text with every run of white space made one blank.
std::string PdfText(const fs::path& pdf) {
  std::string raw = Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " - 2>/dev/null").Out, text;
  for (char c : raw) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (blank) {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  return text;
}

// Each phrase appears after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& phrases) {
  size_t at = 0;
  for (const std::string& p : phrases) {
    const size_t found = text.find(p, at);
    EXPECT_NE(found, std::string::npos) << "\"" << p << "\" missing or out of order in: " << text.substr(0, 2000);
    if (found != std::string::npos) at = found + p.size();
  }
}

int LinkCount(const fs::path& pdf) {
  const std::string json = Shell("qpdf --json " + Quote(pdf) + " 2>/dev/null").Out;
  int n = 0;
  for (size_t at = json.find("\"/Subtype\": \"/Link\""); at != std::string::npos;
       at = json.find("\"/Subtype\": \"/Link\"", at + 1))
    ++n;
  return n;
}

// Images drawn, as pdfimages lists them (after its two header lines).
int ImageCount(const fs::path& pdf) {
  const std::string list = Shell("pdfimages -list " + Quote(pdf) + " 2>/dev/null").Out;
  int lines = 0;
  for (char c : list) lines += c == '\n';
  return lines < 2 ? 0 : lines - 2;
}

// Occurrences of a text.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Occurrences of a text in the JSON with every blank and line end removed.
int CompactCount(const std::string& json, const std::string& what) {
  std::string compact;
  for (char c : json)
    if (c != ' ' && c != '\n') compact += c;
  return Count(compact, what);
}

int PageCount(const fs::path& pdf) {
  const std::string info = Shell("pdfinfo " + Quote(pdf) + " 2>/dev/null").Out;
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// One font of pdffonts' list ("name type encoding emb sub uni object ID", after two
// header lines).
struct TFontRow {
  std::string Line;
  bool Embedded = false, Subset = false, Unicode = false;
};

// The rows of a table that poppler's tools print (two heading lines first): each row
// with its words.
std::vector<std::pair<std::string, std::vector<std::string>>> ToolRows(const std::string& command) {
  std::istringstream lines(Shell(command + " 2>/dev/null").Out);
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i < 2 || line.empty()) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    rows.emplace_back(line, std::move(w));
  }
  return rows;
}

std::vector<TFontRow> Fonts(const fs::path& pdf) {
  std::vector<TFontRow> rows;
  for (const auto& [line, w] : ToolRows("pdffonts " + Quote(pdf))) {
    if (w.size() < 6) continue;
    const size_t n = w.size();  // ... emb sub uni object generation
    rows.push_back({line, w[n - 5] == "yes", w[n - 4] == "yes", w[n - 3] == "yes"});
  }
  return rows;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EndToEnd, TheSampleDocumentConvertsWithItsLinkAndBookmark) {
  const fs::path input = fs::path(QK_SOURCE_DIR) / "samples/sample.rtf";
  const fs::path pdf = OutDir() / "sample.pdf";
  const TRun conv = Convert(input, pdf);
  ASSERT_EQ(conv.Status, 0) << conv.Out;

  EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
  const std::string info = Shell("pdfinfo " + Quote(pdf)).Out;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;  // from the document's page setup
  EXPECT_GE(PageCount(pdf), 1);

  ExpectInOrder(PdfText(pdf), {"A sample document", "This document shows", "the section on details", "Lists",
                               "Paragraphs keep their styles", "First numbered item", "Third numbered item",
                               "A picture", "Details", "This is the section the hyperlink points to"});

  // The link annotation points at the page of the bookmark; the picture is one image.
  EXPECT_EQ(LinkCount(pdf), 1);
  const std::string json = Shell("qpdf --json " + Quote(pdf) + " 2>/dev/null").Out;
  EXPECT_NE(json.find("\"/Dest\""), std::string::npos) << "the link leads to a destination";
  EXPECT_EQ(ImageCount(pdf), 1);
}

// Embedding is decided when the file is finished, after the pages were flushed: every
// font of a PDF/A-1 file and of --embed-fonts carries its font file.
TEST(EndToEnd, EmbeddedFontsCarryTheirFontFiles) {
  const fs::path input = fs::path(QK_SOURCE_DIR) / "samples/sample.rtf";
  for (const char* options : {"--pdfa", "--embed-fonts subset", "--embed-fonts whole"}) {
    SCOPED_TRACE(options);
    const fs::path pdf = OutDir() / "sample-embedded.pdf";
    const TRun conv = Convert(input, pdf, options);
    ASSERT_EQ(conv.Status, 0) << conv.Out;
    EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
    // pdffonts: two header lines, then "name type encoding emb sub uni object ID".
    const std::string fonts = Shell("pdffonts " + Quote(pdf)).Out;
    std::istringstream lines(fonts);
    std::string line;
    int count = 0;
    for (int i = 0; std::getline(lines, line); ++i) {
      if (i < 2 || line.empty()) continue;
      ++count;
      EXPECT_NE(line.find(" yes "), std::string::npos) << line;  // embedded
      const bool subsetName = line.find('+') == 6;
      EXPECT_EQ(subsetName, std::string(options) != "--embed-fonts whole") << line;
    }
    EXPECT_GE(count, 2) << fonts;
  }
}

// A dozen corpus files that cover code pages, lists, footnotes, hyperlinks, pictures
// and tables: each converts, passes qpdf's check, and its text reads back in order.
TEST(EndToEnd, CorpusFilesConvertAndReadBack) {
  struct Case {
    const char* file;
    std::vector<std::string> phrases;
    int links = 0;   // internal links
    int images = 0;  // images drawn, and their soft masks
  };
  const Case cases[] = {
      {"pandoc/footnote.rtf",
       {"Mead's landmark study has been amply annotated.", "It was her work in America",
        "a turning point for Margaret Mead."}},
      {"pandoc/bookmark.rtf", {"Bookmark_1", "click me"}, 1},
      {"pandoc/list_complex.rtf",
       {"1. One", "2. Two", "a. Three", "b. Four", "i. Five", "A. Seven", "I. Nine", "Out of list!"}},
      {"pandoc/image.rtf", {}, 0, 1},
      {"rtfjs/simplepng/source.rtf", {}, 0, 2},  // the picture and its soft mask
      {"tika/testRTFRegularImages.rtf", {"Duck:", "cat:"}, 0, 2},
      {"striprtf-py/ansicpg1250.rtf", {"Proszę o zapoznanie się", "rozporządzeniem Parlamentu Europejskiego"}},
      {"tika/testRTFWindowsCodepage1250.rtf", {"zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"}},
      {"tika/testRTFJapanese.rtf", {"ゾルゲと尾崎、淡々と最期"}},
      {"rtfde/surrogate_pairs.rtf", {"😊"}},
      {"rtfparserkit/test874Encoding.rtf", {"1. Test Heading", "Some test text", "Some more test text"}},
      {"rtfpipe/page_ref.rtf", {"Body Text", "Insert page ref 1"}},
      {"rtfpipe/phprtflite/document_sections.rtf", {"Sample RTF document", "would be rendered like this"}},
      {"osxcart/p086b_table_all_alignments_with_borders.rtf", {"Wise man say:", "the small print taketh away."}},
      // pdftotext reads table cells in their reading order.
      {"pandoc/table_nested.rtf",
       {"Level two before", "Deep A", "Deep B", "Deep C", "Deep D", "Level two after", "Outer after", "Outside table"}},
      {"rtfpipe/phprtflite/merged_cells.rtf",
       {"Vertical merged cells.", "Horizontal merged cells", "Horizontal and vertical merged cells"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path input = fs::path(QK_CORPUS_DIR) / "rtf" / c.file;
    const fs::path pdf = OutDir() / (fs::path(c.file).stem().string() + ".pdf");
    const TRun conv = Convert(input, pdf);
    ASSERT_EQ(conv.Status, 0) << conv.Out;
    EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
    EXPECT_GE(PageCount(pdf), 1);
    ExpectInOrder(PdfText(pdf), c.phrases);
    EXPECT_EQ(LinkCount(pdf), c.links);
    EXPECT_EQ(ImageCount(pdf), c.images);
  }
}

// The text of page `page` alone, white space made single blanks.
std::string PdfPageText(const fs::path& pdf, int page) {
  const std::string n = std::to_string(page);
  std::string raw = Shell("pdftotext -enc UTF-8 -f " + n + " -l " + n + " " + Quote(pdf) + " - 2>/dev/null").Out, text;
  for (char c : raw) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  return text;
}

// Headers and footers print on every page with the page's own number and the count;
// each footnote prints on the page of its reference, the endnote after the text; with
// --no-headers the pages show the body alone.
TEST(EndToEnd, HeadersFootersAndNotesOnTheirPages) {
  const fs::path input = OutDir() / "notes-and-headers.rtf";
  {
    std::ofstream rtf(input, std::ios::binary);
    rtf << R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}}\paperw11906\paperh16838)"
           R"(\margl1440\margr1440\margt1440\margb1440\headery720\footery720)"
           R"({\header\pard Running title {\field{\*\fldinst PAGE}{\fldrslt 9}} of {\field{\*\fldinst NUMPAGES}{\fldrslt 9}} )"
           R"({\field{\*\fldinst HYPERLINK \\l "target"}{\fldrslt Go to the end}} )"
           R"({\pict\pngblip\picw1\pich1\picwgoal240\pichgoal240 )"
           R"(89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082})"
           R"(\par})"
           R"({\footer\pard Bottom line\par})"
           R"(\pard First page text{\super\chftn}{\*\footnote\pard{\super\chftn} Note for page one.}\par)"
           R"(\page Second page text\par)"
           R"(\page Third page text{\super\chftn}{\*\footnote\pard{\super\chftn} Note for page three.}\par )"
           R"({\*\bkmkstart target}Last{\*\bkmkend target} words{\super\chftn}{\*\footnote\ftnalt\pard{\super\chftn} The endnote text.}\par})";
  }
  const fs::path pdf = OutDir() / "notes-and-headers.pdf";
  const TRun conv = Convert(input, pdf);
  ASSERT_EQ(conv.Status, 0) << conv.Out;
  EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
  ASSERT_EQ(PageCount(pdf), 3);
  const char* bodies[] = {"First page text", "Second page text", "Third page text"};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE(p);
    const std::string text = PdfPageText(pdf, p);
    ExpectInOrder(text, {"Running title " + std::to_string(p) + " of 3", bodies[p - 1], "Bottom line"});
    EXPECT_EQ(text.find("Note for page one.") != std::string::npos, p == 1) << text;
    EXPECT_EQ(text.find("Note for page three.") != std::string::npos, p == 3) << text;
  }
  ExpectInOrder(PdfPageText(pdf, 1), {"First page text", "Note for page one.", "Bottom line"});
  ExpectInOrder(PdfPageText(pdf, 3), {"Last words", "The endnote text.", "Note for page three."});
  // The header's link and picture work on every page.
  EXPECT_EQ(LinkCount(pdf), 3);
  EXPECT_EQ(ImageCount(pdf), 3);

  // --dump shows the header and footer after the body, the notes under their items.
  const std::string dump = Shell(std::string(QKPDF_EXE) + " --dump " + Quote(input)).Out;
  ExpectInOrder(dump, {"footnote style=-203", "  document:", "    0 notereference", "Note for page one.",
                       "endnote style=-204", "The endnote text.", "\nheader:\n    0 text", "Running title",
                       "pagenumber", "pagecount", "\nfooter:\n    0 text", "Bottom line"});

  const TRun bare = Convert(input, pdf, "--no-headers");
  ASSERT_EQ(bare.Status, 0) << bare.Out;
  const std::string text = PdfText(pdf);
  EXPECT_EQ(text.find("Running title"), std::string::npos) << text;
  EXPECT_EQ(text.find("Bottom line"), std::string::npos) << text;
  ExpectInOrder(text, {"First page text", "Note for page one.", "Third page text"});
}

// Corpus documents print the texts of their notes, headers and footers.
TEST(EndToEnd, CorpusNotesHeadersAndFootersPrint) {
  struct Case {
    const char* file;
    int page;  // 0: anywhere
    std::vector<std::string> phrases;
  };
  const Case cases[] = {
      {"pandoc/footnote.rtf",
       1,
       {"a turning point for Margaret Mead.", "See Sahlins, Bateson, and Geertz for a complete bibliography.",
        "A complete bibliography will be found at the end of this chapter."}},
      {"rtfpipe/phprtflite/footnotes.rtf",
       0,
       {"This is a footnote", "This is a another footnote", "This is a endnote", "This is a another endnote"}},
      {"sheetjs-word/endingnote.doc.rtf", 1, {"Text, text , text.", "Ending note text"}},
      {"libreoffice-rtfimport/copypaste-footnote.rtf", 1, {"aaa 1", "1"}},
      {"rtfjs/sample/source.rtf", 0, {"This para has a footnote.", "This is the actual content of the footnote."}},
      {"tika/testRTFVarious.rtf",
       1,
       {"This is the header text.", "Footnote appears here", "This is a footnote.", "This is the footer text."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path input = fs::path(QK_CORPUS_DIR) / "rtf" / c.file;
    const fs::path pdf = OutDir() / (fs::path(c.file).stem().string() + "-notes.pdf");
    const TRun conv = Convert(input, pdf);
    ASSERT_EQ(conv.Status, 0) << conv.Out;
    ExpectInOrder(c.page ? PdfPageText(pdf, c.page) : PdfText(pdf), c.phrases);
  }
  // The footer's fields have no blanks around them in the document itself.
  const fs::path pdf = OutDir() / "Bug60341.pdf";
  ASSERT_EQ(Convert(fs::path(QK_CORPUS_DIR) / "rtf/sheetjs-word/Bug60341.docx.rtf", pdf).Status, 0);
  std::string text = PdfText(pdf);
  std::erase(text, ' ');
  EXPECT_NE(text.find("Page1of1"), std::string::npos) << text;
}

// By default every font goes into the file as a subset with a map back to Unicode, so
// the text looks and extracts the same on a machine without the fonts.
TEST(EndToEnd, FontsAreEmbeddedAsSubsetsWithTheirTextByDefault) {
  for (const fs::path& input :
       {fs::path(QK_SOURCE_DIR) / "samples/sample.rtf", fs::path(QK_SOURCE_DIR) / "tests/data/app/cjk-line.rtf",
        fs::path(QK_SOURCE_DIR) / "tests/data/app/reader-structure.rtf"}) {
    SCOPED_TRACE(input.string());
    const fs::path pdf = OutDir() / "default-fonts.pdf";
    const TRun conv = Convert(input, pdf);
    ASSERT_EQ(conv.Status, 0) << conv.Out;
    const std::vector<TFontRow> fonts = Fonts(pdf);
    ASSERT_FALSE(fonts.empty());
    for (const TFontRow& f : fonts) {
      EXPECT_TRUE(f.Embedded) << f.Line;
      EXPECT_TRUE(f.Subset) << f.Line;
      EXPECT_TRUE(f.Unicode) << f.Line;
    }
  }
  // The choice stays open.
  const fs::path pdf = OutDir() / "unembedded.pdf";
  ASSERT_EQ(Convert(fs::path(QK_SOURCE_DIR) / "samples/sample.rtf", pdf, "--embed-fonts none").Status, 0);
  for (const TFontRow& f : Fonts(pdf)) {
    EXPECT_FALSE(f.Embedded) << f.Line;
    EXPECT_TRUE(f.Unicode) << f.Line;
  }
}

// MuPDF with no fonts of its own to find still draws a CJK line: the face is in the file.
TEST(EndToEnd, ACjkLineDrawsOnAMachineWithoutFonts) {
  if (Shell("command -v mutool >/dev/null 2>&1").Status != 0) GTEST_SKIP() << "mutool is not installed";
  const fs::path pdf = OutDir() / "cjk-line.pdf";
  ASSERT_EQ(Convert(fs::path(QK_SOURCE_DIR) / "tests/data/app/cjk-line.rtf", pdf).Status, 0);
  const fs::path fontsDir = OutDir() / "no-fonts";
  fs::create_directories(fontsDir);
  const fs::path conf = OutDir() / "no-fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fontsDir.string() << "</dir><cachedir>"
                      << (OutDir() / "no-fonts-cache").string() << "</cachedir></fontconfig>\n";
  const fs::path pgm = OutDir() / "cjk-line.pgm";
  fs::remove(pgm);
  const TRun draw = Shell("FONTCONFIG_FILE=" + Quote(conf) + " mutool draw -q -r 72 -c gray -o " + Quote(pgm) + " " +
                          Quote(pdf) + " 1 2>&1");
  ASSERT_EQ(draw.Status, 0) << draw.Out;
  // Binary PGM: "P5", width, height, maximum, then one byte per pixel.
  std::istringstream in(FileBytes(pgm));
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  ASSERT_EQ(magic, "P5");
  ASSERT_GT(width, 0);
  std::string pixels(static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
  in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  // The line sits in the first inch below the one-inch top margin, from the left margin.
  int dark = 0;
  for (int y = 72; y < 144 && y < height; ++y)
    for (int x = 72; x < width - 72; ++x)
      dark += static_cast<unsigned char>(pixels[static_cast<size_t>(y * width + x)]) < 128;
  EXPECT_GT(dark, 200) << "no ink where the CJK line is";
}

// Title, author, subject, keywords and the program that wrote the document reach the
// information dictionary, and under PDF/A-1 the XMP packet as well.
TEST(EndToEnd, TheDocumentsInformationIsInThePdf) {
  const fs::path input = fs::path(QK_SOURCE_DIR) / "tests/data/app/reader-structure.rtf";
  const fs::path pdf = OutDir() / "info.pdf";
  ASSERT_EQ(Convert(input, pdf).Status, 0);
  const std::string info = Shell("pdfinfo " + Quote(pdf)).Out;
  for (const char* line :
       {"Title:           Reader Test", "Author:          Ada Lovelace", "Subject:         Outlines and links",
        "Keywords:        pdf, outline", "Creator:         Handmade RTF 1.0", "Producer:        qkpdf "})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;

  const fs::path pdfa = OutDir() / "info-pdfa.pdf";
  ASSERT_EQ(Convert(input, pdfa, "--pdfa").Status, 0);
  const std::string bytes = FileBytes(pdfa);
  for (const char* xmp : {"<rdf:li xml:lang=\"x-default\">Reader Test</rdf:li></rdf:Alt></dc:title>",
                          "<dc:creator><rdf:Seq><rdf:li", "Ada Lovelace</rdf:li></rdf:Seq></dc:creator>",
                          "<xmp:CreatorTool>Handmade RTF 1.0</xmp:CreatorTool>", "<pdf:Producer>qkpdf "})
    EXPECT_NE(bytes.find(xmp), std::string::npos) << xmp;
}

// Every heading (a heading style or an outline level) is an outline entry that leads to
// it, nested by level; --no-outline leaves the outline out.
TEST(EndToEnd, HeadingsMakeANestedOutline) {
  const fs::path pdf = OutDir() / "outline.pdf";
  ASSERT_EQ(Convert(fs::path(QK_SOURCE_DIR) / "tests/data/app/reader-structure.rtf", pdf).Status, 0);
  EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
  const std::string outline = Shell("qpdf --json --json-key=outlines " + Quote(pdf)).Out;
  // Chapter One holds the two sections; Chapter Two follows it at the top level; every
  // entry leads to page 1, where the headings are.
  const fs::path tree = OutDir() / "outline-tree.py";
  std::ofstream(tree) << "import json,sys\n"
                         "def show(entries, indent):\n"
                         "  for e in entries:\n"
                         "    print(' ' * indent + e['title'] + ' @' + str(e['destpageposfrom1']))\n"
                         "    show(e['kids'], indent + 2)\n"
                         "show(json.load(sys.stdin)['outlines'], 0)\n";
  EXPECT_EQ(Shell("qpdf --json --json-key=outlines " + Quote(pdf) + " | python3 " + Quote(tree)).Out,
            "Chapter One @1\n  Section One A @1\n  Section One B @1\nChapter Two @1\n")
      << outline;

  const fs::path none = OutDir() / "no-outline.pdf";
  ASSERT_EQ(Convert(fs::path(QK_SOURCE_DIR) / "tests/data/app/reader-structure.rtf", none, "--no-outline").Status, 0);
  EXPECT_EQ(Shell("qpdf --json " + Quote(none)).Out.find("\"/Outlines\""), std::string::npos);

  // A real document: the bench file's chapter headings are in its outline.
  const fs::path mixed = OutDir() / "mixed.pdf";
  ASSERT_EQ(Convert(fs::path(QK_CORPUS_DIR) / "bench/mixed.rtf", mixed).Status, 0);
  const std::string mixedOutline =
      Shell("qpdf --json --json-key=outlines " + Quote(mixed) + " | python3 " + Quote(tree)).Out;
  EXPECT_EQ(mixedOutline.rfind("Collected licences @1\n  GPL-3 (copy 1) @1\n", 0), 0u) << mixedOutline;
  EXPECT_EQ(Count(mixedOutline, "\n  "), 18) << mixedOutline;  // the heading 2 paragraphs, inside it
}

// Web and mail links open their address; links to files and scripts are left plain text;
// no link has a frame.
TEST(EndToEnd, WebLinksAreClickableAndOthersStayPlain) {
  const fs::path pdf = OutDir() / "links.pdf";
  ASSERT_EQ(Convert(fs::path(QK_SOURCE_DIR) / "tests/data/app/reader-structure.rtf", pdf).Status, 0);
  const std::string json = Shell("qpdf --json " + Quote(pdf) + " 2>/dev/null").Out;
  EXPECT_EQ(Count(json, "\"/S\": \"/URI\""), 2) << json;
  EXPECT_NE(json.find("\"/URI\": \"u:https://example.org/a%20b\""), std::string::npos);
  EXPECT_NE(json.find("\"/URI\": \"u:mailto:ada@example.org\""), std::string::npos);
  EXPECT_EQ(json.find("file:"), std::string::npos);
  EXPECT_EQ(json.find("javascript:"), std::string::npos);
  EXPECT_EQ(LinkCount(pdf), 3);  // two web links, one to the bookmark
  EXPECT_NE(json.find("\"/Dest\": \"u:theend\""), std::string::npos) << "a named destination";
  EXPECT_NE(json.find("\"/Dests\""), std::string::npos) << "the catalog's name tree";
  EXPECT_EQ(CompactCount(json, "\"/Border\":[0,0,0]"), 3) << json;

  const fs::path corpus = OutDir() / "hyperlinks.pdf";
  ASSERT_EQ(Convert(fs::path(QK_CORPUS_DIR) / "rtf/striprtf-py/hyperlinks.rtf", corpus).Status, 0);
  const std::string corpusJson = Shell("qpdf --json " + Quote(corpus) + " 2>/dev/null").Out;
  EXPECT_NE(corpusJson.find("\"/URI\": \"u:https://www.wikipedia.org"), std::string::npos);
}

// One row of pdfimages' list: "page num type width height color comp bpc enc interp
// object ID ...".
struct TImageRow {
  std::string Type, Encoding, Object;
  int Width = 0, Height = 0;
};

std::vector<TImageRow> Images(const fs::path& pdf) {
  std::vector<TImageRow> rows;
  for (const auto& [line, w] : ToolRows("pdfimages -list " + Quote(pdf))) {
    if (w.size() < 12) continue;
    rows.push_back({w[2], w[8], w[10], std::stoi(w[3]), std::stoi(w[4])});
  }
  return rows;
}

// Pictures keep their own pixels: no resampling to the screen's resolution, PNG
// transparency as a soft mask (flattened under PDF/A-1), JPEG files as they stand, and
// one image object however often a picture is drawn.
TEST(EndToEnd, PicturesKeepTheirOwnPixels) {
  const fs::path sample = OutDir() / "sample-picture.pdf";
  ASSERT_EQ(Convert(fs::path(QK_SOURCE_DIR) / "samples/sample.rtf", sample).Status, 0);
  std::vector<TImageRow> rows = Images(sample);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Width, 96);  // the PNG's own 96 x 48 pixels, shown 2 inches wide
  EXPECT_EQ(rows[0].Height, 48);

  const fs::path input = fs::path(QK_SOURCE_DIR) / "tests/data/app/translucent-png.rtf";
  const fs::path pdf = OutDir() / "translucent.pdf";
  ASSERT_EQ(Convert(input, pdf).Status, 0);
  EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
  rows = Images(pdf);
  ASSERT_EQ(rows.size(), 4u);  // each of the two drawings lists the image and its mask
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].Type, k % 2 == 0 ? "image" : "smask");
    EXPECT_EQ(rows[k].Width, 40);
    EXPECT_EQ(rows[k].Height, 20);
  }
  EXPECT_EQ(rows[0].Object, rows[2].Object);  // stored once

  const fs::path pdfa = OutDir() / "translucent-pdfa.pdf";
  ASSERT_EQ(Convert(input, pdfa, "--pdfa").Status, 0);
  rows = Images(pdfa);
  ASSERT_EQ(rows.size(), 2u);
  for (const TImageRow& r : rows) EXPECT_EQ(r.Type, "image");

  const fs::path jpeg = OutDir() / "jpeg-picture.pdf";
  ASSERT_EQ(Convert(fs::path(QK_CORPUS_DIR) / "rtf/pandoc/image.rtf", jpeg).Status, 0);
  rows = Images(jpeg);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Encoding, "jpeg");
}

// A character that no installed font has is still reported: one warning for the whole
// document, with the count and the first characters.
TEST(EndToEnd, CharactersNoFontHasAreReportedOnce) {
  const fs::path pdf = OutDir() / "missing.pdf";
  const TRun conv = Convert(fs::path(QK_SOURCE_DIR) / "tests/data/app/missing-glyphs.rtf", pdf);
  ASSERT_EQ(conv.Status, 0) << conv.Out;
  EXPECT_EQ(Count(conv.Out, "warning:"), 1) << conv.Out;
  EXPECT_NE(conv.Out.find("4 characters have no glyph in any installed font and show as blanks: U+A000"),
            std::string::npos)
      << conv.Out;
  EXPECT_NE(conv.Out.find("U+13000"), std::string::npos) << conv.Out;
  // The text itself still extracts.
  EXPECT_NE(PdfText(pdf).find("Yi syllables \xea\x80\x80"), std::string::npos) << PdfText(pdf);
}

// Every corpus file either converts or fails with a message that names it; the program
// never dies of a signal.
// pdftotext -layout's lines of page `page` (0: every page), blanks squeezed to one.
std::vector<std::string> LayoutLines(const fs::path& pdf, int page = 0) {
  const std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  std::istringstream in(Shell("pdftotext -layout -enc UTF-8" + range + " " + Quote(pdf) + " - 2>/dev/null").Out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    for (char c : line) {
      if (c == ' ' || c == '\f') {
        if (!squeezed.empty() && squeezed.back() != ' ') squeezed += ' ';
      } else {
        squeezed += c;
      }
    }
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    if (!squeezed.empty()) lines.push_back(squeezed);
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Tables print as grids: the cells of one row come out on one line, and a long table
// goes on over the next pages with its heading row on top of each.
TEST(EndToEnd, TablesPrintTheirRowsSideBySide) {
  {
    const fs::path pdf = OutDir() / "p086b.pdf";
    const TRun conv = Convert(fs::path(QK_CORPUS_DIR) / "rtf/osxcart/p086b_table_all_alignments_with_borders.rtf", pdf);
    ASSERT_EQ(conv.Status, 0) << conv.Out;
    EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
    // Four cells of one inch each; in the top-aligned first row the first lines of the
    // three small-print cells share one line (the large "Wise" sits lower).
    const auto lines = LayoutLines(pdf);
    EXPECT_TRUE(HasLine(lines, "The large and the small taketh away.")) << ::testing::PrintToString(lines);
  }
  // A generated table of 150 rows under a heading row, one row of them taller than a page.
  const fs::path rtf = OutDir() / "long-table.rtf";
  {
    std::ofstream out(rtf, std::ios::binary);
    const std::string row =
        "\\trowd\\trgaph108\\clbrdrb\\brdrs\\brdrw10\\cellx3000\\clbrdrb\\brdrs\\brdrw10\\cellx6000";
    out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 Before the table.\\par\n";
    out << row << "\\trhdr\\pard\\intbl Name\\cell Value\\cell\\row\n";
    for (int r = 0; r < 150; ++r) {
      out << row << "\\pard\\intbl item" << r << "\\cell ";
      if (r == 100)
        for (int k = 0; k < 120; ++k) out << "tall" << k << "\\line ";
      out << "value" << r << "\\cell\\row\n";
    }
    out << "\\pard After the table.\\par}";
  }
  const fs::path pdf = OutDir() / "long-table.pdf";
  const TRun conv = Convert(rtf, pdf);
  ASSERT_EQ(conv.Status, 0) << conv.Out;
  EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
  const int pages = PageCount(pdf);
  ASSERT_GE(pages, 4);
  for (int page = 1; page <= pages; ++page) {
    const auto lines = LayoutLines(pdf, page);
    SCOPED_TRACE("page " + std::to_string(page) + ": " + ::testing::PrintToString(lines));
    // The heading row is on top of every page the table reaches.
    const size_t first = page == 1 ? 1 : 0;
    ASSERT_GT(lines.size(), first);
    if (page < pages || lines.front() != "After the table.") {
      EXPECT_EQ(lines[first], "Name Value");
    }
  }
  const std::string all = PdfText(pdf);
  const auto lines = LayoutLines(pdf);
  for (int r = 0; r < 150; r += 7) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Count(all, "item" + std::to_string(r) + " "), 1);
    // Each row's two cells on one line.
    EXPECT_TRUE(HasLine(lines, "item" + std::to_string(r) + " value" + std::to_string(r)));
  }
  // The tall row is cut inside its cells: every one of its lines prints once.
  for (int k = 0; k < 120; ++k) EXPECT_EQ(Count(all, "tall" + std::to_string(k) + " "), 1) << k;
  // The rows come in order, pages one after the other.
  size_t at = 0;
  for (const std::string& want :
       {std::string("Before the table."), std::string("item0 value0"), std::string("item99 value99"),
        std::string("item149 value149"), std::string("After the table.")}) {
    const auto found = std::find(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), want);
    EXPECT_NE(found, lines.end()) << want;
    if (found != lines.end()) at = static_cast<size_t>(found - lines.begin());
  }
}

TEST(EndToEnd, EveryCorpusFileConvertsOrFailsClearly) {
  std::vector<fs::path> inputs;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(QK_CORPUS_DIR) / "rtf"))
    if (e.is_regular_file() && e.path().extension() == ".rtf") inputs.push_back(e.path());
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const fs::path pdf = OutDir() / "sweep.pdf";
    const TRun conv = Convert(input, pdf);
    ASSERT_TRUE(conv.Status == 0 || conv.Status == 1) << "status " << conv.Status << ": " << conv.Out;
    if (conv.Status == 0) {
      EXPECT_EQ(Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1").Status, 0);
      for (const TFontRow& f : Fonts(pdf)) EXPECT_TRUE(f.Embedded) << f.Line;
    } else {
      EXPECT_NE(conv.Out.find(input.string()), std::string::npos) << conv.Out;
      EXPECT_FALSE(fs::exists(pdf));
    }
  }
}

}  // namespace
