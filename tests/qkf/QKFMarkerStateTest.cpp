// The list-marker state record: the markers of the part a document continues, read
// from a hand-made file, written back, and damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "tests/qkf/QKFFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kLoadLayout = kQKFWholeDocumentOptions | QKFOpt(qkfoLoadLayout);

// A document continuing an earlier part (it keeps that part's markers), with one
// list style.
struct TDoc {
  explicit TDoc(bool keepsMarkers) {
    Style.ListStyles.Add();
    if (keepsMarkers) Doc.PrevMarkerListSlot() = std::make_unique<TQKMarkerList>();
  }
  TQKStyle Style;
  TCustomQKData Doc{Style};
  TQKMarkerList* Prev() { return Doc.PrevMarkerListSlot().get(); }
  TQKFLoadResult Load(std::string_view bytes, uint32_t options = kLoadLayout) {
    TQKFLoadSettings settings;
    settings.Options = options;
    return LoadQKFFromBytes(Doc, bytes, settings);
  }
};

struct TEntry {
  int32_t ListNo, Level;
  bool Reset;
  int32_t StartFrom, Counter;
};

void ExpectEntries(const TQKMarkerList& list, std::initializer_list<TEntry> want) {
  ASSERT_EQ(list.Count(), static_cast<int>(want.size()));
  int i = 0;
  for (const TEntry& e : want) {
    SCOPED_TRACE(i);
    const TQKMarkerItemInfo& m = list.Item(i++);
    EXPECT_EQ(m.ListNo, e.ListNo);
    EXPECT_EQ(m.Level, e.Level);
    EXPECT_EQ(m.Reset, e.Reset);
    EXPECT_EQ(m.StartFrom, e.StartFrom);
    EXPECT_EQ(m.Counter, e.Counter);
  }
}

TEST(QKFMarkerState, ReadFromAHandMadeFile) {
  const std::string file = Fixture("marker-state.qkf");
  TDoc d(true);
  const TQKFLoadResult r = d.Load(file);
  ASSERT_TRUE(r.Ok) << r.Error;
  // The second entry's list 9 is not among the document's list styles.
  ExpectEntries(*d.Prev(), {{0, 1, true, 5, 7}, {-1, 0, false, 1, 3}});
  EXPECT_TRUE(r.Warnings & QKFWarn(qkfwConvUnknownStyles));
  EXPECT_EQ(d.Doc.GetItemCount(), 1);

  // Without the layout option, or in a document that keeps no such list, the record
  // is read past.
  TDoc noLayout(true);
  ASSERT_TRUE(noLayout.Load(file, kQKFWholeDocumentOptions).Ok);
  EXPECT_EQ(noLayout.Prev()->Count(), 0);
  TDoc plain(false);
  ASSERT_TRUE(plain.Load(file).Ok);
  EXPECT_EQ(plain.Prev(), nullptr);
}

TEST(QKFMarkerState, SurvivesARoundTripInBothForms) {
  TDoc source(true);
  ASSERT_TRUE(source.Load(Fixture("marker-state.qkf")).Ok);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TQKFSaveSettings save;
    save.Binary = binary;
    save.Options |= QKFOpt(qkfoSaveLayout);
    TDoc back(true);
    const TQKFLoadResult r = back.Load(SaveQKFToString(source.Doc, save));
    ASSERT_TRUE(r.Ok) << r.Error;
    ExpectEntries(*back.Prev(), {{0, 1, true, 5, 7}, {-1, 0, false, 1, 3}});
  }
  // Written only with the layout.
  EXPECT_EQ(SaveQKFToString(source.Doc).find(" 0 0 0 0 6\r\n"), std::string::npos);
}

TEST(QKFMarkerState, DamagedBlocksFail) {
  const struct {
    std::string Block;
    const char* Reason;
  } cases[] = {
      {"0000000003000000" + std::string(34 * 2, '0'), "line 4: the list-marker state is damaged"},  // 3 of 2
      {"00000000FFFFFFFF", "line 4: the list-marker state is damaged"},                             // a negative count
      {"000000", "line 4: the list-marker state is damaged"},  // shorter than its header
      {"0000000001000000XX", "line 4: the list-marker state is not valid hexadecimal data"},
  };
  for (const auto& c : cases) {
    TDoc d(true);
    const TQKFLoadResult r = d.Load("-8 1 3 1\r\n-9 2 0 0 0 0 6\r\n\r\n" + c.Block + "\r\n0 1 0 0 0 0\r\nx\r\n");
    EXPECT_FALSE(r.Ok) << c.Reason;
    EXPECT_NE(r.Error.find(c.Reason), std::string::npos) << "expected: " << c.Reason << "\ngot: " << r.Error;
    EXPECT_EQ(d.Prev()->Count(), 0);
  }
}

}  // namespace
