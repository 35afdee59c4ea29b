// Snippets of RTF and the events the reader raises for them, in order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/rtf/RTFRecorder.h"

namespace {

using rtftest::Options;
using rtftest::Recorder;

// One snippet and the Recorder options it needs; the default Options record only Unicode runs and
// table events beyond plain text.
struct EventCase {
  const char* name;
  const char* rtf;
  const char* expected;
  Options options = {};
};

// Lets a case set a field inside its initializer: a lambda with no captures converts to this
// function pointer, and the other fields keep their defaults.
Options With(void (*f)(Options&)) {
  Options o;
  f(o);
  return o;
}

const EventCase kCases[] = {
    {"RunsAndParagraphs", R"({\rtf1 {\fonttbl{\f0 Arial;}}\pard A\b B\b0\par C\par})",
     "T(P,A) T(C,B) T(P,C) End => rtf_ec_OK"},
    {"EmptyInput", "", " => rtf_ec_OK"},
    {"NoGroupIsBodyText", "abc", "T(P,abc) => rtf_ec_OK"},
    {"BytesAfterFinalBraceAreNotRead", R"({\rtf1 a}xyz\par)", "End T(P,a) => rtf_ec_OK"},
    {"HexByteInCharset0", R"({\rtf1 \'e9})", "End T(P,\\xe9) => rtf_ec_OK"},
    {"EmptyParagraphAfterBreak", R"({\rtf1 A\par\par})", "T(P,A) T(P,) End => rtf_ec_OK"},
    {"LineBreak", R"({\rtf1 a\line b})", "T(P,a) End T(L,b) => rtf_ec_OK"},
    {"ControlSymbolsAsText", R"({\rtf1 a\{\}\\\~b})", "End T(P,a{}\\x5c\\xa0b) => rtf_ec_OK"},
    {"SpecialCharacterAsUnicode", R"({\rtf1 a\emdash})", "T(P,a) End U(C,\\xe2\\x80\\x94) => rtf_ec_OK"},
    {"SpecialCharacterFallback", R"({\rtf1 a\emdash\zwj})", "End T(P,a\\x97) => rtf_ec_OK",
     With([](Options& o) { o.unicode = false; })},
    // \uc: fallback bytes after \u are dropped; braces reset the count.
    {"UnicodeDropsOneFallback", R"({\rtf1\uc1\u8364?})", "End U(P,\\xe2\\x82\\xac) => rtf_ec_OK"},
    {"UnicodeDropsTwoHexFallbacks", R"({\rtf1\uc2\u8364\'80\'81 x})", "U(P,\\xe2\\x82\\xac) End T(C, x) => rtf_ec_OK"},
    {"UnicodeBraceResetsSkip", R"({\rtf1\uc1\u8364{?}})", "U(P,\\xe2\\x82\\xac) T(C,?) End => rtf_ec_OK"},
    {"UnicodeZeroSkip", R"({\rtf1\uc0\u8364?})", "U(P,\\xe2\\x82\\xac) End T(C,?) => rtf_ec_OK"},
    {"NegativeUnicodeIsLow16Bits", R"({\rtf1\u-3913?})", "End U(P,\\xef\\x82\\xb7) => rtf_ec_OK"},
    {"UnicodeWithoutHandlerReadsFallback", R"({\rtf1\u8364?})", "End T(P,?) => rtf_ec_OK",
     With([](Options& o) { o.unicode = false; })},
    {"UnicodeSkipCountsControlCharacters", R"({\rtf1\uc1\u8364\tab x})",
     "U(P,\\xe2\\x82\\xac) End T(C,x) => rtf_ec_OK"},
    // destinations skipped and kept
    {"StarredUnknownGroupSkipped", R"({\rtf1{\*\unknownword x}y})", "End T(P,y) => rtf_ec_OK"},
    {"UnknownGroupKept", R"({\rtf1{\unknownword x}})", "T(P,x) End => rtf_ec_OK"},
    {"SkippedDestinations", R"({\rtf1{\info{\comment c}}{\*\pntext 1.}{\listtext 2.}x})", "End T(P,x) => rtf_ec_OK"},
    {"UprReadsOnlyUd", R"({\rtf1{\upr{abc}{\*\ud{def}}}})", "T(P,def) End => rtf_ec_OK"},
    {"BinDataInBody", R"({\rtf1 a\bin4 {}\xb})", "End T(P,a{}\\x5cxb) => rtf_ec_OK"},
    {"BinDataInPicture", R"({\rtf1{\pict\bin4 {}\x}})", "Pict(P,0,{}\\x5cx) End => rtf_ec_OK",
     With([](Options& o) { o.pictures = true; })},
    {"BinZeroTakesNothing", R"({\rtf1{\pict\bin0 0102}})", "Pict(P,0,\\x01\\x02) End => rtf_ec_OK",
     With([](Options& o) { o.pictures = true; })},
    {"PictureHexAcrossBlanksAndGroups", "{\\rtf1{\\pict\\wmetafile8\\picw10  {\\*\\blipuid ab}01\r\n0 2 }x}",
     "Pict(P,5,\\x01\\x02) End T(C,x) => rtf_ec_OK", With([](Options& o) { o.pictures = true; })},
    {"PictureWithoutHandlerIsSkipped", R"({\rtf1{\pict 0102}x})", "End T(P,x) => rtf_ec_OK"},
    {"DibReservesFileHeader", R"({\rtf1{\pict\dibitmap0 ff}})",
     "Pict(P,6,BM\\x0f\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\xff) End => rtf_ec_OK",
     With([](Options& o) { o.pictures = true; })},
    {"ShapePictureTakenSkipsAlternative", R"({\rtf1{\*\shppict{\pict 01}}{\nonshppict{\pict 02}}})",
     "Pict(P,0,\\x01) End => rtf_ec_OK", With([](Options& o) { o.pictures = true; })},
    {"ObjectDelivered", R"({\rtf1{\object\objemb{\*\objdata 0102}{\result r}}})", "Obj(P,\\x01\\x02) End => rtf_ec_OK",
     With([](Options& o) { o.objects = true; })},
    {"ObjectWithoutHandlerReadsResult", R"({\rtf1{\object{\*\objdata 0102}{\result r}}})", "T(P,r) End => rtf_ec_OK"},
    {"BookmarkFlushesBefore", R"({\rtf1 a{\*\bkmkstart m\'e91}b})",
     "T(P,a) Bmk(m\xc3\xa9"
     "1) End T(C,b) => rtf_ec_OK"},
    {"PageBreak", R"({\rtf1 a\page b})", "T(P,a) Page End T(C,b) => rtf_ec_OK"},
    // notes
    {"Footnote", R"({\rtf1 a{\footnote b}c})", "T(P,a) NoteStart(C) T(P,b) NoteEnd(C) End T(C,c) => rtf_ec_OK",
     With([](Options& o) { o.notes = true; })},
    {"FootnoteInNoteSkipped", R"({\rtf1{\footnote a{\footnote b}}})", "NoteStart(P) T(P,a) NoteEnd(C) End => rtf_ec_OK",
     With([](Options& o) { o.notes = true; })},
    {"FootnoteWithoutHandlerSkipped", R"({\rtf1 a{\footnote b}c})", "End T(P,ac) => rtf_ec_OK"},
    {"NoteCharacter", R"({\rtf1 a\chftn b})", "T(P,a) NoteChar(C) End T(C,b) => rtf_ec_OK",
     With([](Options& o) { o.notes = true; })},
    // headers and footers
    {"HeaderOnceAndHeaderrCountsAsHeader", R"({\rtf1{\header a}{\header b}{\headerr c}{\footer d}})",
     "HF+1 T(P,a) HF-1 HF+2 T(C,d) HF-2 End => rtf_ec_OK", With([](Options& o) { o.headers = true; })},
    {"HeaderWithoutHandlerSkipped", R"({\rtf1{\header a}b})", "End T(P,b) => rtf_ec_OK"},
    {"FootnoteInHeaderSkipped", R"({\rtf1{\header a{\footnote b}}})", "HF+1 T(P,a) HF-1 End => rtf_ec_OK",
     With([](Options& o) {
       // Both handlers are assigned, so the footnote in the header is dropped because of where it
       // is, not for lack of an OnNote handler.
       o.headers = true;
       o.notes = true;
     })},
    // tables
    {"TableCellsAndRow", R"({\rtf1\pard\intbl A\cell B\cell\row\pard C\par})",
     "TableStart T(P,A) CellEnd T(P,B) CellEnd RowEnd TableEnd T(P,C) End => rtf_ec_OK"},
    {"EmptyCellAndDiscardedRowText", R"({\rtf1\pard\intbl\cell x\row})",
     "TableStart T(P,) CellEnd RowEnd End TableForcedEnd => rtf_ec_OK"},
    {"NestedTable", R"({\rtf1\pard\intbl a\cell\itap2 b\nestcell{\nestrow}\itap1\cell\row\pard c})",
     "TableStart T(P,a) CellEnd TableStart T(P,b) CellEnd RowEnd TableEnd T(P,) CellEnd RowEnd TableEnd End "
     "T(P,c) => rtf_ec_OK"},
    {"MarkersAroundBreaksAndTables", R"({\rtf1 a\par\intbl b\cell})",
     "M T(P,a) M M TableStart T(P,b) M CellEnd M End M M TableForcedEnd => rtf_ec_OK",
     With([](Options& o) { o.markers = true; })},
    // hidden text
    {"HiddenTextSkipped", R"({\rtf1 a{\v b}c})", "T(P,a) End T(C,c) => rtf_ec_OK",
     With([](Options& o) { o.skipHidden = true; })},
    {"HiddenTextKept", R"({\rtf1 a{\v b}c})", "T(P,a) T(C,b) End T(C,c) => rtf_ec_OK"},
    {"StyleSheetEvent", R"({\rtf1{\stylesheet{\s0 Normal;}}x})", "StyleSheet End T(P,x) => rtf_ec_OK",
     With([](Options& o) { o.styles = true; })},
    // charsets 254 and 77 are translated to Windows-1252 once, by the reader
    {"Charset77Translated", R"({\rtf1{\fonttbl{\f0\fcharset77 Mac;}}\f0 \'8e\'d5})",
     "End T(P,\\xe9\\x92) => rtf_ec_OK"},
    {"Charset254Translated", R"({\rtf1{\fonttbl{\f0\fcharset254 PC;}}\f0 \'82\'c4})", "End T(P,\\xe9-) => rtf_ec_OK"},
    // the micro sign and the cedilla exist in Windows-1252: they are kept, not made "?"
    {"CharsetLatinKept", R"({\rtf1{\fonttbl{\f0\fcharset254 PC;}{\f1\fcharset77 Mac;}}\f0 \'e6\'fe{\f1 \'fc}})",
     "T(P,\\xb5?) T(C,\\xb8) End => rtf_ec_OK"},
};

class ReaderEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ReaderEvents, Sequence) {
  const EventCase& c = GetParam();
  Recorder r(c.options);
  // The raw snippet is printed with a failed expectation, beside the two event strings.
  EXPECT_EQ(r.Run(c.rtf), c.expected) << c.rtf;
}

