// The layout record and the background record with a bitmap: read from hand-made
// files, written and read back in both forms, and damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "suite/model/CQKData.h"
#include "suite/model/QKGraphic.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "tests/qkf/QKFFixture.h"

namespace {

namespace fs = std::filesystem;

// Owns a style sheet and a document built on it. Style is declared before Doc so that it is
// constructed first and Doc can be initialised from it; swapping the two members would hand Doc a
// style sheet that does not exist yet.
struct TDoc {
  TQKStyle Style;
  TCustomQKData Doc{Style};
  // Each call replaces only the options of default load settings. The result reports the layout,
  // background and colour, and the items land in Doc, so a TDoc is meant for one load.
  TQKFLoadResult Load(std::string_view bytes, uint32_t options) {
    TQKFLoadSettings settings;
    settings.Options = options;
    return LoadQKFFromBytes(Doc, bytes, settings);
  }
};

// The whole-document options plus qkfoLoadLayout. The second test shows that without
// qkfoLoadLayout the layout record is read past, and r.Layout.Loaded stays false.
constexpr uint32_t kLoadAll = kQKFWholeDocumentOptions | QKFOpt(qkfoLoadLayout);

TEST(QKFLayout, ReadFromAHandMadeFile) {
  TDoc d;
  const TQKFLoadResult r = d.Load(Fixture("layout.qkf"), kLoadAll);
  ASSERT_TRUE(r.Ok) << r.Error;
  const TQKLayoutInfo& l = r.Layout;
  EXPECT_TRUE(l.Loaded);
  EXPECT_EQ(l.LeftMargin, 10);
  EXPECT_EQ(l.RightMargin, 20);
  EXPECT_EQ(l.TopMargin, 30);
  EXPECT_EQ(l.BottomMargin, 40);
  EXPECT_EQ(l.MinTextWidth, 300);
  EXPECT_EQ(l.MaxTextWidth, 600);
  EXPECT_EQ(l.BiDiMode, 1);
  EXPECT_EQ(l.FirstParaAborted, 1);
  EXPECT_EQ(l.FirstMarkerListNo, -1);
  EXPECT_EQ(d.Doc.GetItemCount(), 1);  // the two bytes past the known fields are skipped
  // Without qkfoLoadLayout (the converter's options) the record is passed over.
  TDoc plain;
  const TQKFLoadResult p = plain.Load(Fixture("layout.qkf"), kQKFWholeDocumentOptions);
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_FALSE(p.Layout.Loaded);
}

TEST(QKFLayout, DamagedOrPartialBlocks) {
  // Each case is the hexadecimal line of a layout record. A null Reason means the file loads but
  // no layout is taken from it.
  const struct {
    const char* Hex;
    const char* Reason;  // nullptr: loads, without a layout
  } cases[] = {
      {"0000000010000000"
       "00000000000000000000000000000000",
       "line 4: Invalid QKF format (the layout block is too short)"},
      {"00000000", "line 4: Invalid QKF format (the layout block is too short)"},
      {"0000000064000000"
       "00000000",
       "line 4: Invalid QKF format (the layout block's size)"},
      {"01000000"
       "04000000"
       "00000000",
       nullptr},  // page information only
  };
  for (const auto& c : cases) {
    TDoc d;
    const TQKFLoadResult r = d.Load(std::string("-8 1 3 1\r\n-9 2 0 0 0 0 3\r\n\r\n") + c.Hex + "\r\n", kLoadAll);
    if (!c.Reason) {
      EXPECT_TRUE(r.Ok) << r.Error;
      EXPECT_FALSE(r.Layout.Loaded);
      continue;
    }
    EXPECT_FALSE(r.Ok) << c.Hex;
    // The reader prefixes every error with "Error while loading file: ", so the full text is
    // compared here, not just a substring.
    EXPECT_EQ(r.Error, std::string("Error while loading file: ") + c.Reason);
  }
}

TEST(QKFBackground, BitmapFromAHandMadeFile) {
  TDoc d;
  const TQKFLoadResult r = d.Load(Fixture("background-bitmap.qkf"), kLoadAll);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_TRUE(r.ColorLoaded);
  EXPECT_EQ(r.Color, static_cast<TColor>(0xFF0000));
  EXPECT_EQ(r.Background.Style, bsTiled);
  ASSERT_TRUE(r.Background.Bitmap);
  EXPECT_EQ(r.Background.Bitmap->Width(), 1);
  EXPECT_EQ(d.Doc.GetItemCount(), 1);
  // Without qkfoLoadBack the bitmap is read past.
  TDoc plain;
  const TQKFLoadResult p = plain.Load(Fixture("background-bitmap.qkf"), kQKFDefaultOptions);
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_FALSE(p.Background.Bitmap);
  // Undecodable hexadecimal data fails the load even then.
  std::string bad = Fixture("background-bitmap.qkf");
  // Breaks the first "424D" in the picture's hexadecimal text. The reader still decodes the data
  // it would otherwise skip, so the load fails although the bitmap is not kept.
  bad.replace(bad.find("424D"), 4, "42ZZ");
  EXPECT_EQ(plain.Load(bad, kQKFDefaultOptions).Error,
            "Error while loading file: line 4: the background picture is not valid hexadecimal data");
}

TEST(QKFLayoutAndBackground, RoundTripInBothForms) {
  TDoc source;
  const TQKFLoadResult picture = source.Load(Fixture("background-bitmap.qkf"), kLoadAll);
  ASSERT_TRUE(picture.Ok) << picture.Error;
  ASSERT_TRUE(picture.Background.Bitmap);
  // The same settings are saved once as text and once in binary form, and each file is loaded back
  // with kLoadAll.
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TQKFSaveSettings save;
    save.Binary = binary;
    save.Options |= QKFOpt(qkfoSaveLayout);
    save.Color = 0x123456;
    save.BackgroundStyle = bsCentered;
    save.BackgroundBitmap = picture.Background.Bitmap.get();
    save.Layout.Loaded = true;
    save.Layout.LeftMargin = 5;
    save.Layout.RightMargin = 6;
    save.Layout.TopMargin = 7;
    save.Layout.BottomMargin = 8;
    save.Layout.MinTextWidth = 100;
    save.Layout.MaxTextWidth = 900;
    save.Layout.BiDiMode = 2;
    save.Layout.LastParaAborted = 1;
    save.Layout.FirstMarkerListNo = 0;
    save.Layout.FirstMarkerLevel = 3;
    const std::string file = SaveQKFToString(source.Doc, save);
    // The colour 0x123456 is written in decimal: 1·1048576 + 2·65536 + 3·4096 + 4·256 + 5·16 + 6 =
    // 1193046. The fifth header number is 2 in the binary form and 0 in the text form, and the
    // picture's class name follows on the next line.
    EXPECT_NE(file.find(std::string("\r\n-7 2 0 0 ") + (binary ? "2" : "0") + " 0 4 1193046\r\nTBitmap\r\n"),
              std::string::npos);
    TDoc back;
    const TQKFLoadResult r = back.Load(file, kLoadAll);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Color, static_cast<TColor>(0x123456));
    EXPECT_EQ(r.Background.Style, bsCentered);
    ASSERT_TRUE(r.Background.Bitmap);
    const auto* a = dynamic_cast<const TQKGraphic*>(picture.Background.Bitmap.get());
    const auto* b = dynamic_cast<const TQKGraphic*>(r.Background.Bitmap.get());
    ASSERT_TRUE(a && b);
    // Compares the graphics' saved bytes, so the pictures must match byte for byte and not just in
    // width.
    EXPECT_EQ(a->SaveToBytes(), b->SaveToBytes());
    const TQKLayoutInfo& l = r.Layout;
    EXPECT_TRUE(l.Loaded);
    EXPECT_EQ(std::tie(l.LeftMargin, l.RightMargin, l.TopMargin, l.BottomMargin, l.MinTextWidth, l.MaxTextWidth),
              std::make_tuple(5, 6, 7, 8, 100, 900));
    EXPECT_EQ(l.BiDiMode, 2);
    // FirstParaAborted was never set in the save settings, so it is expected back as 0.
    EXPECT_EQ(std::tie(l.FirstParaAborted, l.LastParaAborted, l.FirstMarkerListNo, l.FirstMarkerLevel),
              std::make_tuple(0, 1, 0, 3));
  }
  // Without a layout, or without qkfoSaveLayout, no layout record is written.
  TQKFSaveSettings none;
  none.Options |= QKFOpt(qkfoSaveLayout);
  // The layout record's header ends in " 0 3", as in the loads above. Layout.Loaded is left unset
  // here, so qkfoSaveLayout alone writes no such header.
  EXPECT_EQ(SaveQKFToString(source.Doc, none).find(" 0 3\r\n"), std::string::npos);
}

}  // namespace
