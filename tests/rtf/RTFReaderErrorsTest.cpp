// Result codes of the reader, and what was delivered before the failure: in strict reads
// for small damage, in every read for the rest. By default small damage is skipped with a
// warning.
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/rtf/RTFRecorder.h"

namespace {

using rtftest::Options;
using rtftest::Recorder;

// One snippet read in strict mode; `expected` is the exact Recorder::Run output, so a case that
// fails before any event was delivered starts with a space before "=>".
struct ErrorCase {
  const char* name;
  std::string rtf;
  const char* expected;
  // Set for the picture cases so that Options assigns OnNewPicture and the reader decodes the
  // picture data (where the bad bytes are) instead of skipping the group.
  bool pictures = false;
};

// On a failure no pending run is delivered and no End event appears: "{\rtf1 a\par b" gives only
// "a", closed by \par, and "ab}" gives nothing. Object data is decoded only when OnNewObject is
// assigned, so "0q" passes unnoticed in ObjectDataNotHexWithoutHandler. Exactly
// kQKRTFMaxGroupDepth nested groups still read; one brace more fails.
const ErrorCase kCases[] = {
    {"UnmatchedBraceDeliversNoPendingRun", R"({\rtf1 abc)", " => rtf_ec_UnmatchedBrace"},
    {"UnmatchedBraceKeepsDelivered", R"({\rtf1 a\par b)", "T(P,a) => rtf_ec_UnmatchedBrace"},
    {"StackUnderflow", "}", " => rtf_ec_StackUnderflow"},
    {"StackUnderflowAfterText", "ab}", " => rtf_ec_StackUnderflow"},
    {"InvalidHex", R"({\rtf1 a\'4g})", " => rtf_ec_InvalidHex"},
    {"InvalidHexFirstDigit", R"({\rtf1 \'x0})", " => rtf_ec_InvalidHex"},
    {"EndOfFileAfterBackslash", R"({\rtf1 a\)", " => rtf_ec_EndOfFile"},
    {"PictureHexStartsWithGarbage", R"({\rtf1{\pict zz}})", " => rtf_ec_InvalidPicture", true},
    {"PictureInsidePicture", R"({\rtf1{\pict{\pict 01}}})", " => rtf_ec_InvalidPicture", true},
    {"ObjectDataNotHexWithoutHandler", R"({\rtf1{\object{\*\objdata 0q}}})", "End => rtf_ec_OK"},
    {"GroupDepthIsBounded", std::string(kQKRTFMaxGroupDepth + 1, '{'), " => rtf_ec_StackOverflow"},
    {"GroupDepthAtLimitIsFine", std::string(kQKRTFMaxGroupDepth, '{') + "x" + std::string(kQKRTFMaxGroupDepth, '}'),
     "T(P,x) End => rtf_ec_OK"},
};

class ReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReaderErrors, Code) {
  const ErrorCase& c = GetParam();
  Options o;
  o.pictures = c.pictures;
  // Strict turns small damage such as a bad hex escape into a failure; the damage table below
  // reads the same kind of escape without Strict and gets only a warning.
  o.strict = true;
  Recorder r(o);
  EXPECT_EQ(r.Run(c.rtf), c.expected);
}