INSTANTIATE_TEST_SUITE_P(Snippets, ReaderEvents, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderEventsMore, ForcedTableEndLeavesLevelZero) {
  Recorder r;
  // \itap3 opens three nesting levels at once; the file ends inside a cell, so each level is
  // closed by force after End and the nesting level returns to 0.
  EXPECT_EQ(r.Run(R"({\rtf1\pard\itap3 x\cell})"),
            "TableStart TableStart TableStart T(P,x) CellEnd End TableForcedEnd TableForcedEnd TableForcedEnd => "
            "rtf_ec_OK");
  EXPECT_EQ(r.Reader.NestingLevel(), 0);
}

TEST(ReaderEventsMore, TabAsSeparateRun) {
  Recorder r;
  // With TabAsSeparateChar both \tab and a literal tab byte become a run of their own holding
  // 0x09, splitting "a", "b" and "c".
  r.Reader.TabAsSeparateChar = true;
  EXPECT_EQ(r.Run("{\\rtf1 a\\tab b\tc}"), "T(P,a) T(C,\\x09) T(C,b) T(C,\\x09) End T(C,c) => rtf_ec_OK");
}

TEST(ReaderEventsMore, TranslateKeywordReplacesWord) {
  Recorder r;
  // The handler is offered each keyword; for \mine it supplies "[m]" and clears doDefault, so the
  // text joins the run as "a[m]b", while \b still starts a new run.
  r.Reader.OnTranslateKeyword = [](TQKRTFReader&, std::string_view word, int32_t, bool, std::string& text,
                                   bool& doDefault) {
    if (word == "mine") {
      text = "[m]";
      doDefault = false;
    }
  };
  EXPECT_EQ(r.Run(R"({\rtf1 a\mine b\b c})"), "T(P,a[m]b) End T(C,c) => rtf_ec_OK");
}

