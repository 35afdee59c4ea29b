// List markers: counting, display texts, parents, geometry, the SetListMarkerInfo
// family, locking, the marker-state block, and markers with damaged values.
#include <gtest/gtest.h>

#include "suite/layout/QKFakeGrIn.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKStyle.h"

namespace {

// Builds a level with only its type and format set. In the format, %N:s stands for the counter
// text of level N.
TQKListLevel NumberLevel(TQKListType type, std::u16string format) {
  TQKListLevel l;
  l.ListType = type;
  l.FormatString = std::move(format);
  return l;
}

// SetUp gives list styles 0 and 1 the same three levels, shown as "1.", "1.1." and "1.1.a".
class Markers : public ::testing::Test {
 protected:
  TQKStyle style;
  TCustomQKData doc{style};

  void SetUp() override {
    for (int list = 0; list < 2; ++list) {
      auto& info = style.ListStyles.Add();
      info.Levels = {NumberLevel(qklstDecimal, u"%0:s."), NumberLevel(qklstDecimal, u"%0:s.%1:s."),
                     NumberLevel(qklstLowerAlpha, u"%0:s.%1:s.%2:s")};
    }
  }
  // Returns a reference into the style, so edits reach existing markers once their texts are
  // recalculated.
  TQKListLevel& Level(int list, int level) { return style.ListStyles.ItemAt(list).Levels[static_cast<size_t>(level)]; }

