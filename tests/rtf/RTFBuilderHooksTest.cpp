// The RTF builder's headers and footers, style templates, the field stand-in picture,
// and the hooks a host can assign (custom image items, style filter and comparer,
// hyperlink and note notifications of the document).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/CodePages.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKGraphic.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKStyleTemplates.h"
#include "suite/rtf/QKRTFPictures.h"
#include "suite/rtf/QKRTFStyleMaker.h"
#include "tests/rtf/RTFBuilderTestUtil.h"

namespace {

using namespace rtfbuild;

// ---- headers and footers ----

struct HF {
  // One sheet is shared by the main document and the four targets, so all of them refer to the
  // same styles.
  TQKStyle Style;
  TCustomQKData Main{Style}, Header{Style}, Footer{Style}, FirstHeader{Style}, EvenFooter{Style};
  TQKRTFReaderProperties Props;
  // The constructor registers one target per header or footer kind before any load; kinds left
  // unregistered have no document to go to.
  HF() {
    Props.TextStyleMode = Props.ParaStyleMode = qkrsAddIfNeeded;
    Props.SetHeader(&Header, rtf_hf_Header);
    Props.SetFooter(&Footer, rtf_hf_Footer);
    Props.SetHeader(&FirstHeader, rtf_hf_HeaderF);
    Props.SetFooter(&EvenFooter, rtf_hf_FooterL);
  }
  // Reads into Main only; the registered targets are filled by the same call.
  TQKRTFErrorCode Load(std::string_view rtf) { return Props.ReadFromBuffer(rtf, Main, false); }
};

TEST(BuilderHeaders, EachKindGoesToItsDocument) {
  HF hf;
  // The file sets \headery1440 and has six header and footer groups. \headerl has no registered
  // target, and \headerr comes after a \header, so neither of them reaches a document.
  ASSERT_EQ(hf.Load(R"({\rtf1\headery1440{\header Head {\field{\*\fldinst PAGE}{\fldrslt 1}}\par}{\footer Foot\par})"
                    R"({\headerf First\par}{\footerl Even\par}{\headerl Unset\par}{\headerr Again\par}Body\par})"),
            rtf_ec_OK);
  // Nothing from the headers or footers leaks into the main document: its dump holds only "Body".
  EXPECT_EQ(DumpQKData(hf.Main), "0 text style=6 para=0 Unicode \"Body\"\n");
  std::string head = DumpQKData(hf.Header);
  EXPECT_NE(head.find("\"Head \""), std::string::npos) << head;
  EXPECT_NE(head.find("pagenumber"), std::string::npos) << head;  // a page field of the header
  EXPECT_EQ(head.find("Again"), std::string::npos) << head;       // \headerr is a second \header
  EXPECT_NE(DumpQKData(hf.Footer).find("\"Foot\""), std::string::npos);
  EXPECT_NE(DumpQKData(hf.FirstHeader).find("\"First\""), std::string::npos);
  EXPECT_NE(DumpQKData(hf.EvenFooter).find("\"Even\""), std::string::npos);
  // The distances from the page edge, twips to millimetres: 1440 -> 25, 720 -> 13.
  EXPECT_EQ(hf.Props.HeaderYMM, 25);
  // The file has no \footery, yet the footer distance comes out as 13, which is the 720-twip case
  // of the comment above.
  EXPECT_EQ(hf.Props.FooterYMM, 13);
}

TEST(BuilderHeaders, TargetsAreClearedAndWithoutTargetsHeadersAreSkipped) {
  HF hf;
  // Puts an item into the header target before the load, to show that targets are cleared even
  // when the file has no header.
  hf.Header.AddNL(u"old", 0, 0);
  ASSERT_EQ(hf.Load(R"({\rtf1 Body\par})"), rtf_ec_OK);
  EXPECT_EQ(hf.Header.GetItemCount(), 0);
  // With no header group in the file, HeaderYMM stays at -1.
  EXPECT_EQ(hf.Props.HeaderYMM, -1);

  // Load from the test utilities registers no targets, so header and footer text is read past and
  // dropped.
  Loaded l = Load(R"({\rtf1{\header Head\par}{\footer Foot\par}Body\par})");
  EXPECT_EQ(l.Dump(), "0 text style=6 para=0 Unicode \"Body\"\n");
}

TEST(BuilderHeaders, NestedGroupsAndTheDocumentItselfAsTarget) {
  // A footer group inside the header is skipped and does not end the header.
  HF hf;
  ASSERT_EQ(hf.Load(R"({\rtf1{\header a {\footer b\par} c\par}Body\par})"), rtf_ec_OK);
  std::string head = DumpQKData(hf.Header);
  // Two spaces: the space after "a" and the one before "c" both stay once the skipped footer group
  // is taken out.
  EXPECT_NE(head.find("\"a  c\""), std::string::npos) << head;  // joined when the header ends
  EXPECT_EQ(hf.Footer.GetItemCount(), 0);
  EXPECT_EQ(DumpQKData(hf.Main), "0 text style=6 para=0 Unicode \"Body\"\n");

  // The loaded document named as its own header is neither cleared nor filled twice.
  TQKStyle style;
  TCustomQKData doc(style);
  doc.AddNL(u"kept", 0, 0);
  TQKRTFReaderProperties p;
  // doc is both the load target and its own header target. The checks show that "kept" survives,
  // and that the header text is not written into the document.
  p.HeaderQKData = &doc;
  ASSERT_EQ(p.ReadFromBuffer(R"({\rtf1{\header Head\par}Body\par})", doc, true), rtf_ec_OK);
  std::string d = DumpQKData(doc);
  EXPECT_NE(d.find("kept"), std::string::npos) << d;
  EXPECT_EQ(d.find("Head"), std::string::npos) << d;
  EXPECT_NE(d.find("Body"), std::string::npos) << d;
}

TEST(BuilderHeaders, OwnStyleSheetAndListsOfTheHeader) {
  TQKStyle mainStyle, headStyle;
  TCustomQKData main(mainStyle), header(headStyle);
  TQKRTFReaderProperties p;
  p.TextStyleMode = p.ParaStyleMode = qkrsAddIfNeeded;
  p.HeaderQKData = &header;
  const char* rtf =
      R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}\fi-360\li720}\listid7}})"
      R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}})"
      R"({\header\pard\ls1\ilvl0\fi-360\li720{\b H1}\par\pard\ls1 H2\par}\pard\ls1\ilvl0\fi-360\li720 M1\par})";
  // The header and the main text both use list override ls1: twice in the header and once in the
  // body.
  ASSERT_EQ(p.ReadFromBuffer(rtf, main, false), rtf_ec_OK);
  std::string h = DumpQKData(header), m = DumpQKData(main);
  // Each document numbers its own list, in its own sheet.
  EXPECT_NE(h.find("display=\"1.\""), std::string::npos) << h;
  EXPECT_NE(h.find("display=\"2.\""), std::string::npos) << h;
  EXPECT_NE(m.find("display=\"1.\""), std::string::npos) << m;
  EXPECT_EQ(headStyle.ListStyles.Count(), 1);
  EXPECT_EQ(mainStyle.ListStyles.Count(), 1);
  // The bold run's style was added to the header's sheet only.
  bool boldInHeader = false, boldInMain = false;
  // Standard styles are skipped, so only a bold style added by the load counts.
  for (int i = 0; i < headStyle.TextStyles.Count(); ++i)
    boldInHeader |= headStyle.TextStyles[i].Style.Has(fsBold) && !headStyle.TextStyles[i].Standard;
  for (int i = 0; i < mainStyle.TextStyles.Count(); ++i)
    boldInMain |= mainStyle.TextStyles[i].Style.Has(fsBold) && !mainStyle.TextStyles[i].Standard;
  EXPECT_TRUE(boldInHeader);
  EXPECT_FALSE(boldInMain);
  // Every paragraph number in the header must index headStyle, the header's own sheet, and not the
  // main one.
  for (int i = 0; i < header.GetItemCount(); ++i)
    EXPECT_LT(header.GetItem(i).ParaNo, headStyle.ParaStyles.Count()) << h;
}