TEST(ReaderEventsMore, HyperlinkInstructionIsVisibleWhileResultIsDelivered) {
  TQKRTFReader reader;
  std::u16string codeAtLink;
  reader.OnNewText = [&](TQKRTFReader& s, std::string_view t, TQKRTFPosition) {
    // FieldCode is read while the result text is delivered, so the instruction must still be held
    // by the state at that moment.
    if (t == "link") codeAtLink = s.RTFState().FieldCode();
  };
  ASSERT_EQ(reader.ReadFromBuffer(R"({\rtf1{\field{\*\fldinst{ HYPERLINK "http://x/" }}{\fldrslt link}} after})"),
            rtf_ec_OK);
  EXPECT_EQ(codeAtLink, u" HYPERLINK \"http://x/\" ");
}

TEST(ReaderEventsMore, ProgressIsReportedForLargeInput) {
  // Grown past 5 MiB so the reader has room to report running progress between the start and end
  // stages.
  std::string rtf = "{\\rtf1 ";
  while (rtf.size() < 5 * 1024 * 1024) rtf += "some text\\par ";
  rtf += "}";
  TQKRTFReader reader;
  std::vector<int> stages;
  int last = -1;
  reader.OnProgress = [&](TQKRTFReader&, TQKRTFProgressStage s, uint8_t pct) {
    stages.push_back(s);
    if (s == qkprtfprRunning) {
      // Running percentages must rise strictly; `last` starts at -1 so a first report of 0 passes.
      EXPECT_GT(pct, last);
      last = pct;
    }
  };
  ASSERT_EQ(reader.ReadFromBuffer(rtf), rtf_ec_OK);
  // At least a start, one running report and an end.
  ASSERT_GE(stages.size(), 3u);
  EXPECT_EQ(stages.front(), qkprtfprStarting);
  EXPECT_EQ(stages.back(), qkprtfprEnding);
}

TEST(ReaderEventsMore, StreamAndBufferGiveTheSameEvents) {
  std::string rtf = "{\\rtf1 ";
  // 2000 copies of a line with a hex escape, a bold group, a Unicode character with fallback and a
  // paragraph end, so any difference in how stream and buffer reads cut the input would show.
  for (int i = 0; i < 2000; ++i) rtf += "w\\'e9rd {\\b bold} \\u8364? \\par ";
  rtf += "}";
  Recorder a, b;
  a.Run(rtf);
  std::istringstream in(rtf);
  b.Reader.ReadFromStream(in);
  EXPECT_EQ(a.Events, b.Events);
  // Guards against two empty lists comparing equal: each copy yields several events.
  EXPECT_GT(a.Events.size(), 4000u);
}

}  // namespace