  // Appends one list paragraph per level (list 0 unless given).
  void AddParagraphs(const std::vector<int>& levels, int32_t listNo = 0) {
    // Item -1 appends a new list paragraph: reset off, paragraph style 0, start 1, at the given
    // level. ASSERT_GE inside a void helper ends only the helper, not the test.
    for (int lv : levels) ASSERT_GE(SetListMarkerInfo(doc, -1, listNo, false, 0, 1, lv), 0);
  }
  // The dynamic_cast to a reference throws std::bad_cast if the item is not a marker.
  TQKMarkerItemInfo& MarkerAt(int itemNo) { return dynamic_cast<TQKMarkerItemInfo&>(doc.GetItem(itemNo)); }
  // Collects the display strings of the markers in document order and skips every other item.
  std::vector<std::u16string> Shown() {
    std::vector<std::u16string> out;
    for (int i = 0; i < doc.GetItemCount(); ++i)
      if (auto* m = dynamic_cast<TQKMarkerItemInfo*>(&doc.GetItem(i))) out.push_back(m->DisplayString);
    return out;
  }
  using V = std::vector<std::u16string>;
};

TEST_F(Markers, CountingTable) {
  struct Case {
    const char* name;
    std::vector<int> levels;
    bool levelReset;
    V shown;
  } const cases[] = {
      {"flat", {0, 0, 0}, true, {u"1.", u"2.", u"3."}},
      {"deeper level continues its parent", {0, 0, 1, 0}, true, {u"1.", u"2.", u"2.1.", u"3."}},
      {"level reset on", {0, 1, 1, 0, 1}, true, {u"1.", u"1.1.", u"1.2.", u"2.", u"2.1."}},
      {"level reset off", {0, 1, 1, 0, 1}, false, {u"1.", u"1.1.", u"1.2.", u"2.", u"2.3."}},
      {"implied parent", {1, 0}, true, {u"1.1.", u"2."}},
      {"skipped level shows its start", {0, 2}, true, {u"1.", u"1.1.a"}},
  };
  // Each case clears the document and sets or clears qkloLevelReset on every level of both lists
  // before adding. With reset off, the second run of level 1 continues from 1.2 and shows 2.3. A
  // level 1 with no level 0 before it shows an implied parent 1. A skipped level shows its start
  // value, 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc.Clear();
    for (int list = 0; list < 2; ++list)
      for (auto& l : style.ListStyles.ItemAt(list).Levels)
        c.levelReset ? l.Options.Include(qkloLevelReset) : l.Options.Exclude(qkloLevelReset);
    AddParagraphs(c.levels);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(Markers, InterleavedListsCountIndependently) {
  for (int i = 0; i < 3; ++i) {
    AddParagraphs({0}, 0);
    AddParagraphs({0}, 1);
  }
  // Each list keeps its own counter even when its paragraphs alternate with another list's.
  EXPECT_EQ(Shown(), (V{u"1.", u"1.", u"2.", u"2.", u"3.", u"3."}));
}

TEST_F(Markers, ResetStartsAgainAndTheNextContinues) {
  AddParagraphs({0});
  // A reset marker starting at 5 restarts the count, and the paragraph after it continues at 6.
  SetListMarkerInfo(doc, -1, 0, true, 0, 5, 0);
  AddParagraphs({0});
  EXPECT_EQ(Shown(), (V{u"1.", u"5.", u"6."}));
  // Changing the values of an existing marker renumbers from it.
  EXPECT_EQ(SetListMarkerInfo(doc, 3, 0, false, 0, 1, 0), 2);
  EXPECT_EQ(Shown(), (V{u"1.", u"2.", u"3."}));
  int32_t listNo, start, level;
  bool use;
  EXPECT_EQ(GetListMarkerInfo(doc, 3, listNo, use, start, level), 2);
  EXPECT_EQ(listNo, 0);
  EXPECT_FALSE(use);
}

// Level 0 becomes lower Roman, so its second marker's parent shows "ii". Legal numbering on level
// 1 shows parents in decimal, "2.1". Style edits show only after RecalcDisplayStrings.
TEST_F(Markers, LegalNumberingShowsParentsInDecimal) {
  Level(0, 0).ListType = qklstLowerRoman;
  Level(0, 1).FormatString = u"%0:s.%1:s";
  AddParagraphs({0, 0, 1});
  EXPECT_EQ(Shown().back(), u"ii.1");
  Level(0, 1).Options.Include(qkloLegalStyleNumbering);
  QKGetMarkers(doc, false)->RecalcDisplayStrings(style);
  EXPECT_EQ(Shown().back(), u"2.1");
}

// A default level is a bullet, and bullet levels show their format text as it is. A decimal level
// keeps "%1:d)" as it is, because only %N:s placeholders are replaced.
TEST_F(Markers, BulletTextsAndRejectedFormats) {
  Level(0, 0) = TQKListLevel{};  // a bullet "·"
  Level(0, 1).ListType = qklstBullet;
  Level(0, 1).FormatString = u"%d";
  Level(0, 2).ListType = qklstBullet;
  Level(0, 2).FormatString = u"%";
  AddParagraphs({0, 1, 2});
  EXPECT_EQ(Shown(), (V{u"\u00B7", u"%d", u"%"}));
  Level(0, 1).ListType = qklstDecimal;
  Level(0, 1).FormatString = u"%1:d)";
  QKGetMarkers(doc, false)->RecalcDisplayStrings(style);
  EXPECT_EQ(Shown()[1], u"%1:d)");
}

TEST_F(Markers, DeletionRenumbersTheDeletedMarkersList) {
  AddParagraphs({0}, 0);
  AddParagraphs({0}, 1);
  AddParagraphs({0}, 0);
  // Removing list 0's first marker renumbers list 0, so its remaining paragraph shows "1.". Item 0
  // stays a paragraph start.
  RemoveListMarker(doc, 0);  // the marker now first in the marker list is of list 1
  EXPECT_EQ(Shown(), (V{u"1.", u"1."}));
  EXPECT_TRUE(doc.GetItem(0).IsParaStart());
}

// Locks nest. Markers added while locked get empty texts, and only the unlock that balances the
// first lock numbers them.
TEST_F(Markers, LockingCountsOnce) {
  AddParagraphs({0});
  LockRecalcMarkers(doc);
  LockRecalcMarkers(doc);
  AddParagraphs({0, 0});
  EXPECT_EQ(Shown(), (V{u"1.", u"", u""}));
  UnlockRecalcMarkers(doc);
  EXPECT_EQ(Shown(), (V{u"1.", u"", u""}));
  UnlockRecalcMarkers(doc);
  EXPECT_EQ(Shown(), (V{u"1.", u"2.", u"3."}));
  UnlockRecalcMarkers(doc);  // unbalanced: ignored
}

TEST_F(Markers, SetListMarkerInfoPlacesTheMarker) {
  doc.AddNL(u"first", 0, 0);
  doc.AddNL(u"tail", 0, -1);
  doc.AddBreak();
  doc.AddNL(u"after", 0, 1);
  // Before this call the items are "first", "tail" (same paragraph), a break, and "after" at index
  // 3.
  EXPECT_EQ(SetListMarkerInfo(doc, 2, 0, false, 0, 1, 0), -1);  // the line starts its paragraph
  EXPECT_EQ(doc.GetItemCount(), 4);
  doc.SetPageBreaksBeforeItems(3, true);
  // The new marker takes over the paragraph start, the page break before it and paragraph style 1,
  // and the text it pushes to index 4 continues the marker's line.
  EXPECT_EQ(SetListMarkerInfo(doc, 3, 0, false, 0, 1, 0), 3);
  EXPECT_TRUE(MarkerAt(3).IsParaStart());
  EXPECT_TRUE(MarkerAt(3).PageBreakBefore());
  EXPECT_EQ(MarkerAt(3).ParaNo, 1);
  EXPECT_TRUE(doc.GetItem(4).SameAsPrev());
  EXPECT_EQ(SetListMarkerInfo(doc, 1, 0, false, 0, 1, 0), 0);  // tail's paragraph starts at 0
  EXPECT_EQ(Shown(), (V{u"1.", u"2."}));
  // At the end: a negative ParaNo takes the last item's paragraph style.
  int at = SetListMarkerInfo(doc, 99, 0, false, -1, 1, 0);
  EXPECT_EQ(at, 6);
  EXPECT_EQ(MarkerAt(at).ParaNo, 1);
  EXPECT_TRUE(doc.GetItem(at + 1).SameAsPrev());
  // The appended marker is numbered 3 only after RecalcMarker.
  RecalcMarker(doc, at, false);
  EXPECT_EQ(Shown(), (V{u"1.", u"2.", u"3."}));
}

TEST_F(Markers, DamagedValuesAreSafe) {
  style.ListStyles.Add();  // list style 2 without levels
  // Levels 300 and -1, list 7, list style 2 (no levels) and list -1 each leave an empty text.
  // Level 1 still finds the earlier level-0 counter, "1.1.".
  SetListMarkerInfo(doc, -1, 0, false, 0, 1, 0);
  SetListMarkerInfo(doc, -1, 0, false, 0, 1, 300);
  SetListMarkerInfo(doc, -1, 0, false, 0, 1, -1);
  SetListMarkerInfo(doc, -1, 7, false, 0, 1, 0);
  SetListMarkerInfo(doc, -1, 2, false, 0, 1, 0);
  SetListMarkerInfo(doc, -1, -1, false, 0, 1, 0);
  SetListMarkerInfo(doc, -1, 0, false, 0, 1, 1);
  SetListMarkerInfo(doc, -1, 0, false, 0, INT32_MAX, 5);  // beyond the last level: the last
  EXPECT_EQ(Shown(), (V{u"1.", u"", u"", u"", u"", u"", u"1.1.", u"1.1.a"}));
  TQKFakeCanvas canvas;
  TQKFakeGraphicInterface gr;
  for (int i = 0; i < doc.GetItemCount(); ++i) {
    auto* m = dynamic_cast<TQKMarkerItemInfo*>(&doc.GetItem(i));
    // Markers with no level info measure as an empty geometry, have a minimum width of 0 and draw
    // no text.
    if (!m || m->GetLevelInfo(style)) continue;
    EXPECT_EQ(m->Measure(gr, canvas, style, nullptr, false), TQKMarkerGeometry{});
    EXPECT_EQ(m->GetMinWidth(gr, canvas, style, nullptr), 0);
    EXPECT_EQ(m->GetTextToDraw(style), u"");
  }
  // A marker whose level has the largest start does not overflow when continued.
  SetListMarkerInfo(doc, -1, 0, true, 0, INT32_MAX, 0);
  SetListMarkerInfo(doc, -1, 0, false, 0, 1, 0);
  // The continuing marker repeats 2147483647 instead of wrapping past INT32_MAX.
  EXPECT_EQ(Shown().back(), u"2147483647.");
}

TEST_F(Markers, GeometryByAlignment) {
  TQKFakeCanvas canvas;
  TQKFakeGraphicInterface gr;
  // With MarkerIndent 40 and LeftIndent 60 there is a 20 px gap; the expected numbers fit the 30
  // px text plus that gap for right (50) and half the text plus it for center (35).
  Level(0, 0).FormatString = u"(%0:s)";  // three characters: 30 pixels
  Level(0, 0).MarkerIndent = 40;
  Level(0, 0).LeftIndent = 60;
  Level(0, 0).FirstIndent = 0;
  AddParagraphs({0});
  const TQKMarkerItemInfo& m = MarkerAt(0);
  struct Case {
    TQKMarkerAlignment align;
    bool rtl;
    TQKMarkerGeometry g;
    int32_t minWidth;
  } const cases[] = {
      {qkmaLeft, false, {30, 20, 4, 0, 0}, 30},     {qkmaRight, false, {50, 20, 4, -30, 0}, 20},
      {qkmaCenter, false, {35, 20, 4, -15, 0}, 20}, {qkmaRight, true, {50, 20, 4, 30, 20}, 20},
      {qkmaLeft, true, {30, 20, 4, 0, 0}, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.align << " rtl " << c.rtl);
    Level(0, 0).MarkerAlignment = c.align;
    TQKMarkerGeometry g = m.Measure(gr, canvas, style, nullptr, c.rtl);
    EXPECT_EQ(g, c.g) << g.Width << " " << g.Height << " " << g.Descent << " " << g.HShift << " " << g.MarkerOffset;
    EXPECT_EQ(m.GetMinWidth(gr, canvas, style, nullptr), c.minWidth);
  }
  // Device pixels at twice the screen resolution double the indents.
  TQKScreenAndDevice sad;
  sad.ppixDevice = sad.ppiyDevice = 192;
  Level(0, 0).MarkerAlignment = qkmaLeft;
  Level(0, 0).LeftIndent = 100;  // Z = 60 screen pixels, 120 device pixels
  EXPECT_EQ(m.Measure(gr, canvas, style, &sad, false).Width, 120);
}

TEST_F(Markers, StateBlockAndPreviousMarkers) {
  AddParagraphs({0, 0, 0});
  TQKMarkerList& list = *QKGetMarkers(doc, false);
  // SaveText and SaveToBytes write the state of the first N markers; LoadBinary reads it back,
  // here two markers whose second counter is 2.
  EXPECT_EQ(list.SaveText(2).size(), 84u);
  std::string bin = list.SaveToBytes(2, true);
  ASSERT_EQ(bin.size(), 46u);
  EXPECT_EQ(static_cast<uint8_t>(bin[0]), 42);
  TQKMarkerList loaded;
  ASSERT_TRUE(loaded.LoadBinary(bin, true));
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Item(1).Counter, 2);
  ASSERT_TRUE(loaded.LoadText(list.SaveText(3)));
  EXPECT_EQ(loaded.Count(), 3);
  // Damaged blocks: a count beyond the bytes, a wrong length, odd or non-hex text.
  std::string lying = list.SaveToBytes(1, false);
  // The changed byte makes the stored count exceed the data, so the load fails and leaves the list
  // empty.
  lying[4] = '\x7f';
  EXPECT_FALSE(loaded.LoadBinary(lying, false));
  EXPECT_EQ(loaded.Count(), 0);
  // One byte short of the block fails, as do text of odd length and text that is not hex.
  EXPECT_FALSE(loaded.LoadBinary(bin.substr(0, 45), true));
  EXPECT_FALSE(loaded.LoadText("0"));
  EXPECT_FALSE(loaded.LoadText("zz000000"));

  // Markers saved with an earlier part of the document act as parents.
  TCustomQKData part(style);
  // A marker list loaded into PrevMarkerListSlot acts as the earlier part, so a level-1 marker in
  // the new part takes the parent counter 3 and shows "3.1.".
  part.PrevMarkerListSlot() = std::make_unique<TQKMarkerList>();
  ASSERT_TRUE(part.PrevMarkerListSlot()->LoadBinary(list.SaveToBytes(3, true), true));
  ASSERT_GE(SetListMarkerInfo(part, -1, 0, false, 0, 1, 1), 0);
  EXPECT_EQ(dynamic_cast<TQKMarkerItemInfo&>(part.GetItem(0)).DisplayString, u"3.1.");
}

TEST_F(Markers, EveryCutOrFlippedStateBlockLoadsSafely) {
  AddParagraphs({0, 1, 2});
  std::string good = QKGetMarkers(doc, false)->SaveToBytes(3, true);
  TQKMarkerList list;
  // Every prefix shorter than the whole block is refused.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(list.LoadBinary(good.substr(0, n), true)) << n;
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    // Each byte in turn is flipped with 0xA5. Any block that still loads must recalculate with
    // every display string at most 64 characters.
    bad[i] = static_cast<char>(bad[i] ^ 0xA5);
    if (list.LoadBinary(bad, true)) {
      // Whatever values came in, counting and texts stay within bounds.
      list.RecalcCounters(0, style, true);
      for (int k = 0; k < list.Count(); ++k) EXPECT_LE(list.Item(k).DisplayString.size(), 64u);
    }
  }
}

}  // namespace
