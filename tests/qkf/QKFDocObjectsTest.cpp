// Document objects: a collection a load hands back as stored, read from a hand-made
// file, written back, and refused when damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "suite/qkf/QKFLines.h"
#include "tests/qkf/QKFFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWithObjects = kQKFWholeDocumentOptions | QKFOpt(qkfoLoadDocObjects) | QKFOpt(qkfoSaveDocObjects);
// Two objects: a caption, a width and a set; then, after an order value, a binary block.
constexpr const char* kObjectsHex =
    "0E010743617074696F6E0606546F74616C73055769647468032C0105466C6167730B03616263000002010104446174610A0300000001020300"
    "00";

struct TDoc {
  TQKStyle Style;
  TCustomQKData Doc{Style};
  TQKFLoadResult Load(std::string_view bytes, uint32_t options = kWithObjects) {
    TQKFLoadSettings settings;
    settings.Options = options;
    return LoadQKFFromBytes(Doc, bytes, settings);
  }
};

std::string Hex(std::string_view bytes) { return QKFEncodeHex(bytes); }

TEST(QKFDocObjects, KeptFromAHandMadeFileAndWrittenBack) {
  const std::string file = Fixture("doc-objects.qkf");
  TDoc d;
  const TQKFLoadResult r = d.Load(file);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(Hex(r.DocObjects), kObjectsHex);
  EXPECT_EQ(d.Doc.GetItemCount(), 1);

  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TQKFSaveSettings save;
    save.Binary = binary;
    save.Options = kWithObjects;
    save.DocObjects = r.DocObjects;
    TDoc back;
    const TQKFLoadResult rb = back.Load(SaveQKFToString(d.Doc, save));
    ASSERT_TRUE(rb.Ok) << rb.Error;
    EXPECT_EQ(rb.DocObjects, r.DocObjects);
  }

  // Without the option (the converter's setting) they are read past.
  TDoc plain;
  const TQKFLoadResult rp = plain.Load(file, kQKFWholeDocumentOptions);
  ASSERT_TRUE(rp.Ok);
  EXPECT_TRUE(rp.DocObjects.empty());
}

TEST(QKFDocObjects, DamagedCollectionsFail) {
  const struct {
    std::string Hex;
    const char* Reason;
  } cases[] = {
      {"0100", "line 4: the document objects are damaged"},                      // not a collection
      {"0E01044E616D65", "line 4: the document objects are damaged"},            // a name without value
      {"0E01044E616D650AFFFFFF7F", "line 4: the document objects are damaged"},  // a block past the end
      {"0E0000FF", "line 4: the document objects are damaged: bytes follow"},
      {"0E0", "line 4: the document-object data is not valid hexadecimal data"},
  };
  for (const auto& c : cases) {
    TDoc d;
    const TQKFLoadResult r = d.Load("-8 1 3 1\r\n-9 2 0 0 0 0 12\r\n\r\n" + c.Hex + "\r\n0 1 0 0 0 0\r\nx\r\n");
    EXPECT_FALSE(r.Ok) << c.Reason;
    EXPECT_NE(r.Error.find(c.Reason), std::string::npos) << "expected: " << c.Reason << "\ngot: " << r.Error;
    EXPECT_TRUE(r.DocObjects.empty());
  }
}

}  // namespace