// Main uses templates and the targets do not. The direct check throws, and Load reports
// rtf_ec_Exception with Main still empty, which shows the check runs before any reading.
TEST(BuilderHeaders, TemplateMismatchFailsBeforeReading) {
  HF hf;
  hf.Main.UseStyleTemplates = true;
  EXPECT_THROW(
      {
        try {
          hf.Props.CheckHeaderFooterTargets(hf.Main);
        } catch (const EQuilletError& e) {
          EXPECT_STREQ(e.what(),
                       "Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
                       "StyleTemplateInsertMode");
          // Rethrowing after the message is checked lets EXPECT_THROW see the exception.
          throw;
        }
      },
      EQuilletError);
  EXPECT_EQ(hf.Load(R"({\rtf1 Body\par})"), rtf_ec_Exception);
  EXPECT_EQ(hf.Main.GetItemCount(), 0);
  // The reason reaches the error text instead of the bare code.
  EXPECT_NE(hf.Props.ErrorText().find(": Headers/footers and main document have mismatched"), std::string::npos)
      << hf.Props.ErrorText();

  // Same setting, but a header with a sheet of other templates.
  TQKStyle mainStyle, otherStyle;
  // Second case: both documents use templates, but the header's sheet is a different TQKStyle
  // holding a template of its own.
  otherStyle.StyleTemplates.Add().Name = u"Other";
  TCustomQKData main(mainStyle), header(otherStyle);
  main.UseStyleTemplates = header.UseStyleTemplates = true;
  TQKRTFReaderProperties p;
  p.HeaderQKData = &header;
  try {
    p.CheckHeaderFooterTargets(main);
    ADD_FAILURE() << "no error";
  } catch (const EQuilletError& e) {
    EXPECT_STREQ(e.what(), "Headers/footers must use StyleTemplates of the main document");
  }
  // Sharing the sheet is fine.
  TCustomQKData sameSheet(mainStyle);
  sameSheet.UseStyleTemplates = true;
  p.HeaderQKData = &sameSheet;
  // A header bound to mainStyle passes the same check.
  EXPECT_NO_THROW(p.CheckHeaderFooterTargets(main));
}

