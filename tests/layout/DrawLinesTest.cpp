// The draw item list of a document drawn page by page: released places read as a clear
// error, and once they outnumber the rest they are given up without any index moving.
#include <gtest/gtest.h>

#include <memory>

#include "suite/layout/DLines.h"
#include "suite/model/QKErrors.h"

namespace {

std::unique_ptr<TQKDrawLineInfo> Line(int itemNo) {
  auto d = std::make_unique<TQKDrawLineInfo>();
  d->ItemNo = itemNo;
  return d;
}

TEST(DrawLines, ReleasedPlacesAreGivenUpWithoutMovingAnyIndex) {
  TQKDrawLines lines;
  for (int i = 0; i < 20000; ++i) lines.Add(Line(i));
  lines.ReleaseBefore(5000);   // fewer than the rest: the places stay
  lines.ReleaseBefore(15000);  // more than the rest: given up
  EXPECT_EQ(lines.Count(), 20000);
  for (int i : {0, 4999, 5000, 14999}) {
    EXPECT_TRUE(lines.Released(i)) << i;
    EXPECT_THROW(lines.Get(i), EQuilletError) << i;
  }
  EXPECT_FALSE(lines.Released(15000));
  EXPECT_EQ(lines.Get(15000).ItemNo, 15000);
  EXPECT_EQ(lines.Last().ItemNo, 19999);
  // Lines added later get the next numbers; nothing can be put behind the kept ones.
  lines.Add(Line(20000));
  EXPECT_EQ(lines.Count(), 20001);
  EXPECT_EQ(lines.Get(20000).ItemNo, 20000);
  EXPECT_THROW(lines.Insert(100, Line(-1)), EQuilletError);
  EXPECT_THROW(lines.Put(100, Line(-1)), EQuilletError);
  lines.Delete(20000);
  EXPECT_EQ(lines.Count(), 20000);
  // A new formatting starts over.
  lines.Clear();
  lines.Add(Line(7));
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Get(0).ItemNo, 7);
}

}  // namespace