// Control words are read straight from the input window when they lie within it; those
// that cross its edge, at every split point, give the same events.
TEST(ReaderEventsMore, ControlWordsAcrossTheWindowEdgeReadAsWithin) {
  // The words mix numeric parameters, negative and overflowing values, a long unknown destination
  // word, a minus with no digits and a word ended by a newline, so each kind of word ending meets
  // the window edge somewhere.
  const std::string words =
      " A\\fs48 B\\b1 C\\b0\\i D\\u-3913?\\u8364 ?E\\ql\\fi-360\\li2147483648 F\\par "
      "{\\*\\averyveryverylongunknowncontrolwordname1 x}\\fs-x G\\tab\\b\n"
      "H\\b0}";
  std::vector<std::vector<std::string>> seen;
  // Each step moves the words one byte later in the input, changing where the window edge cuts
  // them.
  for (size_t shift = 0; shift < 120; ++shift) {
    SCOPED_TRACE(shift);
    // Newlines between tokens are not read as text: they only move the words along.
    const std::string rtf =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}" + std::string(TQKRTFReader::kWindowSize - 40 + shift, '\n') + words;
    Recorder a, b;
    a.Run(rtf);
    std::istringstream in(rtf);
    b.Reader.ReadFromStream(in);
    // Stream and buffer reads must agree at every shift.
    EXPECT_EQ(b.Events, a.Events);
    seen.push_back(a.Events);
  }
  // The padding newlines add no events, so every shift must give the events of the first.
  for (const auto& events : seen) EXPECT_EQ(events, seen.front());
  std::string all;
  for (const std::string& e : seen.front()) all += e + " ";
  // The words took effect: the negative Unicode character and the text after the long word.
  EXPECT_NE(all.find("\\xef\\x82\\xb7"), std::string::npos) << all;
  // "H" follows "\b" and a newline, so finding it shows that word ended at the newline and reading
  // went on.
  EXPECT_NE(all.find("H"), std::string::npos) << all;
}