// ---- style templates ----

constexpr const char* kStyleSheetDoc =
    R"({\rtf1{\stylesheet{\s0\fs20 Normal;}{\s1\sbasedon0\snext0\b\fs32\sqformat Heading 1;})"
    R"({\*\cs10\additive\i Emphasis;}{\*\ts11 Table Grid;}})"
    R"(\pard\plain\s1\b\fs32 Title\par\pard\plain\s0\fs20 a {\cs10\i em}\par})";

TEST(BuilderStyleTemplates, EntriesMapByNameAndStylesCarryTheirIds) {
  TQKStyle style;
  TQKStyleTemplate& existing = style.StyleTemplates.Add();
  existing.Name = u"Normal";
  // The id of the existing "Normal" is taken before the load, because Normal is reused by name and
  // every reference to \s0 must resolve to it.
  const int32_t normalId = existing.Id();
  TCustomQKData doc(style);
  doc.UseStyleTemplates = true;
  TQKRTFReaderProperties p;
  p.TextStyleMode = p.ParaStyleMode = qkrsAddIfNeeded;
  ASSERT_EQ(p.ReadFromBuffer(kStyleSheetDoc, doc, false), rtf_ec_OK);
  TQKStyleTemplateCollection& t = style.StyleTemplates;
  ASSERT_EQ(t.Count(), 3);  // Normal reused; Heading 1 and Emphasis added; no table style
  int heading = t.FindByName(u"Heading 1"), emphasis = t.FindByName(u"Emphasis");
  ASSERT_GE(heading, 0);
  ASSERT_GE(emphasis, 0);
  // A paragraph entry (\s) becomes qkstkParaText and a character entry (\*\cs) becomes qkstkText;
  // \sbasedon0 and \snext0 become ParentId and NextId through the template of \s0.
  EXPECT_EQ(t[heading].Kind, qkstkParaText);
  EXPECT_EQ(t[emphasis].Kind, qkstkText);
  EXPECT_EQ(t[heading].ParentId, normalId);
  EXPECT_EQ(t[heading].NextId, normalId);
  // \sqformat sets QuickAccess.
  EXPECT_TRUE(t[heading].QuickAccess);
  EXPECT_TRUE(t[heading].TextStyle.Style.Has(fsBold));
  EXPECT_TRUE(t[heading].ValidTextProperties.Has(qkfiBold));
  EXPECT_TRUE(t[heading].ValidTextProperties.Has(qkfiSize));
  // Valid properties follow the entry's own controls: \b and \fs32 mark bold and size, and italic
  // stays unset.
  EXPECT_FALSE(t[heading].ValidTextProperties.Has(qkfiItalic));
  EXPECT_TRUE(t[emphasis].ValidTextProperties.Has(qkfiItalic));

  // Three items come out: "Title", the plain "a " and the run "em".
  ASSERT_EQ(doc.GetItemCount(), 3) << DumpQKData(doc);
  EXPECT_EQ(style.ParaStyles[doc.GetItem(0).ParaNo].StyleTemplateId, t[heading].Id());
  EXPECT_EQ(style.ParaStyles[doc.GetItem(1).ParaNo].StyleTemplateId, normalId);
  const TFontInfo& em = style.TextStyles[doc.GetItem(2).StyleNo];
  EXPECT_EQ(em.StyleTemplateId, t[emphasis].Id());
  // The emphasis run carries two ids: its character template and the template of the paragraph it
  // sits in.
  EXPECT_EQ(em.ParaStyleTemplateId, normalId);
  // The plain run "a " has no character template, so its id is -1.
  EXPECT_EQ(style.TextStyles[doc.GetItem(1).StyleNo].StyleTemplateId, -1);
}

