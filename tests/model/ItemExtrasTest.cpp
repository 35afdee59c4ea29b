// The checkpoint, hyperlink target and tooltip of an item share one block that only
// items with any of them hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "suite/model/QKItem.h"

namespace {

TEST(ItemExtras, BlockLivesWhileAnyOfTheThreeIsSet) {
  TQKTextItemInfo item;
  EXPECT_FALSE(item.HasExtras());
  EXPECT_EQ(item.GetTag(), u"");
  EXPECT_EQ(item.GetHint(), u"");
  EXPECT_EQ(item.GetCheckpoint(), nullptr);
  item.SetTag(u"");  // clearing what is not set makes no block
  item.SetCheckpoint(nullptr);
  EXPECT_FALSE(item.HasExtras());

  item.SetTag(u"http://a.b/");
  item.SetHint(u"tip");
  auto cp = std::make_unique<TQKCPInfo>();
  TQKCPInfo* raw = cp.get();
  item.SetCheckpoint(std::move(cp));
  EXPECT_EQ(item.GetTag(), u"http://a.b/");
  EXPECT_EQ(item.GetHint(), u"tip");
  EXPECT_EQ(item.GetCheckpoint(), raw);

  // Each clears on its own; the others stay, and the block goes with the last.
  item.SetHint(u"");
  EXPECT_EQ(item.GetHint(), u"");
  EXPECT_EQ(item.GetTag(), u"http://a.b/");
  std::unique_ptr<TQKCPInfo> taken = item.TakeCheckpoint();
  EXPECT_EQ(taken.get(), raw);
  EXPECT_EQ(item.GetCheckpoint(), nullptr);
  EXPECT_TRUE(item.HasExtras());
  item.SetTag(u"");
  EXPECT_FALSE(item.HasExtras());
  EXPECT_EQ(item.TakeCheckpoint(), nullptr);

  // Through the string properties too.
  EXPECT_TRUE(item.SetExtraStrProperty(qkespHint, u"shown"));
  std::u16string value;
  EXPECT_TRUE(item.GetExtraStrProperty(qkespHint, value));
  EXPECT_EQ(value, u"shown");
  EXPECT_TRUE(item.SetExtraStrProperty(qkespHint, u""));
  EXPECT_FALSE(item.HasExtras());
}

}  // namespace
