// Result codes of the reader, and what was delivered before the failure.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/rtf/RTFRecorder.h"

namespace {

using rtftest::Options;
using rtftest::Recorder;

struct ErrorCase {
  const char* name;
  std::string rtf;
  const char* expected;
  bool pictures = false;
};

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
  Recorder r(o);
  EXPECT_EQ(r.Run(c.rtf), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Snippets, ReaderErrors, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderErrorsMore, ObjectDataNotHexWithHandler) {
  Options o;
  o.objects = true;
  Recorder r(o);
  EXPECT_EQ(r.Run(R"({\rtf1{\object{\*\objdata 0q}}})"), " => rtf_ec_InvalidPicture");
}

TEST(ReaderErrorsMore, HandlerExceptionAborts) {
  TQKRTFReader reader;
  int calls = 0;
  reader.OnNewText = [&](TQKRTFReader&, std::string_view, TQKRTFPosition) {
    ++calls;
    throw std::runtime_error("receiver failed");
  };
  EXPECT_EQ(reader.ReadFromBuffer(R"({\rtf1 a\par b\par})"), rtf_ec_Aborted);
  EXPECT_EQ(calls, 1);
}

TEST(ReaderErrorsMore, OtherHandlerExceptionIsCaught) {
  TQKRTFReader reader;
  reader.OnEndParsing = [](TQKRTFReader&) { throw std::runtime_error("x"); };
  EXPECT_EQ(reader.ReadFromBuffer(R"({\rtf1 a})"), rtf_ec_Exception);
}

TEST(ReaderErrorsMore, MissingFile) {
  TQKRTFReader reader;
  EXPECT_EQ(reader.ReadFromFile("/nonexistent/file.rtf"), rtf_ec_FileOpenError);
  EXPECT_EQ(reader.ReadFromFile("/tmp"), rtf_ec_FileOpenError);
}

TEST(ReaderErrorsMore, HugeBinCountAllocatesOnlyWhatComes) {
  Options o;
  o.pictures = true;
  Recorder r(o);
  EXPECT_EQ(r.Run(R"({\rtf1{\pict\bin2147483647 ab}})"), " => rtf_ec_UnmatchedBrace");
  EXPECT_EQ(r.Run(R"({\rtf1{\pict\bin99999999999 01}})"), "Pict(P,0,\\x01) End => rtf_ec_OK");
}

TEST(ReaderErrorsMore, ReaderIsReusable) {
  Recorder r;
  EXPECT_EQ(r.Run(R"({\rtf1 abc)"), " => rtf_ec_UnmatchedBrace");
  EXPECT_EQ(r.Run(R"({\rtf1 abc})"), "End T(P,abc) => rtf_ec_OK");
}

}  // namespace