// The hyperlink field's text takes the existing "Hyperlink" template, although the file's style
// sheet does not name one.
TEST(BuilderStyleTemplates, HyperlinksTakeTheHyperlinkTemplate) {
  TQKStyle style;
  TQKStyleTemplate& link = style.StyleTemplates.Add();
  link.Name = u"Hyperlink";
  link.Kind = qkstkText;
  TCustomQKData doc(style);
  doc.UseStyleTemplates = true;
  TQKRTFReaderProperties p;
  p.TextStyleMode = p.ParaStyleMode = qkrsAddIfNeeded;
  ASSERT_EQ(p.ReadFromBuffer(R"({\rtf1{\stylesheet{\s0 Normal;}}{\field{\*\fldinst HYPERLINK "#a"}{\fldrslt go}}\par})",
                             doc, false),
            rtf_ec_OK);
  ASSERT_EQ(doc.GetItemCount(), 1);
  EXPECT_EQ(style.TextStyles[doc.GetItem(0).StyleNo].StyleTemplateId, link.Id());
}

// qkstimIgnoreSourceStyleTemplates drops the style sheet whether or not the document uses
// templates. The text still loads as three items, and none of them has a template id.
TEST(BuilderStyleTemplates, NotReadWithoutTemplatesOrWhenIgnored) {
  for (bool use : {false, true}) {
    TQKStyle style;
    TCustomQKData doc(style);
    doc.UseStyleTemplates = use;
    doc.StyleTemplateInsertMode = qkstimIgnoreSourceStyleTemplates;
    TQKRTFReaderProperties p;
    p.TextStyleMode = p.ParaStyleMode = qkrsAddIfNeeded;
    ASSERT_EQ(p.ReadFromBuffer(kStyleSheetDoc, doc, false), rtf_ec_OK);
    EXPECT_EQ(style.StyleTemplates.Count(), 0);
    EXPECT_EQ(doc.GetItemCount(), 3);
    EXPECT_EQ(style.ParaStyles[doc.GetItem(0).ParaNo].StyleTemplateId, -1);
  }
}

// ---- the field's stand-in picture ----

std::unique_ptr<TQKGraphic> Bitmap(int side) {
  // Builds a 24-bit bitmap of side by side pixels, so PictureWidths can tell which picture an item
  // came from.
  plat::TBitmap bmp;
  bmp.SetSize(side, side, plat::TPixelFormat::pf24bit);
  auto g = std::make_unique<TQKBitmapGraphic>();
  g->Assign(std::move(bmp));
  return g;
}

// Widths of the pictures of a document, in order.
std::vector<int32_t> PictureWidths(const TCustomQKData& d) {
  std::vector<int32_t> w;
  for (int i = 0; i < d.GetItemCount(); ++i)
    if (auto* g = dynamic_cast<const TQKGraphicItemInfo*>(&d.GetItem(i)))
      w.push_back(g->Image ? g->Image->Width() : -1);
  return w;
}

