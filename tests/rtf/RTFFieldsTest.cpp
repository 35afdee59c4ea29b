// Field instructions: argument scanning, and the fields that become events of their own.
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePages.h"
#include "suite/rtf/QKRTF.h"

namespace {

// Each case gives an instruction, whether switch prefixes are skipped, the expected value, and its
// start and length. The start counts from 1 and the length includes any surrounding quotes. In the
// first case the opening quote is the 11th character, and the length of 8 is "target" plus its two
// quotes.
TEST(FieldArguments, Scanner) {
  struct Case {
    const char16_t* instr;
    bool ignorePrefixes;
    const char16_t* value;
    int start, len;
  } cases[] = {
      {u"HYPERLINK \"target\" \\o \"tip\"", true, u"target", 11, 8},
      {u"HYPERLINK \\l \"mark\"", true, u"mark", 14, 6},
      {u"HYPERLINK \\l \"mark\"", false, u"", 0, 0},
      {u"HYPERLINK \"a b\\\" c\" x", false, u"a b\\\" c", 11, 9},
      {u"INCLUDEPICTURE c:\\\\pic.png \\* MERGEFORMAT", false, u"c:\\\\pic.png", 16, 11},
      {u"SEQ Figure \\* ROMAN", true, u"Figure", 5, 6},
      {u"PAGE", true, u"", 0, 0},
      {u"X", true, u"", 0, 0},
      {u"HYPERLINK \"unclosed", true, u"unclose", 11, 9},
  };
  for (const auto& c : cases) {
    // Both outputs start at -1, which shows the scanner writes them even when it finds nothing;
    // the PAGE and X cases expect 0 and 0.
    int start = -1, len = -1;
    // With ignorePrefixes false, a switch such as \l before the quoted text stops the scan, so
    // that case yields an empty value.
    std::u16string v = TQKRTFReader::GetFieldCommandValueEx(c.instr, start, c.ignorePrefixes, len);
    EXPECT_EQ(v, c.value) << plat::Utf16ToUtf8(c.instr);
    EXPECT_EQ(start, c.start) << plat::Utf16ToUtf8(c.instr);
    EXPECT_EQ(len, c.len) << plat::Utf16ToUtf8(c.instr);
  }
}

struct FieldCase {
  const char* instr;
  const char* expected;
};

// Puts the instruction in a field between the texts "a" and "b", with the result text "r". Returns
// the events in order, then " => " and the name of the reader's result code.
std::string RunField(const char* instr) {
  TQKRTFReader reader;
  std::string out;
  auto add = [&](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
  reader.OnNewText = [&](TQKRTFReader&, std::string_view t, TQKRTFPosition) { add("T(" + std::string(t) + ")"); };
  reader.OnNewSeq = [&](TQKRTFReader&, TQKRTFPosition, const std::u16string& name, TQKRTFSeqType type, bool reset,
                        int32_t from) {
    add("Seq(" + plat::Utf16ToUtf8(name) + "," + std::to_string(type) + "," + (reset ? std::to_string(from) : "-") +
        ")");
  };
  reader.OnNewPageNumber = [&](TQKRTFReader&, TQKRTFPosition, TQKRTFPageNumberType t) {
    add("Page(" + std::to_string(t) + ")");
  };
  reader.OnNewPageCount = [&](TQKRTFReader&, TQKRTFPosition, TQKRTFPageNumberType t) {
    add("Count(" + std::to_string(t) + ")");
  };
  // The doubled backslashes in the cases become "\\*" in the RTF. An RTF reader turns that back
  // into a single backslash followed by "*" inside the instruction.
  std::string rtf = std::string("{\\rtf1 a{\\field{\\*\\fldinst ") + instr + "}{\\fldrslt r}}b}";
  TQKRTFErrorCode ec = reader.ReadFromBuffer(rtf);
  return out + " => " + QKRTFErrorCodeName(ec);
}

// The numbers printed after the name are the enum values turned into text by std::to_string.
// "ROMAN" and "roman" map to different values, while " page " still matches with its spaces and
// lower case. DOCPROPERTY Pages is reported as a page count. A field with its own event leaves out
// its result "r", but DOCPROPERTY Words and DATE pass it on as text.
TEST(FieldInstructions, Events) {
  const FieldCase cases[] = {
      {"SEQ Figure \\\\* ROMAN \\\\r 3", "T(a) Seq(Figure,4,3) T(b) => rtf_ec_OK"},
      {"SEQ Table", "T(a) Seq(Table,0,-) T(b) => rtf_ec_OK"},
      {"SEQ T \\\\*alphabetic", "T(a) Seq(T,1,-) T(b) => rtf_ec_OK"},
      {"PAGE \\\\* ROMAN", "T(a) Page(6) T(b) => rtf_ec_OK"},
      {"PAGE \\\\* roman", "T(a) Page(5) T(b) => rtf_ec_OK"},
      {"PAGE \\\\*Arabic", "T(a) Page(1) T(b) => rtf_ec_OK"},
      {" page ", "T(a) Page(0) T(b) => rtf_ec_OK"},
      {"NUMPAGES \\\\* ArabicDash", "T(a) Count(2) T(b) => rtf_ec_OK"},
      {"DOCPROPERTY Pages", "T(a) Count(1) T(b) => rtf_ec_OK"},
      {"DOCPROPERTY Words", "T(a) T(r) T(b) => rtf_ec_OK"},
      {"DATE", "T(a) T(r) T(b) => rtf_ec_OK"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunField(c.instr), c.expected) << c.instr;
}

// No page-number handler is assigned, so the PAGE field raises no event and its result "7" arrives
// as ordinary text instead.
TEST(FieldInstructions, UnassignedEventReadsResult) {
  TQKRTFReader reader;
  std::string text;
  reader.OnNewText = [&](TQKRTFReader&, std::string_view t, TQKRTFPosition) { text += t; };
  ASSERT_EQ(reader.ReadFromBuffer(R"({\rtf1{\field{\*\fldinst PAGE}{\fldrslt 7}}})"), rtf_ec_OK);
  EXPECT_EQ(text, "7");
}

}  // namespace
