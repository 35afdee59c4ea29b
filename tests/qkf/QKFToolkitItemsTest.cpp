// Controls and image-list items: left out by the converter's loads, kept as
// placeholders (and written back unchanged) when a caller asks for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "tests/qkf/QKFFixture.h"

namespace {

namespace fs = std::filesystem;

// Wraps a load whose keep flag decides what happens to controls and image-list items: false drops
// them, true keeps them as items of the document.
struct TDoc {
  TQKStyle Style;
  TCustomQKData Doc{Style};
  // Options default to kQKFWholeDocumentOptions, under which an unknown control only adds a
  // warning. Passing kQKFDefaultOptions makes the same control fail the load.
  TQKFLoadResult Load(std::string_view bytes, bool keep, uint32_t options = kQKFWholeDocumentOptions) {
    TQKFLoadSettings settings;
    settings.Options = options;
    settings.KeepToolkitItems = keep;
    return LoadQKFFromBytes(Doc, bytes, settings);
  }
};

TEST(QKFToolkitItems, LeftOutByDefault) {
  TDoc d;
  // With the items dropped only the text item is left, and the qkfwUnknownCtrls warning reports
  // the control that was skipped.
  const TQKFLoadResult r = d.Load(Fixture("control-imagelist.qkf"), false);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_TRUE(r.Warnings & QKFWarn(qkfwUnknownCtrls));
  ASSERT_EQ(d.Doc.GetItemCount(), 1);
  EXPECT_TRUE(d.Doc.GetItem(0).IsText());
  // Without qkfoIgnoreUnknownCtrls a stored control fails the load.
  TDoc strict;
  EXPECT_EQ(strict.Load(Fixture("control-imagelist.qkf"), false, kQKFDefaultOptions).Error,
            "Error while loading file: line 6: the control class \"TButton\" is unknown");
}

TEST(QKFToolkitItems, KeptAndWrittenBackUnchanged) {
  TDoc d;
  // With the items kept there is no warning, and the control, bullet and hotspot become the first
  // three of the four items.
  const TQKFLoadResult r = d.Load(Fixture("control-imagelist.qkf"), true);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_FALSE(r.Warnings & QKFWarn(qkfwUnknownCtrls));
  ASSERT_EQ(d.Doc.GetItemCount(), 4) << DumpQKData(d.Doc);
  auto* control = dynamic_cast<const TQKControlItemInfo*>(&d.Doc.GetItem(0));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->ControlClassName, "TButton");
  // The control's stream is compared as raw bytes with an explicit length of 34, because it
  // contains zero bytes at which a plain C string would stop.
  EXPECT_EQ(control->ControlData, std::string("TPF0\x07TButton\x07"
                                              "button1\x07"
                                              "Caption\x06\x02OK\0\0",
                                              34));
  EXPECT_EQ(control->ItemText, "button1");
  EXPECT_EQ(control->VAlign, qkvaAbsTop);
  EXPECT_FALSE(control->Visible);
  auto* bullet = dynamic_cast<const TQKBulletItemInfo*>(&d.Doc.GetItem(1));
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->ImageListTag, 7);
  EXPECT_EQ(bullet->ImageIndex, 3);
  EXPECT_EQ(bullet->VAlign, qkvaMiddle);
  EXPECT_TRUE(bullet->SameAsPrev());
  auto* hotspot = dynamic_cast<const TQKHotspotItemInfo*>(&d.Doc.GetItem(2));
  ASSERT_NE(hotspot, nullptr);
  EXPECT_EQ(hotspot->ImageIndex, 1);
  EXPECT_EQ(hotspot->HotImageIndex, 2);
  EXPECT_EQ(hotspot->GetTag(), u"go");
  EXPECT_EQ(hotspot->Alt, u"Go there");

  // Each form is saved, reloaded with the items kept, and saved again. Equal bytes on the second
  // save show that the placeholders are written back exactly as they were read.
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TQKFSaveSettings save;
    save.Binary = binary;
    const std::string file = SaveQKFToString(d.Doc, save);
    TDoc back;
    const TQKFLoadResult again = back.Load(file, true);
    ASSERT_TRUE(again.Ok) << again.Error;
    EXPECT_EQ(DumpQKData(back.Doc), DumpQKData(d.Doc));
    EXPECT_EQ(SaveQKFToString(back.Doc, save), file);  // nothing lost: the same bytes again
    auto* c = dynamic_cast<const TQKControlItemInfo*>(&back.Doc.GetItem(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ControlData, control->ControlData);
    EXPECT_FALSE(c->Visible);
    auto* h = dynamic_cast<const TQKHotspotItemInfo*>(&back.Doc.GetItem(2));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Alt, u"Go there");
    EXPECT_EQ(h->HotImageIndex, 2);
  }
}

// A bullet item whose image index is -3. Under the default options the load stops with the line
// number and the index in the message.
TEST(QKFToolkitItems, ANegativeImageIndex) {
  const std::string file = "-8 1 3 1\r\n-6 1 0 0 0 0 7 -3\r\nstar\r\n";
  TDoc strict;
  const TQKFLoadResult r = strict.Load(file, true, kQKFDefaultOptions);
  EXPECT_EQ(r.Error, "Error while loading file: line 2: the image index -3 is negative");
  TDoc lenient;
  const TQKFLoadResult ok = lenient.Load(file, true);
  ASSERT_TRUE(ok.Ok) << ok.Error;
  // Whole-document options turn the error into the qkfwConvLargeImageIdx warning, and the index is
  // clamped to 0 in the item that is kept.
  EXPECT_TRUE(ok.Warnings & QKFWarn(qkfwConvLargeImageIdx));
  ASSERT_EQ(lenient.Doc.GetItemCount(), 1);
  EXPECT_EQ(dynamic_cast<const TQKBulletItemInfo&>(lenient.Doc.GetItem(0)).ImageIndex, 0);
}

}  // namespace