// "x..." names give a 3-pixel stand-in marked invalid, "v..." a valid 5-pixel picture.
Loaded LoadWithImport(const std::string& result, std::vector<std::u16string>* asked = nullptr) {
  // The field's instruction names "x.png" with a \d switch, and its result is the text the caller
  // passes in.
  std::string rtf = R"({\rtf1 {\field{\*\fldinst INCLUDEPICTURE "x.png" \\d}{\fldrslt )" + result + R"(}} end\par})";
  return Load(rtf, [&](TQKRTFReaderProperties& p) {
    // The hook records each name it is asked for and decides by the first letter, which means it
    // needs a name that is not empty.
    p.OnImportPicture = [asked](const std::u16string& name, std::unique_ptr<TQKGraphic>& g, bool& invalid) {
      if (asked) asked->push_back(name);
      g = Bitmap(name[0] == u'x' ? 3 : 5);
      invalid = name[0] == u'x';
    };
  });
}

TEST(BuilderFieldPicture, StandInHeldAcrossTheResult) {
  const std::string dib = std::string(R"({\pict\dibitmap0 )") + TinyDib() + "}";
  struct Case {
    std::string Result;
    std::vector<int32_t> Widths;
    const char* Why;
  };
  const Case cases[] = {
      {"text", {3}, "a result without picture: the stand-in shows when the field ends"},
      {dib, {2}, "the result's own picture is inserted: the stand-in is dropped"},
      {R"({\*\shppict{\pict\pngblip 00}})", {3}, "the result's picture is not inserted: the stand-in replaces it"},
      {R"({\v hidden})", {3}, "hidden text in the result changes nothing"},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> asked;
    Loaded l = LoadWithImport(c.Result, &asked);
    ASSERT_EQ(l.Code, rtf_ec_OK) << c.Why;
    EXPECT_EQ(PictureWidths(*l.Data), c.Widths) << c.Why << "\n" << l.Dump();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], u"x.png");  // the host gets the name as written
  }
  // The result text is still read around the stand-in.
  Loaded text = LoadWithImport("text");
  EXPECT_NE(text.Dump().find("\"text\""), std::string::npos) << text.Dump();
}

// For "v.png" the hook gives a 5-pixel picture and leaves invalid unchanged, and that picture is
// the only one: the DIB in the result is not inserted.
TEST(BuilderFieldPicture, ValidHostPictureReplacesTheResult) {
  Loaded l =
      Load(std::string(R"({\rtf1 {\field{\*\fldinst INCLUDEPICTURE v.png}{\fldrslt )") + R"({\pict\dibitmap0 )" +
               TinyDib() + "}}}\\par}",
           [](TQKRTFReaderProperties& p) {
             p.OnImportPicture = [](const std::u16string&, std::unique_ptr<TQKGraphic>& g, bool&) { g = Bitmap(5); };
           });
  ASSERT_EQ(l.Code, rtf_ec_OK);
  EXPECT_EQ(PictureWidths(*l.Data), std::vector<int32_t>{5}) << l.Dump();
}

TEST(BuilderFieldPicture, PictureLengthsFollowATwipsSheet) {
  TQKStyle style;
  // The sheet is converted to twips before the load, so picture lengths stay in twips:
  // \picwgoal1440 and \pichgoal720 come through as 1440 and 720.
  style.ConvertToTwips();
  TCustomQKData doc(style);
  TQKRTFReaderProperties p;
  ASSERT_EQ(p.ReadFromBuffer(std::string(R"({\rtf1 {\pict\dibitmap0\picwgoal1440\pichgoal720 )") + TinyDib() + "}}",
                             doc, false),
            rtf_ec_OK);
  auto* pic = dynamic_cast<TQKGraphicItemInfo*>(&doc.GetItem(0));
  ASSERT_NE(pic, nullptr);
  // Worked number: one pixel at 96 dpi is 1440 / 96 = 15 twips.
  EXPECT_EQ(pic->Spacing(), 15);  // the default one pixel
  EXPECT_EQ(pic->ImageWidth, 1440);
  EXPECT_EQ(pic->ImageHeight, 720);
}

// ---- host hooks ----

