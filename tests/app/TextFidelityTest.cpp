// Text as a word processor shows it, end to end through the qkpdf program: code pages
// the document declares, symbol-font bullets, right-to-left lines, picture placement,
// character spacing and section breaks, read back with pdftotext, pdfinfo and mutool.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/ShellRun.h"

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  const int st = pclose(pipe);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

using apptest::Quote;

fs::path OutDir() {
  fs::path d = fs::path(::testing::TempDir()) / ("qkpdf-fidelity-" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

// Converts an RTF file; the PDF must exist and pass qpdf's check.
fs::path ConvertFile(const fs::path& input, const std::string& name) {
  const fs::path pdf = OutDir() / (name + ".pdf");
  fs::remove(pdf);
  int status = -1;
  const std::string out =
      Shell(std::string(QKPDF_EXE) + " -o " + Quote(pdf.string()) + " " + Quote(input.string()) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  int check = -1;
  Shell("qpdf --check " + Quote(pdf.string()) + " >/dev/null 2>&1", &check);
  EXPECT_EQ(check, 0) << name;
  return pdf;
}

fs::path ConvertText(const std::string& rtf, const std::string& name) {
  const fs::path input = OutDir() / (name + ".rtf");
  std::ofstream(input, std::ios::binary) << rtf;
  return ConvertFile(input, name);
}

// pdftotext's text (reading order) with every run of white space made one blank and the
// directional marks it adds around right-to-left lines removed.
std::string PdfText(const fs::path& pdf) {
  std::string raw = Shell("pdftotext -enc UTF-8 " + Quote(pdf.string()) + " - 2>/dev/null"), text;
  for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u200E", "\u200F"})
    for (size_t at = raw.find(mark); at != std::string::npos; at = raw.find(mark)) raw.erase(at, 3);
  for (char c : raw) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (!blank)
      text += c;
    else if (!text.empty() && text.back() != ' ')
      text += ' ';
  }
  return text;
}

int PageCount(const fs::path& pdf) {
  const std::string info = Shell("pdfinfo " + Quote(pdf.string()) + " 2>/dev/null");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string Doc(const std::string& fonts, const std::string& body, const std::string& header = "\\ansi") {
  return "{\\rtf1" + header + "\\deff0{\\fonttbl" + fonts + "}\\pard\\plain " + body + "\\par}";
}

struct TextCase {
  const char* name;
  std::string rtf;
  std::vector<std::string> phrases;  // in reading order
};

void ExpectText(const TextCase& c) {
  SCOPED_TRACE(c.name);
  const std::string text = PdfText(ConvertText(c.rtf, c.name));
  size_t at = 0;
  for (const std::string& p : c.phrases) {
    const size_t found = text.find(p, at);
    EXPECT_NE(found, std::string::npos) << "\"" << p << "\" missing or out of order in: " << text;
    if (found != std::string::npos) at = found + p.size();
  }
}

// Fonts without a character set read in the code page the document declares; a font
// with its own character set keeps it.
TEST(TextFidelity, CodePagesTheDocumentDeclares) {
  const TextCase cases[] = {
      {"ansicpg1251",
       Doc("{\\f0 Times New Roman;}", "\\'d3\\'d5\\'c2\\'c0\\'cb\\'c0", "\\ansi\\ansicpg1251"),
       {"УХВАЛА"}},
      {"mac", Doc("{\\f0\\fmodern Helvetica;}", "\\'f1\\'f2\\'f3 \\'8e", "\\mac"), {"ÒÚÛ é"}},
      {"pc", Doc("{\\f0 Courier;}", "caf\\'82 \\'9c", "\\pc"), {"café £"}},
      {"pca", Doc("{\\f0 Courier;}", "\\'9d\\'d0", "\\pca"), {"Øð"}},
      {"explicit charset",
       Doc("{\\f0\\fcharset0 Arial;}{\\f1\\fcharset238 Arial;}", "caf\\'e9 \\f1 \\'b9", "\\ansi\\ansicpg1251"),
       {"café ą"}},
  };
  for (const TextCase& c : cases) ExpectText(c);
  const fs::path corpus = fs::path(QK_CORPUS_DIR) / "rtf";
  EXPECT_NE(PdfText(ConvertFile(corpus / "rtfpipe/Issue34.rtf", "Issue34")).find("УХВАЛА"), std::string::npos);
  EXPECT_NE(PdfText(ConvertFile(corpus / "libreoffice-rtfimport/fdo85889-mac.rtf", "fdo85889")).find("ÒÚÛ"),
            std::string::npos);
}

// Symbol and Wingdings codes show as the standard characters when no face with those
// fonts' glyphs is installed (the test machines have none): text, SYMBOL fields and list
// bullets alike.
TEST(TextFidelity, SymbolFontTextAndBullets) {
  const std::string fonts = "{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}{\\f2\\fcharset2 Wingdings;}";
  const TextCase cases[] = {
      {"symbol byte", Doc(fonts, "{\\f1\\'b7}\\tab One {\\f1 a\\'b3b}"), {"• One α≥β"}},
      {"symbol private use", Doc(fonts, "{\\f1\\u61623?} Two"), {"• Two"}},
      {"wingdings", Doc(fonts, "{\\f2\\'a7\\'d8\\'fc\\'76} Three"), {"▪➢✔❖ Three"}},
      {"symbol field",
       Doc(fonts, "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt x}} Four"),
       {"• Four"}},
      {"list bullet",
       "{\\rtf1\\ansi\\deff0{\\fonttbl" + fonts +
           "}{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}"
           "\\f1\\fi-360\\li720}}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
           "\\pard\\ls1\\fi-360\\li720 Five\\par\\pard\\ls1\\fi-360\\li720 Six\\par}",
       {"• Five", "• Six"}},
      {"old-style bullet",
       Doc(fonts, "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li720 Seven"),
       {"• Seven"}},
  };
  for (const TextCase& c : cases) ExpectText(c);
  const std::string text =
      PdfText(ConvertFile(fs::path(QK_CORPUS_DIR) / "rtf/rtfjs/sample/source.rtf", "source-bullets"));
  EXPECT_EQ(Count(text, "•"), 4) << text;
  EXPECT_EQ(Count(text, "·"), 0) << text;
}

// Right-to-left lines are drawn in visual order and read back in logical order: words
// of Hebrew and Arabic, digits and Latin words inside them, joined Arabic letters.
TEST(TextFidelity, RightToLeftLinesReadInLogicalOrder) {
  const std::string fonts = "{\\f0 Arial;}{\\f1\\fcharset177 Arial;}";
  const TextCase cases[] = {
      {"hebrew paragraph", Doc(fonts, "\\rtlpar\\f1 \\'f9\\'ec\\'e5\\'ed \\'f2\\'e5\\'ec\\'ed"), {"שלום עולם"}},
      {"hebrew with digits and latin",
       Doc(fonts, "\\rtlpar \\u1513?\\u1500?\\u1493?\\u1501? abc 123 \\u1506?\\u1493?\\u1500?\\u1501?"),
       {"שלום", "abc 123", "עולם"}},
      {"hebrew inside a left-to-right line",
       Doc(fonts, "Start \\u1513?\\u1500?\\u1493?\\u1501? \\u1506?\\u1493?\\u1500?\\u1501? end"),
       {"Start", "שלום עולם", "end"}},
      {"arabic",
       Doc(fonts, "\\rtlpar \\u1605?\\u1585?\\u1581?\\u1576?\\u1575? \\u1576?\\u1603?\\u1605?"),
       {"مرحبا بكم"}},
  };
  for (const TextCase& c : cases) ExpectText(c);
  struct CorpusCase {
    const char* file;
    std::vector<std::string> phrases;
  } corpus[] = {
      {"rtf-to-html-java/hebrew-test.rtf", {"לתשומת ליבך", "מייל זה הגיע אליך מגורם חיצוני", "אין להשיב"}},
      {"sheetjs-word/Bug45473.doc.rtf", {"יותר מחצי שנה אחרי", "של המועצה לביטחון לאומי"}},
      {"sheetjs-word/Comment044.docx.rtf", {"بقلم اسيل طبارة الموفدة الخاصة", "فوق السرير الصغير"}},
  };
  for (const CorpusCase& c : corpus) {
    SCOPED_TRACE(c.file);
    const std::string text =
        PdfText(ConvertFile(fs::path(QK_CORPUS_DIR) / "rtf" / c.file, fs::path(c.file).stem().string()));
    for (const std::string& p : c.phrases) EXPECT_NE(text.find(p), std::string::npos) << p << " in: " << text;
  }
}

// Every tab leader kind fills the room up to its stop, right-aligned stops and
// table-of-contents lines included.
TEST(TextFidelity, TabLeadersOfEveryKind) {
  const std::string body =
      "\\pard\\tldot\\tx5000 Dots\\tab 1\\par\\pard\\tlhyph\\tx5000 Dashes\\tab 2\\par"
      "\\pard\\tlul\\tx5000 Line\\tab 3\\par\\pard\\tlth\\tx5000 Thick\\tab 4\\par"
      "\\pard\\tleq\\tx5000 Equal\\tab 5\\par\\pard\\tlmdot\\tx5000 Middle\\tab 6\\par"
      "\\pard\\tqr\\tldot\\tx8000 Contents\\tab 7";
  ExpectText({"leaders",
              Doc("{\\f0 Arial;}", body),
              {"Dots ..........", " 1 ", "Dashes ----------", " 2 ", "Line __________", " 3 ", "Thick __________",
               " 4 ", "Equal ==========", " 5 ", "Middle ··········", " 6 ", "Contents ..........", " 7"}});
}

struct TFill {
  std::string Color;
  double Left, Top, Right, Bottom;  // points from the top left of a Letter page
};

// The filled (or, with kind "stroke", stroked) shapes mutool traces on page 1.
std::vector<TFill> Fills(const fs::path& pdf, const std::string& kind = "fill") {
  const std::string trace = Shell("mutool draw -F trace " + Quote(pdf.string()) + " 1 2>/dev/null");
  static const std::regex point("x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"");
  const std::string open = "<" + kind + "_path", close = "</" + kind + "_path>";
  std::vector<TFill> fills;
  for (size_t at = trace.find(open); at != std::string::npos; at = trace.find(open, at + 1)) {
    const size_t colorAt = trace.find(" color=\"", at) + 8;
    TFill f{trace.substr(colorAt, trace.find('"', colorAt) - colorAt), 1e9, 1e9, -1e9, -1e9};
    const std::string path = trace.substr(at, trace.find(close, at) - at);
    for (std::sregex_iterator it(path.begin(), path.end(), point), end; it != end; ++it) {
      const double x = std::stod((*it)[1]), y = 792 - std::stod((*it)[2]);
      f.Left = std::min(f.Left, x);
      f.Top = std::min(f.Top, y);
      f.Right = std::max(f.Right, x);
      f.Bottom = std::max(f.Bottom, y);
    }
    if (f.Left <= f.Right) fills.push_back(f);
  }
  return fills;
}

// Paragraph borders keep the width and colour the file asks for: 0.75 pt black is one
// 0.75 pt bar on each side, 3 pt red a 3 pt bar.
TEST(TextFidelity, BordersKeepTheirWidthAndColour) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
      "\\paperw12240\\paperh15840\\pard\\brdrt\\brdrs\\brdrw15\\brdrcf1\\brdrb\\brdrs\\brdrw15\\brdrcf1"
      "\\brdrl\\brdrs\\brdrw15\\brdrcf1\\brdrr\\brdrs\\brdrw15\\brdrcf1 Boxed\\par\\pard\\par"
      "\\pard\\brdrb\\brdrs\\brdrw60\\brdrcf2 Thick red bottom\\par}";
  const std::vector<TFill> fills = Fills(ConvertText(rtf, "borders"));
  int thinBlack = 0, thickRed = 0;
  for (const TFill& f : fills) {
    const double w = f.Right - f.Left, h = f.Bottom - f.Top;
    if (f.Color == "0 0 0" && (std::abs(w - 0.75) < 0.01 || std::abs(h - 0.75) < 0.01)) ++thinBlack;
    if (f.Color == "1 0 0" && std::abs(h - 3) < 0.01 && w > 100) ++thickRed;
  }
  EXPECT_EQ(thinBlack, 4) << "four 0.75 pt sides";
  EXPECT_EQ(thickRed, 1);
}

// Character effects as a word processor draws them: small capitals are capitals at 80 %
// of the size, all capitals read as capitals, \\charscalex widens the letters, a
// double strike-through is two lines and a word-only underline skips the blanks.
TEST(TextFidelity, CharacterEffects) {
  const std::string fonts = "{\\f0 Arial;}";
  const fs::path pdf =
      ConvertText(Doc(fonts, "\\fs24 Normal {\\scaps Small Caps} {\\caps all caps} {\\charscalex150 Wide}"), "effects");
  EXPECT_NE(PdfText(pdf).find("Normal SMALL CAPS ALL CAPS Wide"), std::string::npos) << PdfText(pdf);
  const std::string trace = Shell("mutool draw -F trace " + Quote(pdf.string()) + " 1 2>/dev/null");
  EXPECT_NE(trace.find("trm=\"12 0 0 12\""), std::string::npos);
  EXPECT_NE(trace.find("trm=\"9.75 0 0 9.75\""), std::string::npos) << "small capitals: 9.5 pt in whole pixels";
  EXPECT_NE(trace.find("trm=\"18 0 0 12\""), std::string::npos) << "150 % wide letters";

  const std::string lined = "\\fs24 {\\ulw Word only underline}\\par {\\striked1 Struck twice}\\par {\\strike Once}";
  const std::vector<TFill> lines = Fills(ConvertText(Doc(fonts, lined), "effect-lines"), "stroke");
  ASSERT_EQ(lines.size(), 6u) << "three word underlines, two strike lines, one strike line";
  EXPECT_EQ(lines[0].Top, lines[2].Top) << "the underlines share their line";
  EXPECT_LT(lines[0].Right, lines[1].Left) << "the blank between two words has no underline";
  EXPECT_LT(lines[1].Right, lines[2].Left);
  EXPECT_NEAR(lines[3].Left, lines[4].Left, 0.01);
  EXPECT_NEAR(lines[3].Right, lines[4].Right, 0.01);
  EXPECT_GT(std::abs(lines[3].Top - lines[4].Top), 0.7) << "two distinct strike lines";
}

// The bounding box of the black fill mutool traces on page 1, in PDF points from the
// top left; false when there is none.
bool BlackFillBox(const fs::path& pdf, double box[4]) {
  const std::string trace = Shell("mutool draw -F trace " + Quote(pdf.string()) + " 1 2>/dev/null");
  const size_t at = trace.find("<fill_path winding=\"nonzero\" colorspace=\"DeviceRGB\" color=\"0 0 0\"");
  if (at == std::string::npos) return false;
  const std::string path = trace.substr(at, trace.find("</fill_path>", at) - at);
  static const std::regex point("x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"");
  box[0] = box[1] = 1e9;
  box[2] = box[3] = -1e9;
  for (std::sregex_iterator it(path.begin(), path.end(), point), end; it != end; ++it) {
    const double x = std::stod((*it)[1]), y = 792 - std::stod((*it)[2]);  // Letter page
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
  return box[0] < box[2];
}

// The top and bottom of the first word `word` pdftotext places (points from the top).
bool WordBox(const fs::path& pdf, const std::string& word, double& top, double& bottom) {
  const std::string html = Shell("pdftotext -bbox " + Quote(pdf.string()) + " - 2>/dev/null");
  static const std::regex re("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (std::sregex_iterator it(html.begin(), html.end(), re), end; it != end; ++it)
    if ((*it)[3] == word) {
      top = std::stod((*it)[1]);
      bottom = std::stod((*it)[2]);
      return true;
    }
  return false;
}

// A small EMF in hexadecimal: a header (96 pixels per inch) with the given bounds and
// frame, the records, the end record.
std::string EmfHex(const std::array<int32_t, 4>& bounds, const std::array<int32_t, 4>& frame,
                   const std::vector<std::vector<int32_t>>& records) {
  std::vector<uint32_t> words;
  for (const std::vector<int32_t>& r : records) {
    words.push_back(static_cast<uint32_t>(r[0]));
    words.push_back(static_cast<uint32_t>(4 * (r.size() + 1)));
    for (size_t k = 1; k < r.size(); ++k) words.push_back(static_cast<uint32_t>(r[k]));
  }
  const uint32_t eof[] = {14, 20, 0, 16, 20};
  const uint32_t total = 88 + 4 * static_cast<uint32_t>(words.size()) + sizeof eof;
  std::vector<uint32_t> all = {1, 88};
  for (int32_t v : bounds) all.push_back(static_cast<uint32_t>(v));
  for (int32_t v : frame) all.push_back(static_cast<uint32_t>(v));
  for (uint32_t v : {0x464D4520u, 0x10000u, total, static_cast<uint32_t>(records.size() + 2), 2u /* handles */, 0u, 0u,
                     0u, 1920u, 1080u, 508u, 286u})
    all.push_back(v);
  all.insert(all.end(), words.begin(), words.end());
  all.insert(all.end(), std::begin(eof), std::end(eof));
  std::string hex;
  char buf[3];
  for (uint32_t w : all)
    for (int b = 0; b < 4; ++b) {
      std::snprintf(buf, sizeof buf, "%02x", (w >> (8 * b)) & 0xFF);
      hex += buf;
    }
  return hex;
}

// An EMF picture (a black rectangle over its whole 200 x 100 pixel frame) lands in its
// own line: at the left margin, below the line before it and above the line after it,
// at its own size, at the page's window origin once, however the picture maps itself:
// shown at another size than its frame, with a frame away from the origin, with a
// window origin of its own.
TEST(TextFidelity, MetafilePictureLandsInItsBox) {
  const int32_t selectBlack[] = {37, static_cast<int32_t>(0x80000004)};
  auto records = [&](std::vector<std::vector<int32_t>> draw) {
    draw.insert(draw.begin(), std::vector<int32_t>(std::begin(selectBlack), std::end(selectBlack)));
    return draw;
  };
  const std::array<int32_t, 4> bounds{0, 0, 199, 99}, frame{0, 0, 5291, 2645};
  const std::array<int32_t, 4> bounds2{50, 30, 249, 129}, frame2{1323, 794, 1323 + 5291, 794 + 2645};
  struct Case {
    const char* name;
    std::string emf;
    int goalW, goalH;  // twips
  } cases[] = {
      {"frame size", EmfHex(bounds, frame, records({{43, 0, 0, 200, 100}})), 3000, 1500},
      {"half size", EmfHex(bounds, frame, records({{43, 0, 0, 200, 100}})), 1500, 750},
      {"twice the size", EmfHex(bounds, frame, records({{43, 0, 0, 200, 100}})), 6000, 3000},
      {"frame away from the origin", EmfHex(bounds2, frame2, records({{43, 50, 30, 250, 130}})), 1500, 750},
      {"own window origin", EmfHex(bounds, frame, records({{10, 50, 30}, {43, 50, 30, 250, 130}})), 1500, 750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
        "\\margt1440\\margb1440\\pard\\f0\\fs24 Above\\par\\pard{\\pict\\emfblip\\picw5291\\pich2645"
        "\\picwgoal" +
        std::to_string(c.goalW) + "\\pichgoal" + std::to_string(c.goalH) + " " + c.emf + "}\\par Below\\par}";
    const fs::path pdf = ConvertText(rtf, "emf-box");
    double box[4], aboveTop, aboveBottom, belowTop, belowBottom;
    ASSERT_TRUE(BlackFillBox(pdf, box));
    ASSERT_TRUE(WordBox(pdf, "Above", aboveTop, aboveBottom));
    ASSERT_TRUE(WordBox(pdf, "Below", belowTop, belowBottom));
    const double w = c.goalW / 20.0, h = c.goalH / 20.0;
    EXPECT_NEAR(box[0], 72, 1.5) << "left margin";
    // The rectangle leaves out its far edges' pixel, as drawn at the picture's scale.
    EXPECT_NEAR(box[2] - box[0], w, 1 + w / 100);
    EXPECT_NEAR(box[3] - box[1], h, 1 + h / 100);
    EXPECT_GE(box[1], aboveBottom - 0.5) << "the picture does not reach into the line above";
    EXPECT_LE(box[3], belowTop + 0.5) << "nor into the line below";
    EXPECT_LT(box[1] - aboveBottom, 6) << "it follows the line above closely";
  }
}

// Expanded and condensed text keep their words whole: the spacing is between every
// two letters, not one gap after the word.
TEST(TextFidelity, CharacterSpacingStaysInsideTheWord) {
  const std::string fonts = "{\\f0 Arial;}";
  const TextCase cases[] = {
      {"expanded", Doc(fonts, "Plain {\\expndtw20 Spread} {\\expnd-2 Tight} end"), {"Plain Spread Tight end"}},
  };
  for (const TextCase& c : cases) ExpectText(c);
  const fs::path pdf = OutDir() / "expanded.pdf";
  const std::string content = Shell("qpdf --qdf --object-streams=disable " + Quote(pdf.string()) + " - 2>/dev/null");
  EXPECT_GE(Count(content, " Tc\n"), 2) << "character spacing set (and reset)";
}

// A section starts a new page unless it asks for no break; \pagebb breaks before its
// paragraph wherever in the paragraph it appears.
TEST(TextFidelity, SectionAndParagraphPageBreaks) {
  struct Case {
    const char* name;
    std::string body;
    int pages;
  } cases[] = {
      {"section", "One\\sect\\sectd Two", 2},
      {"section without break", "One\\sect\\sectd\\sbknone Two", 1},
      {"sections of both kinds", "One\\sect\\sectd\\sbknone Two\\sect\\sectd\\sbkpage Three\\sect\\sectd Four", 3},
      {"pagebb at the start", "One\\par\\pagebb Two", 2},
      {"pagebb after the text", "One\\par Two\\pagebb\\par\\pard Three", 2},
      {"pagebb stays until pard", "One\\par\\pagebb Two\\par Three", 3},
      {"pagebb on the first paragraph", "\\pagebb One\\par\\pard Two", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = ConvertText(Doc("{\\f0 Arial;}", c.body), c.name);
    EXPECT_EQ(PageCount(pdf), c.pages);
  }
}

}  // namespace

// The pages pdftotext reads: each page's size and its words' boxes (points from the top
// left).
struct PdfWord {
  double xMin, yMin, xMax, yMax;
  std::string text;
};
struct PdfPage {
  double width = 0, height = 0;
  std::vector<PdfWord> words;
};

std::vector<PdfPage> PdfPages(const fs::path& pdf) {
  const std::string html = Shell("pdftotext -bbox " + Quote(pdf.string()) + " - 2>/dev/null");
  static const std::regex re(
      "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
      "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
  std::vector<PdfPage> pages;
  for (std::sregex_iterator it(html.begin(), html.end(), re), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      pages.push_back(PdfPage{std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty()) {
      pages.back().words.push_back(PdfWord{std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6]), m[7]});
    }
  }
  return pages;
}

// "W x H" of every page as pdfinfo gives them (whole points).
std::vector<std::string> PageSizes(const fs::path& pdf) {
  const std::string info = Shell("pdfinfo -f 1 -l 1000 " + Quote(pdf.string()) + " 2>/dev/null");
  static const std::regex re("Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+) pts");
  std::vector<std::string> sizes;
  for (std::sregex_iterator it(info.begin(), info.end(), re), end; it != end; ++it)
    sizes.push_back((*it)[1].str() + " x " + (*it)[2].str());
  return sizes;
}

// Each section's pages have its own size, orientation and margins: its text is as wide
// as its own text area and its pages are cut at its own height. A section that changes
// the page starts a new page even when it asks for no break (a page has one size); one
// that keeps the page continues.
TEST(TextFidelity, SectionsKeepTheirOwnPage) {
  const std::string landscape = "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn720\\margrsxn720 ";
  std::string many;
  for (int i = 1; i <= 90; ++i) many += "Line" + std::to_string(i) + "\\par ";
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "word" + std::to_string(i) + " ";
  // A page: its size and its left and right margins (points).
  struct Page {
    std::string size;
    double left, right;
  };
  const Page letter{"612 x 792", 72, 72}, wide{"792 x 612", 36, 36}, wideDoc{"792 x 612", 72, 72},
      a4{"595 x 842", 72, 72}, indented{"612 x 792", 144, 72};
  struct Case {
    const char* name;
    std::string body;
    std::vector<Page> pages;
    bool fullLines = false;  // every page has a line as wide as its text area
    bool fullPages = false;  // every page but the last of each section is full
  } cases[] = {
      {"landscape section", "One" + landscape + "Two", {letter, wide}},
      {"landscape flag alone turns the document's page", "One\\sect\\sectd\\lndscpsxn Two", {letter, wideDoc}},
      {"back to the document's page", "One" + landscape + "Two\\sect\\sectd Three", {letter, wide, letter}},
      {"a new size without a break starts a page",
       "One\\sect\\sectd\\sbknone\\pgwsxn11906\\pghsxn16838 Two",
       {letter, a4}},
      {"the same page without a break continues", "One\\sect\\sectd\\sbknone\\pgwsxn12240\\pghsxn15840 Two", {letter}},
      {"the first section's own page", "\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240 One", {wideDoc}},
      {"margins of its own", "One\\sect\\sectd\\marglsxn2880 Two", {letter, indented}},
      {"long text wraps at each section's width",
       longText + landscape + longText + "\\sect\\sectd " + longText,
       {letter, wide, letter},
       true},
      {"pages cut at each section's height", many + landscape + many, {letter, letter, wide, wide, wide}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440"
        "\\margr1440\\margt1440\\margb1440\\pard\\plain\\f0\\fs24 " +
        c.body + "\\par}";
    const fs::path pdf = ConvertText(rtf, "sections");
    std::vector<std::string> sizes;
    for (const Page& p : c.pages) sizes.push_back(p.size);
    EXPECT_EQ(PageSizes(pdf), sizes);
    const std::vector<PdfPage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const PdfPage& page = pages[p];
      ASSERT_FALSE(page.words.empty());
      double minX = 1e9, maxX = 0, maxY = 0;
      for (const PdfWord& w : page.words) {
        minX = std::min(minX, w.xMin);
        maxX = std::max(maxX, w.xMax);
        maxY = std::max(maxY, w.yMax);
      }
      const double right = page.width - c.pages[p].right;
      EXPECT_NEAR(minX, c.pages[p].left, 2) << "the text starts at the page's own left margin";
      EXPECT_LE(maxX, right + 1) << "and ends before its right margin";
      EXPECT_LE(maxY, page.height - 72 + 1) << "and above its bottom margin";
      if (c.fullLines) {
        EXPECT_GT(maxX, right - 60) << "a full line reaches near the right margin";
      }
      const bool lastOfSection = p + 1 == pages.size() || pages[p + 1].width != page.width;
      if (c.fullPages && !lastOfSection) {
        EXPECT_GT(maxY, page.height - 72 - 30) << "a full page is cut near the bottom";
      }
    }
  }
}

// Headers and footers keep their distance from the page's edges on the pages of a
// section with margins of its own; the section's text starts at its own top margin.
TEST(TextFidelity, HeadersStayAtTheEdgesOfSectionPages) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440"
      "\\margb1440\\headery720\\footery720{\\header\\pard\\plain\\f0\\fs24 Head\\par}{\\footer\\pard\\plain\\f0\\fs24 "
      "Foot\\par}\\pard\\plain\\f0\\fs24 One\\sect\\sectd\\headery720\\footery720\\margtsxn2880\\margbsxn2880 "
      "Two\\par}";
  const std::vector<PdfPage> pages = PdfPages(ConvertText(rtf, "section-headers"));
  ASSERT_EQ(pages.size(), 2u);
  auto find = [](const PdfPage& page, const std::string& text) {
    for (const PdfWord& w : page.words)
      if (w.text == text) return w;
    ADD_FAILURE() << text << " missing";
    return PdfWord{0, 0, 0, 0, text};
  };
  EXPECT_NEAR(find(pages[1], "Head").yMin, find(pages[0], "Head").yMin, 2);
  EXPECT_NEAR(find(pages[1], "Foot").yMax, find(pages[0], "Foot").yMax, 2);
  EXPECT_NEAR(find(pages[1], "Two").yMin, 144, 3) << "two inches down";
}