// Test names come from ErrorCase::name, so each must be unique and a valid googletest identifier.
INSTANTIATE_TEST_SUITE_P(Snippets, ReaderErrors, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With OnNewObject assigned, the "0q" object data is decoded and fails with the same code as bad
// picture data, unlike the case without a handler in kCases.
TEST(ReaderErrorsMore, ObjectDataNotHexWithHandler) {
  Options o;
  o.objects = true;
  o.strict = true;
  Recorder r(o);
  EXPECT_EQ(r.Run(R"({\rtf1{\object{\*\objdata 0q}}})"), " => rtf_ec_InvalidPicture");
}

// A throw from OnNewText ends the read with rtf_ec_Aborted, not rtf_ec_Exception.
TEST(ReaderErrorsMore, HandlerExceptionAborts) {
  TQKRTFReader reader;
  int calls = 0;
  reader.OnNewText = [&](TQKRTFReader&, std::string_view, TQKRTFPosition) {
    ++calls;
    throw std::runtime_error("receiver failed");
  };
  EXPECT_EQ(reader.ReadFromBuffer(R"({\rtf1 a\par b\par})"), rtf_ec_Aborted);
  // "a\par b\par" holds two runs, so a single call shows the read stopped at the first throw.
  EXPECT_EQ(calls, 1);
}

TEST(ReaderErrorsMore, OtherHandlerExceptionIsCaught) {
  TQKRTFReader reader;
  reader.OnEndParsing = [](TQKRTFReader&) { throw std::runtime_error("x"); };
  // A throw from another handler gives rtf_ec_Exception and keeps the exception's message.
  EXPECT_EQ(reader.ReadFromBuffer(R"({\rtf1 a})"), rtf_ec_Exception);
  EXPECT_EQ(reader.ExceptionText(), "x");
  // Reading again without the throwing handler succeeds and empties ExceptionText, so the text
  // describes only the last read.
  reader.OnEndParsing = nullptr;
  EXPECT_EQ(reader.ReadFromBuffer(R"({\rtf1 a})"), rtf_ec_OK);
  EXPECT_EQ(reader.ExceptionText(), "");
}

TEST(ReaderErrorsMore, MissingFile) {
  TQKRTFReader reader;
  EXPECT_EQ(reader.ReadFromFile("/nonexistent/file.rtf"), rtf_ec_FileOpenError);
  // A path that exists but is a directory fails the same way as one that does not exist.
  EXPECT_EQ(reader.ReadFromFile("/tmp"), rtf_ec_FileOpenError);
}

TEST(ReaderErrorsMore, HugeBinCountAllocatesOnlyWhatComes) {
  Options o;
  o.pictures = true;
  o.strict = true;
  Recorder r(o);
  // The huge \bin count takes "ab}}" as binary bytes, so the file ends inside open groups.
  EXPECT_EQ(r.Run(R"({\rtf1{\pict\bin2147483647 ab}})"), " => rtf_ec_UnmatchedBrace");
  // A count too large for the reader is not applied: "01" is then read as hex, giving the byte
  // 0x01.
  EXPECT_EQ(r.Run(R"({\rtf1{\pict\bin99999999999 01}})"), "Pict(P,0,\\x01) End => rtf_ec_OK");
}

// What a user is told: a short sentence with the offset of the byte the reader stopped
// at (from 0), never the code's identifier.
TEST(ReaderErrorsMore, ErrorTextsGiveTheByteOffset) {
  struct Case {
    std::string rtf;
    uint64_t offset;
    std::string text;
  };
  // Offsets count from 0. In "{\rtf1 a\'4g}" the 'g' is at 11: '{' 0, "\rtf1" 1-5, space 6, 'a' 7,
  // '\' 8, quote 9, '4' 10. A file that ends early reports its last byte: "{\rtf1 abc" is 10
  // bytes, so 9. When EndedInsidePicture is set, the unmatched-brace code reads as truncated
  // picture data, as in the \bin case, whose final brace is at 30.
  const Case cases[] = {
      {R"({\rtf1 abc)", 9, "unbalanced braces (the file ends inside a group) at byte 9"},
      {"ab}", 2, "unbalanced braces (a closing brace too many) at byte 2"},
      {R"({\rtf1 a\'4g})", 11, "invalid hexadecimal digit at byte 11"},
      {R"({\rtf1{\pict zz}})", 13, "invalid picture data at byte 13"},
      {R"({\rtf1{\pict\bin2147483647 ab}})", 30, "picture data truncated at byte 30"},
      {R"({\rtf1{\pict 0102)", 16, "picture data truncated at byte 16"},
      {R"({\rtf1 a\)", 8, "the file ends inside a control word at byte 8"},
      {std::string(kQKRTFMaxGroupDepth + 1, '{'), kQKRTFMaxGroupDepth,
       "groups nested too deeply at byte " + std::to_string(kQKRTFMaxGroupDepth)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf.substr(0, 40));
    TQKRTFReader reader;
    reader.Strict = true;
    // A picture handler has to be assigned for the picture cases to reach picture parsing at all;
    // each picture is refused.
    reader.OnNewPicture = [](TQKRTFReader&, TQKRTFPicture*, TQKRTFPosition, const std::u16string&, bool& inserted) {
      inserted = false;
    };
    const TQKRTFErrorCode ec = reader.ReadFromBuffer(c.rtf);
    // ASSERT leaves the whole test, so the first case that reads without error hides the cases
    // after it.
    ASSERT_NE(ec, rtf_ec_OK);
    EXPECT_EQ(reader.ErrorOffset(), c.offset);
    EXPECT_EQ(QKRTFErrorText(ec, reader.ErrorOffset(), reader.InputSize(), reader.EndedInsidePicture()), c.text);
  }
  // A file that cannot be opened keeps the system's reason.
  TQKRTFReader reader;
  EXPECT_EQ(reader.ReadFromFile("/nonexistent/file.rtf"), rtf_ec_FileOpenError);
  // OpenErrorNumber holds the errno value of the failed open: ENOENT for a path that does not
  // exist.
  EXPECT_EQ(reader.OpenErrorNumber(), ENOENT);
}

// A byte order mark and white space before the first group are not text.
TEST(ReaderErrorsMore, LeadingByteOrderMarkAndBlanksAreSkipped) {
  Recorder r;
  EXPECT_EQ(r.Run("\xEF\xBB\xBF \r\n\t{\\rtf1 abc}"), r.Run(R"({\rtf1 abc})"));
  // The final run comes after End: it is still pending when parsing ends and is delivered
  // afterwards.
  EXPECT_EQ(r.Run(R"({\rtf1 abc})"), "End T(P,abc) => rtf_ec_OK");
}

TEST(ReaderErrorsMore, ReaderIsReusable) {
  Options o;
  o.strict = true;
  Recorder r(o);
  // The failed read leaves nothing behind that changes the next read by the same Recorder and
  // reader.
  EXPECT_EQ(r.Run(R"({\rtf1 abc)"), " => rtf_ec_UnmatchedBrace");
  EXPECT_EQ(r.Run(R"({\rtf1 abc})"), "End T(P,abc) => rtf_ec_OK");
}

// Small damage is skipped, the rest of the document read, and each kind of damage named
// once with its first offset and how often it was met.
struct DamageCase {
  const char* name;
  std::string rtf;
  const char* expected;
  // The exact WarningTexts list, in order; a kind met once carries no "(n times)" count.
  std::vector<std::string> warnings;
  bool pictures = false;
};

// "\'4g" leaves "g" and "\'zz" leaves "zz" as text, giving "agbzzc"; offset 11 is the first
// escape's 'g', and the second escape only raises the count. The depth warning points at 8 + depth
// - 1: "{\rtf1 a" fills bytes 0-7 and the outer group is level 1, so the last added brace is one
// level past the limit, and everything inside it, "{x}" included, is dropped. A truncated file
// gets one supplied brace per open group, reported at its last byte, 18.
const DamageCase kDamage[] = {
    {"InvalidHexKeepsTheText",
     R"({\rtf1 a\'4gb\'zzc})",
     "End T(P,agbzzc) => rtf_ec_OK",
     {"invalid hexadecimal escape skipped at byte 11 (2 times)"}},
    {"StrayCharacterInPicture",
     R"({\rtf1{\pict 01zz02}x})",
     "Pict(P,0,\\x01\\x02) End T(C,x) => rtf_ec_OK",
     {"invalid character in picture data skipped at byte 15 (2 times)"},
     true},
    {"TooDeepGroupsAreSkippedWhole",
     std::string(R"({\rtf1 a)") + std::string(kQKRTFMaxGroupDepth, '{') + "lost\\}{x}" +
         std::string(kQKRTFMaxGroupDepth, '}') + "b}",
     "T(P,a) End T(C,b) => rtf_ec_OK",
     {"groups nested too deeply skipped at byte " + std::to_string(8 + kQKRTFMaxGroupDepth - 1)}},
    {"TruncatedFileKeepsItsText",
     R"({\rtf1 a\par b{\i c)",
     "T(P,a) T(P,b) T(C,c) End => rtf_ec_OK",
     {"missing closing brace supplied at the end of the file at byte 18 (2 times)"}},
    {"TruncatedPictureIsCompleted",
     R"({\rtf1 x{\pict 0102)",
     "T(P,x) Pict(C,0,\\x01\\x02) End => rtf_ec_OK",
     {"missing closing brace supplied at the end of the file at byte 18 (2 times)"},
     true},
};

class ReaderDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ReaderDamage, IsSkippedWithOneWarningPerKind) {
  const DamageCase& c = GetParam();
  Options o;
  o.pictures = c.pictures;
  // Options leaves strict off, the default, in which small damage is skipped.
  Recorder r(o);
  EXPECT_EQ(r.Run(c.rtf), c.expected);
  EXPECT_EQ(r.Reader.WarningTexts(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(Snippets, ReaderDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
