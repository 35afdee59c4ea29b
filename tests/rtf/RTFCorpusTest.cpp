// Every third-party RTF file of the shared corpus is read without a crash; the result
// codes are printed so that a change in them shows in the test log.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "suite/rtf/QKRTF.h"

namespace {

namespace fs = std::filesystem;

// Walks the corpus tree recursively and reads only regular files whose extension is ".rtf". The
// test is skipped, not failed, when the corpus directory is absent.
TEST(Corpus, EveryFileReads) {
  fs::path root = fs::path(QK_CORPUS_DIR) / "rtf";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
  std::map<std::string, std::string> results;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    // Lowercasing the extension lets ".RTF" and ".Rtf" files take part too.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".rtf") continue;
    TQKRTFReader reader;
    size_t runs = 0, tables = 0;
    // The handlers count text runs and tables so that those events are raised during the read, but
    // the counts are never checked.
    reader.OnNewText = [&](TQKRTFReader&, std::string_view, TQKRTFPosition) { ++runs; };
    reader.OnNewUnicodeText = [&](TQKRTFReader&, std::u16string_view, TQKRTFPosition) { ++runs; };
    reader.OnTable = [&](TQKRTFReader&, TQKRTFTableEventKind, bool&) { ++tables; };
    // Setting the flag to true for every picture keeps picture data in play while the file is
    // read.
    reader.OnNewPicture = [](TQKRTFReader&, TQKRTFPicture*, TQKRTFPosition, const std::u16string&, bool& ins) {
      ins = true;
    };
    reader.OnNewObject = [](TQKRTFReader&, TQKRTFObject&, TQKRTFPosition, bool&) {};
    reader.OnNote = [](TQKRTFReader&, TQKRTFNoteEventType, TQKRTFPosition) {};
    reader.OnHeaderFooter = [](TQKRTFReader&, TQKRTFHeaderFooterType, bool, bool& s) { s = true; };
    reader.OnStyleSheet = [](TQKRTFReader&) {};
    reader.OnUpdateMarker = [](TQKRTFReader&) {};
    TQKRTFErrorCode ec = reader.ReadFromFile(e.path());
    EXPECT_NE(ec, rtf_ec_Exception) << e.path();
    EXPECT_NE(ec, rtf_ec_FileOpenError) << e.path();
    // A nesting level of zero means every group the reader opened was closed again, and this is
    // required even of files that end with an error code.
    EXPECT_EQ(reader.NestingLevel(), 0) << e.path();
    // Keys are paths relative to the corpus root, and the sorted map gives the printed log a
    // stable order from run to run.
    results[fs::relative(e.path(), root).string()] = QKRTFErrorCodeName(ec);
  }
  EXPECT_FALSE(results.empty());
  for (const auto& [name, code] : results) std::cout << "corpus " << name << ": " << code << "\n";
}

}  // namespace