TEST(BuilderHooks, CustomImageItem) {
  // Two pictures: a DIB inside the result of a hyperlink field, then a PNG whose data is "00". The
  // hook is called for both, with hypertext true and then false.
  std::string rtf = std::string(R"({\rtf1 {\field{\*\fldinst HYPERLINK "#m"}{\fldrslt {\pict\dibitmap0 )") + TinyDib() +
                    R"(}}} {\pict\pngblip 00}\par})";
  std::vector<bool> hyper;
  Loaded l = Load(rtf, [&](TQKRTFReaderProperties& p) {
    p.OnCustomImageItem = [&](TCustomQKData&, std::unique_ptr<TQKGraphic>& g, bool hypertext,
                              std::unique_ptr<TCustomQKItemInfo>& item, const TQKRTFPicture* pic,
                              const std::u16string&) {
      hyper.push_back(hypertext);
      EXPECT_NE(pic, nullptr);
      if (!g) return;  // undecodable: no item at all
      auto made = std::make_unique<TQKGraphicItemInfo>();
      made->Alt = u"custom";
      made->Image = std::move(g);
      item = std::move(made);
    };
  });
  ASSERT_EQ(l.Code, rtf_ec_OK);
  EXPECT_EQ(hyper, (std::vector<bool>{true, false}));
  // Only one picture is left, 2 pixels wide: the PNG gave no graphic and so no item, and the DIB
  // became the custom item.
  EXPECT_EQ(PictureWidths(*l.Data), std::vector<int32_t>{2}) << l.Dump();
  auto* item = dynamic_cast<TQKGraphicItemInfo*>(&l.Data->GetItem(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Alt, u"custom");
  // The custom item still gets the hyperlink target as its tag.
  EXPECT_EQ(item->GetTag(), u"#m");
}

TEST(BuilderHooks, AllowUseStyleFiltersTheClosestStyle) {
  // Without a filter the closest match for "a" is style 0.
  Loaded plain = Load(R"({\rtf1 a\par})", [](TQKRTFReaderProperties& p) { p.TextStyleMode = qkrsUseClosest; });
  EXPECT_EQ(plain.Data->GetItem(0).StyleNo, 0);
  std::vector<int32_t> offered;
  Loaded l = Load(R"({\rtf1 a\par})", [&](TQKRTFReaderProperties& p) {
    p.TextStyleMode = qkrsUseClosest;
    // The filter refuses style 0, so another style is taken, and it is not a Jump style.
    p.OnAllowUseStyle = [&](int32_t no, const TFontInfo&, bool& allow) {
      offered.push_back(no);
      allow = no != 0;
    };
  });
  EXPECT_NE(l.Data->GetItem(0).StyleNo, 0);
  EXPECT_FALSE(l.Style->TextStyles[l.Data->GetItem(0).StyleNo].Jump);
  EXPECT_FALSE(offered.empty());
}

// Keeps the run's language in the style name: runs in other languages need other styles.
class LanguageComparer : public TQKRTFStyleComparer {
 public:
  // Builds "lang" followed by the run's language number, so \lang1031 gives "lang1031".
  static std::u16string Name(const TQKRTFCharProperties& cp) {
    return u"lang" + plat::Utf8ToUtf16(std::to_string(cp.FLanguage));
  }
  // Matches only when the style's name is the run's language name, so a run in another language
  // never reuses the style.
  bool AreMatched(const TFontInfo& s, const TQKRTFCharProperties& cp) override { return s.StyleName == Name(cp); }
  int32_t SimilarityValue(const TFontInfo& s, const TQKRTFCharProperties& cp) override {
    // Scores 10000000 for a style of the same language and 0 for any other.
    return s.StyleName == Name(cp) ? 10000000 : 0;
  }
  // A style made from a run is named after the run's language, so AreMatched finds it for later
  // runs in that language.
  void AssignFromRTF(TFontInfo& s, const TQKRTFCharProperties& cp) override { s.StyleName = Name(cp); }
};

TEST(BuilderHooks, StyleComparerTakesPartInMatching) {
  LanguageComparer comparer;
  // a and c are in language 1031 and b in 1033, so a and c share a style while b gets one of its
  // own.
  const char* rtf = R"({\rtf1 {\lang1031 a} {\lang1033 b} {\lang1031 c}\par})";
  Loaded l = Load(rtf, [&](TQKRTFReaderProperties& p) { p.StyleComparer = &comparer; });
  ASSERT_EQ(l.Code, rtf_ec_OK);
  std::vector<int32_t> styles;
  for (int i = 0; i < l.Data->GetItemCount(); ++i)
    if (l.Data->GetItem(i).IsText() && l.Data->GetItemTextW(i).find_first_of(u"abc") != std::u16string::npos)
      styles.push_back(l.Data->GetItem(i).StyleNo);
  ASSERT_EQ(styles.size(), 3u) << l.Dump();
  EXPECT_NE(styles[0], styles[1]);
  EXPECT_EQ(styles[0], styles[2]);
  EXPECT_EQ(l.Style->TextStyles[styles[1]].StyleName, u"lang1033");
  // Without the comparer the language makes no difference.
  Loaded plain = Load(rtf);
  EXPECT_EQ(plain.Data->GetItem(0).StyleNo, plain.Data->GetItem(plain.Data->GetItemCount() - 1).StyleNo);

  // Closest mode: the comparer's score decides among existing styles.
  TQKStyle style;
  // Style 3 of a default sheet is named lang1033, so it is the only style that scores 10000000 for
  // the \lang1033 run, and b takes it.
  style.TextStyles[3].StyleName = u"lang1033";
  TCustomQKData doc(style);
  TQKRTFReaderProperties p;
  p.StyleComparer = &comparer;
  ASSERT_EQ(p.ReadFromBuffer(R"({\rtf1\lang1033 b\par})", doc, false), rtf_ec_OK);
  EXPECT_EQ(doc.GetItem(0).StyleNo, 3);
}

// ---- the document's reading hooks ----

class RecordingDoc : public TCustomQKData {
 public:
  using TCustomQKData::TCustomQKData;
  std::vector<int> Notes;
  // Records the item index of each note as it is read.
  void AfterReadNote(int itemNo) override { Notes.push_back(itemNo); }
};

TEST(BuilderDocumentHooks, ReadHyperlinkAndAfterReadNote) {
  TQKStyle style;
  RecordingDoc doc(style);
  std::vector<std::u16string> extras;
  // The hook checks the format, records the text after the target, prefixes the tag, and sets
  // style 5 only when a style number is offered (>= 0).
  doc.OnReadHyperlink = [&](TCustomQKData&, std::u16string_view target, std::u16string_view ex, TQKReadFormat format,
                            int32_t& styleNo, std::u16string& tag) {
    EXPECT_EQ(format, qkrfRTF);
    extras.emplace_back(ex);
    tag = u"host:" + std::u16string(target);
    if (styleNo >= 0) styleNo = 5;  // "Jump 2"
  };
  TQKRTFReaderProperties p;
  p.TextStyleMode = p.ParaStyleMode = qkrsAddIfNeeded;
  // The link's result holds the text "go" and a picture, and the paragraph holds two footnotes
  // after it.
  const std::string rtf = std::string(R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://a.b/" \\o "tip"}{\fldrslt go)") +
                          R"({\pict\dibitmap0 )" + TinyDib() +
                          R"(}}} x{\chftn}{\footnote{\chftn} n} y{\chftn}{\footnote{\chftn} m}\par})";
  ASSERT_EQ(p.ReadFromBuffer(rtf, doc, false), rtf_ec_OK);
  std::string d = DumpQKData(doc);
  ASSERT_GE(doc.GetItemCount(), 2) << d;
  EXPECT_EQ(doc.GetItem(0).StyleNo, 5) << d;
  EXPECT_EQ(doc.GetItem(0).GetTag(), u"host:http://a.b/");
  EXPECT_EQ(doc.GetItem(0).GetHint(), u"tip");
  EXPECT_EQ(doc.GetItem(1).StyleNo, qksHotPicture) << d;  // the picture asked as a picture became hot
  EXPECT_EQ(doc.GetItem(1).GetTag(), u"host:http://a.b/");
  ASSERT_FALSE(extras.empty());
  EXPECT_EQ(extras[0], u"\\o \"tip\"");
  // Each note is announced with its own index.
  ASSERT_EQ(doc.Notes.size(), 2u) << d;
  for (int n : doc.Notes) EXPECT_NE(dynamic_cast<TCustomQKNoteItemInfo*>(&doc.GetItem(n)), nullptr) << n << "\n" << d;
  // Notes are announced in document order.
  EXPECT_LT(doc.Notes[0], doc.Notes[1]);

  // Without a host the tag is the target.
  Loaded plain = Load(rtf);
  EXPECT_EQ(plain.Data->GetItem(0).GetTag(), u"http://a.b/");
}

}  // namespace
