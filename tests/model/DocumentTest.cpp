/*
 * Exercises TCustomQKData, a document's item list, using fixtures that share a TQKStyle sheet and
 * comparing the results as text dumps. Items come in through the AddNL family or AddItemR, which
 * adjust paragraph numbers and the SameAsPrev and BR options so that item 0 and every full-width
 * item start a paragraph. AddTextNLW splits raw text on line ends, tabs and form feeds. Further
 * tests cover text storage per text style, checkpoints kept as an ordered list bound to items,
 * deletion, merging, releasing of text items, the item class registry, item properties and the
 * root document's parameters. Tests that create a -70 item register TWideItem first, and
 * registering the same pair again is accepted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <vector>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKItemRegistry.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKStyle.h"

namespace {

// An item owning one sub-document, as table cells and notes do.
class TSubDocItem : public TQKNonTextItemInfo {
 public:
  // Code -71 is never registered, so CreateItemOfStyle(-71) gives null, as the Registry test
  // checks. The one sub-document uses the parent's sheet and is given the parent pointer.
  explicit TSubDocItem(TQKStyle& style, TCustomQKData* parent) : Sub(style, parent) { StyleNo = -71; }
  const char* ClassName() const override { return "TSubDocItem"; }
  const char* KindName() const override { return "subdoc"; }
  int SubDataCount() const override { return 1; }
  TCustomQKData* GetSubData(int) const override { return &Sub; }
  std::string SubDataLabel(int) const override { return "cell 0,0"; }
  // Declared mutable because GetSubData is const and still returns a non-const pointer to it.
  mutable TCustomQKData Sub;
};

// A full-width object of a registered kind, as a table is.
class TWideItem : public TQKFullLineItemInfo {
 public:
  // -70 is the code that the tests register for this class, through MakeWide.
  TWideItem() { StyleNo = -70; }
  const char* ClassName() const override { return "TWideItem"; }
  const char* KindName() const override { return "wide"; }
};

// Factory handed to RegisterItemClass; CreateItemOfStyle(-70) builds its item through this.
std::unique_ptr<TCustomQKItemInfo> MakeWide() { return std::make_unique<TWideItem>(); }

// A list marker in paragraph paraNo with list number 0; such markers appear in the dumps with
// style -11.
std::unique_ptr<TCustomQKItemInfo> Marker(int32_t paraNo) {
  auto m = std::make_unique<TQKMarkerItemInfo>();
  m->ParaNo = paraNo;
  m->ListNo = 0;
  return m;
}

// The dump, with the details of list markers cut after the options field: their
// numbering details belong to the list markers and are tested with them.
std::string Dump(const TCustomQKData& d) {
  // On a marker line, everything after the options field that follows " para=" is dropped. For
  // example, "0 marker style=-11 para=3 - …" keeps "0 marker style=-11 para=3 -".
  std::string in = DumpQKData(d), out;
  size_t pos = 0;
  while (pos < in.size()) {
    size_t end = in.find('\n', pos);
    std::string line = in.substr(pos, end - pos);
    if (line.find(" marker ") != std::string::npos) {
      size_t opts = line.find(' ', line.find(" para=") + 1);
      line = line.substr(0, line.find(' ', opts + 1));
    }
    out += line + '\n';
    pos = end + 1;
  }
  return out;
}

// The sheet is declared first, so it is built before the document that is made from it and
// destroyed after that document.
struct Fixture {
  TQKStyle style;
  TCustomQKData doc{style};
};

TEST(Document, ParagraphAdjustment) {
  struct Case {
    const char* what;
    std::function<void(TCustomQKData&)> build;
    const char* dump;
  };
  // A ParaNo of 0 or more asks for a new paragraph with that number, and -1 asks to continue.
  // Where continuing is not allowed (item 0, after a full-width item, or with a page break), the
  // item starts paragraph 0.
  const Case cases[] = {
      {"first item, ParaNo -1", [](TCustomQKData& d) { d.AddNLR(std::string("x\0", 2), 0, -1); },
       "0 text style=0 para=0 Unicode \"x\"\n"},
      {"continue, then a new paragraph",
       [](TCustomQKData& d) {
         d.AddNL(u"a", 0, 0);
         d.AddNL(u"b", 1, -1);
         d.AddNL(u"c", 0, 2);
       },
       "0 text style=0 para=0 Unicode \"a\"\n"
       "1 text style=1 para=0 SameAsPrev,Unicode \"b\"\n"
       "2 text style=0 para=2 Unicode \"c\"\n"},
      {"negative StyleNo is the default text style", [](TCustomQKData& d) { d.AddNL(u"a", -5, 1); },
       "0 text style=default para=1 Unicode \"a\"\n"},
      {"after a horizontal line",
       [](TCustomQKData& d) {
         d.AddNL(u"a", 0, 1);
         d.AddBreak();
         // A break occupies a whole line, so b cannot continue after it and starts paragraph 0.
         d.AddNL(u"b", 0, -1);
       },
       "0 text style=0 para=1 Unicode \"a\"\n"
       "1 break style=-1 para=0 - width=1 style=0 color=536870911\n"
       "2 text style=0 para=0 Unicode \"b\"\n"},
      {"a full-width item with ParaNo -1 starts a paragraph",
       [](TCustomQKData& d) {
         d.AddNL(u"a", 0, 1);
         auto wide = MakeWide();
         wide->ParaNo = -1;
         wide->ItemOptions = TQKItemOptions{qkioSameAsPrev};
         // The SameAsPrev request on the wide item is overridden, and it starts paragraph 0.
         d.AddItemR({}, std::move(wide));
       },
       "0 text style=0 para=1 Unicode \"a\"\n"
       "1 wide style=-70 para=0 -\n"},
      {"after a list marker",
       [](TCustomQKData& d) {
         d.AddItemR({}, Marker(3));
         // An empty SameAsPrev text item is added after the marker before t starts its own
         // paragraph 3, so the marker's paragraph has a text item.
         d.AddNL(u"t", 0, 3);
       },
       "0 marker style=-11 para=3 -\n"
       "1 text style=0 para=3 SameAsPrev,Unicode \"\"\n"
       "2 text style=0 para=3 Unicode \"t\"\n"},
      {"continuing after a marker adds nothing",
       [](TCustomQKData& d) {
         d.AddItemR({}, Marker(3));
         d.AddNL(u"t", 0, -1);
       },
       "0 marker style=-11 para=3 -\n"
       "1 text style=0 para=3 SameAsPrev,Unicode \"t\"\n"},
      {"new paragraphs off: line breaks in the same paragraph",
       [](TCustomQKData& d) {
         // With paragraph mode off, a non-negative ParaNo on a later item gives a BR in the
         // current paragraph. b keeps paragraph 1 and does not take 0.
         d.SetAddParagraphMode(false);
         d.AddNL(u"a", 0, 1);
         d.AddNL(u"b", 0, 0);
       },
       "0 text style=0 para=1 Unicode \"a\"\n"
       "1 text style=0 para=1 BR,Unicode \"b\"\n"},
      {"a line break asked for by the first item is dropped",
       [](TCustomQKData& d) {
         auto item = std::make_unique<TQKTextItemInfo>(0);
         item->ItemOptions = TQKItemOptions{qkioBR};
         // Item 0 must start a paragraph, so its BR request is cleared. An item built directly
         // like this carries no Unicode option.
         d.AddItem(u"a", std::move(item));
       },
       "0 text style=0 para=0 - \"a\"\n"},
      {"a page break is never swallowed by continuing",
       [](TCustomQKData& d) {
         d.AddNL(u"a", 0, 1);
         auto item = std::make_unique<TQKTextItemInfo>(0);
         item->ParaNo = -1;
         item->SetPageBreakBefore(true);
         // PageBreakBefore needs a paragraph start, so ParaNo -1 is not honoured: b starts
         // paragraph 0 and keeps the break.
         d.AddItem(u"b", std::move(item));
       },
       "0 text style=0 para=1 Unicode \"a\"\n"
       "1 text style=0 para=0 PageBreakBefore \"b\"\n"},
  };
  // Registered before the loop so that the wide case can be created and dumped under its kind
  // name.
  RegisterItemClass(-70, {"TWideItem", &MakeWide});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    c.build(f.doc);
    EXPECT_EQ(Dump(f.doc), c.dump);
    EXPECT_TRUE(f.doc.IsParaStart(0));
  }
}

TEST(Document, FullWidthInsertedMidLine) {
  RegisterItemClass(-70, {"TWideItem", &MakeWide});
  Fixture f;
  f.doc.AddNL(u"a", 0, 0);
  f.doc.AddNL(u"b", 0, -1);
  auto wide = CreateItemOfStyle(-70);
  wide->ItemOptions = TQKItemOptions{qkioSameAsPrev};
  // Inserted between a and b, the wide item becomes a paragraph start, and b after it loses
  // SameAsPrev and starts a paragraph too.
  f.doc.InsertItemR(1, {}, std::move(wide));
  EXPECT_EQ(Dump(f.doc),
            "0 text style=0 para=0 Unicode \"a\"\n"
            "1 wide style=-70 para=0 -\n"
            "2 text style=0 para=0 Unicode \"b\"\n");
  // Setters keep the rule too.
  f.doc.GetItem(1).SetSameAsPrev(true);
  // Neither SetSameAsPrev nor SetBR can make the full-width item stop starting a paragraph.
  f.doc.GetItem(1).SetBR(true);
  EXPECT_TRUE(f.doc.IsParaStart(1));
}

TEST(Document, AddTextNLWSplitting) {
  struct Case {
    const char* what;
    std::u16string text;
    int32_t first, other;
    bool single;
    const char* dump;
  };
  const Case cases[] = {
      {"CR LF", u"a\r\nb", 0, 1, false, "0 text style=0 para=0 Unicode \"a\"\n1 text style=0 para=1 Unicode \"b\"\n"},
      {"LF CR counts once", u"a\n\rb", 0, 1, false,
       "0 text style=0 para=0 Unicode \"a\"\n1 text style=0 para=1 Unicode \"b\"\n"},
      {"empty paragraph kept", u"a\r\n\r\nb", 0, 1, false,
       "0 text style=0 para=0 Unicode \"a\"\n1 text style=0 para=1 Unicode \"\"\n"
       "2 text style=0 para=1 Unicode \"b\"\n"},
      {"trailing line end", u"a\n", 0, 1, false,
       "0 text style=0 para=0 Unicode \"a\"\n1 text style=0 para=1 Unicode \"\"\n"},
      {"as a single paragraph", u"a\r\nb", 2, 1, true,
       "0 text style=0 para=2 Unicode \"a\"\n1 text style=0 para=2 BR,Unicode \"b\"\n"},
      {"U+2029 always a paragraph", u"a\u2029b", 0, 1, true,
       "0 text style=0 para=0 Unicode \"a\"\n1 text style=0 para=1 Unicode \"b\"\n"},
      {"VT and U+2028 are line breaks", u"a\vb\u2028c", 1, 0, false,
       "0 text style=0 para=1 Unicode \"a\"\n1 text style=0 para=1 BR,Unicode \"b\"\n"
       "2 text style=0 para=1 BR,Unicode \"c\"\n"},
      {"tabs become tab items", u"a\tb\t", 0, 0, false,
       "0 text style=0 para=0 Unicode \"a\"\n1 tab style=-12 para=0 SameAsPrev textstyle=0\n"
       "2 text style=0 para=0 SameAsPrev,Unicode \"b\"\n3 tab style=-12 para=0 SameAsPrev textstyle=0\n"},
      {"form feed", u"a\fb", 0, 1, false,
       "0 text style=0 para=0 Unicode \"a\"\n1 text style=0 para=1 PageBreakBefore,Unicode \"b\"\n"},
      {"empty text", u"", 3, 1, false, "0 text style=0 para=3 Unicode \"\"\n"},
      {"other control characters stay", u"a\x01", 0, 1, false, "0 text style=0 para=0 Unicode \"a\\x01\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // The arguments are the text, text style 0, the number for the first paragraph, the number for
    // each later one, and the single-paragraph flag. With that flag set, line ends become BR items
    // inside the first paragraph, while U+2029 still starts a new one. An LF CR pair counts as one
    // line end, and a trailing line end leaves an empty item.
    f.doc.AddTextNLW(c.text, 0, c.first, c.other, c.single);
    EXPECT_EQ(Dump(f.doc), c.dump);
  }
}

TEST(Document, AddTextNLWContinuesAndHonoursTheSheet) {
  Fixture f;
  f.doc.AddNL(u"x", 0, 2);
  // ParaNo -1 lets y continue x's paragraph 2, and z after the line end takes the other number, 1.
  f.doc.AddTextNLW(u"y\nz", 3, -1, 1);
  EXPECT_EQ(Dump(f.doc),
            "0 text style=0 para=2 Unicode \"x\"\n"
            "1 text style=3 para=2 SameAsPrev,Unicode \"y\"\n"
            "2 text style=3 para=1 Unicode \"z\"\n");
  Fixture g;
  g.style.SpacesInTab = 2;
  // With SpacesInTab set to 2, each tab becomes two spaces inside the text item and no tab item is
  // made.
  g.doc.AddTextNLW(u"a\tb", 0, 0, 0);
  EXPECT_EQ(g.doc.GetItemTextW(0), u"a  b");
  // Absurd tab widths are capped.
  g.style.SpacesInTab = 1'000'000'000;
  // AddNLR takes raw UTF-16 little-endian bytes, so these two bytes are one tab. Its spaces are
  // capped at 64.
  g.doc.AddNLR(std::string("\t\0", 2), 0, 0);
  EXPECT_EQ(g.doc.ItemLength(1), 64);
  // Form feeds in a sub-document only start a paragraph.
  TCustomQKData cell(f.style, &f.doc);
  // In a document with a parent, a form feed starts paragraph 1 without PageBreakBefore.
  cell.AddTextNLW(u"a\fb", 0, 0, 1);
  EXPECT_EQ(Dump(cell),
            "0 text style=0 para=0 Unicode \"a\"\n"
            "1 text style=0 para=1 Unicode \"b\"\n");
}

TEST(Document, TextStorage) {
  Fixture f;
  TQKStyle& s = f.style;
  TFontInfo& cyr = s.TextStyles.AddFontEx(u"Arial", 10, {}, clNone, clBlack, 204);  // 6
  cyr.Unicode = false;
  TFontInfo& sym = s.TextStyles.AddFont(u"Symbol", 10);  // 7
  sym.Unicode = false;
  s.TextStyles.AddFont(u"WINGDINGS", 10);                 // 8, Unicode
  TFontInfo& deflt = s.TextStyles.AddFont(u"Arial", 10);  // 9, DEFAULT_CHARSET
  deflt.Unicode = false;
  // DefCodePage is the code page used by DEFAULT_CHARSET styles, which here means both style 9 and
  // style 0.
  s.DefCodePage = 1253;

  f.doc.AddNL(u"\u041F\u0440\u0438", 6, 0);  // Cyrillic in a 1251 style
  f.doc.AddNL(u"\u041F\u0440\u0438", 0, 0);  // the same in a Unicode style
  f.doc.AddNLATag("a\xB7", 7, 0, {});        // symbol bytes kept as bytes
  f.doc.AddNLATag("a", 8, 0, {});            // symbol bytes into a Unicode style
  f.doc.AddNL(u"\u65E5x", 6, 0);             // not in code page 1251
  f.doc.AddNL(u"\u03B1", 9, 0);              // DEFAULT_CHARSET uses DefCodePage 1253
  f.doc.AddNLATag("\xCF", 0, 0, {});         // 8-bit text into a Unicode style

  // A non-Unicode style stores bytes of its code page and has no Unicode option. GetItemTextW
  // converts them back, and ItemLength counts characters.
  EXPECT_EQ(f.doc.GetItemTextR(0), "\xCF\xF0\xE8");
  EXPECT_FALSE(f.doc.GetItemOptions(0).Has(qkioUnicode));
  EXPECT_EQ(f.doc.GetItemTextW(0), u"\u041F\u0440\u0438");
  EXPECT_EQ(f.doc.ItemLength(0), 3);
  // A Unicode style stores UTF-16 little-endian bytes. GetItemTextA converts them to the style's
  // code page, and any character missing there becomes '?'.
  EXPECT_EQ(f.doc.GetItemTextR(1), std::string("\x1F\x04\x40\x04\x38\x04", 6));
  EXPECT_TRUE(f.doc.GetItemOptions(1).Has(qkioUnicode));
  // Style 0 has DEFAULT_CHARSET: its code page is the sheet's 1253, without Cyrillic.
  EXPECT_EQ(f.doc.GetItemTextA(1), "???");
  // Symbol-font bytes are kept as they are. Widened, each byte b reads as U+F000 + b, and the same
  // mapping applies to 8-bit text put into the Unicode Wingdings style.
  EXPECT_EQ(f.doc.GetItemTextR(2), "a\xB7");
  EXPECT_EQ(f.doc.GetItemTextW(2), u"\uF061\uF0B7");
  EXPECT_EQ(f.doc.GetItemTextW(3), u"\uF061");
  // The CJK character has no byte in 1251, so it is stored as '?'.
  EXPECT_EQ(f.doc.GetItemTextR(4), "?x");
  EXPECT_EQ(f.doc.GetItemTextR(5), "\xE1");
  EXPECT_EQ(f.doc.GetItemTextW(6), u"\u039F");  // 0xCF in 1253
  // The setters convert in the same way as the adders: UTF-16 into 1251 for style 6, and bytes
  // read as 1253 for style 0.
  f.doc.SetItemTextW(0, u"\u0416");
  EXPECT_EQ(f.doc.GetItemTextR(0), "\xC6");
  f.doc.SetItemTextA(1, "\xC6");
  EXPECT_EQ(f.doc.GetItemTextW(1), u"\u0396");  // 0xC6 in 1253
}

// A range of an item's text is the same range of its whole text, whatever the storage:
// UTF-16, a single-byte page, a symbol font, a double-byte page (converted whole).
TEST(Document, TextRangeMatchesTheWholeText) {
  Fixture f;
  TQKStyle& s = f.style;
  TFontInfo& cyr = s.TextStyles.AddFontEx(u"Arial", 10, {}, clNone, clBlack, 204);  // 6
  cyr.Unicode = false;
  TFontInfo& sym = s.TextStyles.AddFont(u"Symbol", 10);  // 7
  sym.Unicode = false;
  TFontInfo& jis = s.TextStyles.AddFontEx(u"MS Mincho", 10, {}, clNone, clBlack, 128);  // 8
  jis.Unicode = false;
  f.doc.AddNL(u"\u041F\u0440\u0438 abc", 6, 0);
  f.doc.AddNL(u"x\U0001F600yz", 0, 0);  // a surrogate pair in a Unicode style
  f.doc.AddNLATag(
      "a\xB7"
      "b",
      7, 0, {});
  f.doc.AddNL(u"\u65E5a\u672Cb", 8, 0);
  // Starts run to one past the end, with counts 0, 1, 2, the length and SIZE_MAX. Positions are
  // UTF-16 code units, so a range may cut the surrogate pair in item 1 and must still equal
  // substr. A start at or past the end gives an empty string.
  for (int item = 0; item < f.doc.GetItemCount(); ++item) {
    const std::u16string whole = f.doc.GetItemTextW(item);
    ASSERT_FALSE(whole.empty());
    for (size_t first = 0; first <= whole.size() + 1; ++first)
      for (size_t count : {size_t{0}, size_t{1}, size_t{2}, whole.size(), SIZE_MAX}) {
        const std::u16string expected = first < whole.size() ? whole.substr(first, count) : std::u16string();
        EXPECT_EQ(f.doc.GetItemTextRangeW(item, first, count), expected)
            << "item " << item << " first " << first << " count " << count;
      }
  }
}

TEST(Document, DefaultTextStyleResolution) {
  Fixture f;
  // kQKDefaultTextStyleNo is resolved through the paragraph style's DefStyleNo each time it is
  // read, so changing DefStyleNo later changes the result.
  f.style.ParaStyles[1].DefStyleNo = 4;
  f.doc.AddNL(u"a", kQKDefaultTextStyleNo, 1);
  f.doc.AddNL(u"b", kQKDefaultTextStyleNo, 0);
  EXPECT_EQ(f.doc.GetItemStyle(0), 4);
  EXPECT_EQ(f.doc.GetItemStyle(1), 0);
  f.style.ParaStyles[1].DefStyleNo = 1000;  // out of range counts as none
  EXPECT_EQ(f.doc.GetItemStyle(0), 0);
  // A paragraph number out of range also falls back to 0, and non-text codes such as qksTab come
  // back unchanged.
  EXPECT_EQ(f.doc.GetActualStyleEx(kQKDefaultTextStyleNo, 99), 0);
  EXPECT_EQ(f.doc.GetActualStyleEx(qksTab, 0), qksTab);
}

TEST(Document, CheckpointLifeCycle) {
  Fixture f;
  TCustomQKData& d = f.doc;
  // A checkpoint added before any item stays pending until an item arrives. A second request while
  // one is pending returns the same index and adds nothing, so "first" is the one kept.
  EXPECT_EQ(d.AddNamedCheckpointExTag(u"first", true, u"t1"), 0);
  EXPECT_EQ(d.AddNamedCheckpointExTag(u"ignored", false, {}), 0);
  EXPECT_EQ(d.CPCount(), 1);
  d.AddNL(u"a", 0, 0);
  d.AddNL(u"b", 0, -1);
  d.AddNL(u"c", 0, 1);
  // The pending checkpoint attaches to the next item added, a, and not to b or c.
  const TQKCPInfo* cp = d.GetItemCheckpoint(0);
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(d.GetCheckpointItemNo(cp), 0);
  std::u16string tag, name;
  bool raise = false;
  d.GetCheckpointInfo(cp, tag, name, raise);
  EXPECT_EQ(name, u"first");
  EXPECT_EQ(tag, u"t1");
  EXPECT_TRUE(raise);
  EXPECT_EQ(d.GetItemCheckpoint(1), nullptr);

  // Set out of order: the list stays in document order.
  d.SetCheckpointInfo(2, u"third", false, {});
  d.SetCheckpointInfo(1, u"second", false, {});
  d.AddNamedCheckpointExTag(u"end", false, {});
  ASSERT_EQ(d.CPCount(), 4);
  const char16_t* order[] = {u"first", u"second", u"third", u"end"};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(d.GetCheckpointByNo(n)->Name, order[n]);
  const TQKCPInfo* pending = d.FindCheckpointByName(u"end");
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(d.GetCheckpointItemNo(pending), -1);
  EXPECT_EQ(d.GetCheckpointNo(pending), 3);
  EXPECT_EQ(d.GetNextCheckpoint(d.FindCheckpointByName(u"third")), pending);
  EXPECT_EQ(d.GetPrevCheckpoint(pending)->Name, u"third");
  EXPECT_EQ(d.GetLastCheckpoint(), pending);
  EXPECT_EQ(d.FindCheckpointByTag(u"t1"), cp);

  // The three messages.
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const EQuilletError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { d.GetCheckpointInfo(nullptr, tag, name, raise); }), "Parameter can't be NIL");
  EXPECT_EQ(message([&] { d.GetCheckpointItemNo(nullptr); }), "Parameter can't be NIL");
  Fixture other;
  other.doc.AddNamedCheckpointExTag(u"x", false, {});
  other.doc.AddNL(u"x", 0, 0);
  // A checkpoint belonging to another document is refused, even though it is valid there.
  EXPECT_EQ(message([&] { d.GetCheckpointItemNo(other.doc.GetItemCheckpoint(0)); }), "Invalid checkpoint data");
  EXPECT_EQ(message([&] { d.GetCheckpointByNo(4); }), "Invalid checkpoint index - 4");
  EXPECT_EQ(message([&] { d.GetCheckpointByNo(-1); }), "Invalid checkpoint index - -1");
  EXPECT_EQ(message([&] { d.GetItemTag(3); }), "Invalid item index - 3");
  EXPECT_EQ(message([&] { d.GetItemCheckpoint(-1); }), "Invalid item index - -1");

  // Deleting unlinks and frees the checkpoints of the items removed.
  d.DeleteItems(1, 1);
  EXPECT_EQ(d.CPCount(), 3);
  EXPECT_EQ(d.FindCheckpointByName(u"second"), nullptr);
  EXPECT_EQ(d.GetCheckpointByNo(1)->Name, u"third");
  EXPECT_EQ(d.GetPrevCheckpoint(d.GetCheckpointByNo(1))->Name, u"first");
  EXPECT_EQ(d.GetCheckpointItemNo(d.GetCheckpointByNo(1)), 1);
  // Removing "first" makes "third" the head of the list, and its Prev is cleared.
  EXPECT_TRUE(d.RemoveCheckpoint(0));
  EXPECT_EQ(d.GetFirstCheckpoint()->Name, u"third");
  EXPECT_EQ(d.GetFirstCheckpoint()->Prev, nullptr);
  // Clear drops all items and all checkpoints, the pending one included.
  d.Clear();
  EXPECT_EQ(d.CPCount(), 0);
  EXPECT_EQ(d.GetLineCount(), 0);
  EXPECT_EQ(d.GetFirstCheckpoint(), nullptr);
  EXPECT_EQ(d.FindCheckpointByName(u"end"), nullptr);
}

// The command line frees the plain text of drawn pages: what is freed reads as a clear
// error, items that others refer to stay, and edits are refused until the next Clear.
TEST(Document, ReleasedTextItemsStayOutOfReachUntilCleared) {
  Fixture f;
  TCustomQKData& d = f.doc;
  d.AddNamedCheckpointExTag(u"mark", false, {});
  d.AddNL(u"with a checkpoint", 0, 0);
  d.AddNL(u"plain", 0, 0);
  d.AddNLTag(u"a link", 0, 0, u"http://example.org/");
  d.AddItemR({}, Marker(0));
  d.AddNL(u"plain too", 0, 0);
  d.AddNL(u"after", 0, 0);
  // The last item, "after", lies at or beyond limit and so stays out of the release.
  const int count = d.GetItemCount(), limit = count - 1;
  std::vector<bool> plain;
  // An item counts as plain only if its exact type is TQKTextItemInfo and it has no extras. The
  // asserts below require both plain and non-plain items before limit, so both branches are
  // tested.
  for (int i = 0; i < count; ++i)
    plain.push_back(typeid(d.GetItem(i)) == typeid(TQKTextItemInfo) && !d.GetItem(i).HasExtras());
  ASSERT_GE(std::count(plain.begin(), plain.begin() + limit, true), 2);
  ASSERT_LT(std::count(plain.begin(), plain.begin() + limit, true), limit);
  // The item count is unchanged after release. Only plain items before limit throw on access, and
  // every other item stays readable.
  d.ReleaseTextItemsBefore(limit);
  EXPECT_EQ(d.GetItemCount(), count);
  for (int i = 0; i < count; ++i) {
    if (i < limit && plain[static_cast<size_t>(i)])
      EXPECT_THROW(d.GetItem(i), EQuilletError) << i;
    else
      EXPECT_NO_THROW(d.GetItem(i)) << i;
  }
  EXPECT_EQ(d.GetItemTextW(count - 1), u"after");
  // Adding and deleting both throw until Clear resets the document.
  EXPECT_THROW(d.AddNL(u"more", 0, 0), EQuilletError);
  EXPECT_THROW(d.DeleteItems(0, 1), EQuilletError);
  d.Clear();
  d.AddNL(u"again", 0, 0);
  EXPECT_EQ(d.GetItemTextW(0), u"again");
}

TEST(Document, DeleteItemsKeepsLineStarts) {
  Fixture f;
  f.doc.AddNL(u"a", 0, 0);
  f.doc.AddNL(u"b", 0, 1);
  // b starts paragraph 1 with a page break, and c continues b's line.
  f.doc.SetPageBreaksBeforeItems(1, true);
  f.doc.AddNL(u"c", 0, -1);
  // Deleting b hands its paragraph start, para 1 and page break on to c, which had only continued
  // b.
  f.doc.DeleteItems(1, 1);
  EXPECT_EQ(Dump(f.doc),
            "0 text style=0 para=0 Unicode \"a\"\n"
            "1 text style=0 para=1 PageBreakBefore,Unicode \"c\"\n");
  f.doc.DeleteItems(-5, 6);  // clipped: removes item 0
  EXPECT_EQ(f.doc.GetLineCount(), 1);
  EXPECT_TRUE(f.doc.IsParaStart(0));
  f.doc.DeleteItems(3, 10);  // nothing there
  EXPECT_EQ(f.doc.GetLineCount(), 1);
}

TEST(Document, MergingAdjacentTextItems) {
  auto build = [](TCustomQKData& d, std::vector<std::function<void(TCustomQKData&)>> steps) {
    for (auto& s : steps) s(d);
  };
  struct Case {
    const char* what;
    std::vector<std::function<void(TCustomQKData&)>> steps;
    const char* dump;
  };
  auto nl = [](std::u16string t, int32_t style, int32_t para) {
    return [=](TCustomQKData& d) { d.AddNL(t, style, para); };
  };
  auto cp = [](std::u16string name) { return [=](TCustomQKData& d) { d.AddNamedCheckpointExTag(name, false, {}); }; };
  // MassSimpleConcateAll joins neighbouring text items on one line when style and tag match. A
  // checkpoint on the second item keeps them apart. An empty first item passes its paragraph
  // start, page break and checkpoint to the next item, and an empty second item passes its
  // checkpoint back. Two checkpoints never end up on one item, and an empty item after a marker
  // stays.
  const Case cases[] = {
      {"same style joined",
       {nl(u"a", 0, 0), nl(u"b", 0, -1), nl(u"c", 0, -1)},
       "0 text style=0 para=0 Unicode \"abc\"\n"},
      {"other style kept",
       {nl(u"a", 0, 0), nl(u"b", 1, -1)},
       "0 text style=0 para=0 Unicode \"a\"\n1 text style=1 para=0 SameAsPrev,Unicode \"b\"\n"},
      {"new line kept",
       {nl(u"a", 0, 0), nl(u"b", 0, 1)},
       "0 text style=0 para=0 Unicode \"a\"\n1 text style=0 para=1 Unicode \"b\"\n"},
      {"a checkpoint on the second keeps them apart",
       {nl(u"a", 0, 0), cp(u"k"), nl(u"b", 0, -1)},
       "0 text style=0 para=0 Unicode \"a\"\n1 text style=0 para=0 SameAsPrev,Unicode \"b\" cp=\"k\"\n"},
      {"an empty first item gives its paragraph start, page break and checkpoint",
       {nl(u"x", 0, 0), cp(u"k"), nl(u"", 0, 2), [](TCustomQKData& d) { d.SetPageBreaksBeforeItems(1, true); },
        nl(u"y", 1, -1)},
       "0 text style=0 para=0 Unicode \"x\"\n1 text style=1 para=2 PageBreakBefore,Unicode \"y\" cp=\"k\"\n"},
      {"an empty second item gives its checkpoint",
       {nl(u"x", 1, 0), cp(u"k"), nl(u"", 0, -1)},
       "0 text style=1 para=0 Unicode \"x\" cp=\"k\"\n"},
      {"two checkpoints stay apart",
       {cp(u"j"), nl(u"", 0, 0), cp(u"k"), nl(u"y", 1, -1)},
       "0 text style=0 para=0 Unicode \"\" cp=\"j\"\n1 text style=1 para=0 SameAsPrev,Unicode \"y\" cp=\"k\"\n"},
      {"an empty item after a marker stays",
       {[](TCustomQKData& d) { d.AddItemR({}, Marker(0)); }, nl(u"", 0, -1)},
       "0 marker style=-11 para=0 -\n1 text style=0 para=0 SameAsPrev,Unicode \"\"\n"},
      {"different tags kept",
       {nl(u"a", 4, 0), [](TCustomQKData& d) { d.AddNLWTag(u"b", 4, -1, u"#x"); }},
       "0 text style=4 para=0 Unicode \"a\"\n1 text style=4 para=0 SameAsPrev,Unicode \"b\" tag=\"#x\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    build(f.doc, c.steps);
    // The checkpoint count is taken before merging. Afterwards each checkpoint's item must map
    // back to that same checkpoint.
    int cps = f.doc.CPCount();
    f.doc.MassSimpleConcateAll();
    EXPECT_EQ(Dump(f.doc), c.dump);
    EXPECT_EQ(f.doc.CPCount(), cps);
    for (int n = 0; n < f.doc.CPCount(); ++n) {
      const TQKCPInfo* k = f.doc.GetCheckpointByNo(n);
      EXPECT_EQ(f.doc.GetItemCheckpoint(f.doc.GetCheckpointItemNo(k)), k);
    }
  }
}

TEST(Document, MergingRespectsProtectionAndSubDocuments) {
  Fixture f;
  // Style 3 is protected from joining, so a and b stay apart while the empty third item still
  // goes. The merge also runs inside the sub-document, where p and q are joined.
  f.style.TextStyles[3].Protection.Include(qkprConcateProtect);
  f.doc.AddNL(u"a", 3, 0);
  f.doc.AddNL(u"b", 3, -1);
  f.doc.AddNL(u"", 3, -1);
  auto item = std::make_unique<TSubDocItem>(f.style, &f.doc);
  item->Sub.AddNL(u"p", 0, 0);
  item->Sub.AddNL(u"q", 0, -1);
  f.doc.AddItemR({}, std::move(item));
  f.doc.MassSimpleConcateAll();
  EXPECT_EQ(Dump(f.doc),
            "0 text style=3 para=0 Unicode \"a\"\n"
            "1 text style=3 para=0 SameAsPrev,Unicode \"b\"\n"
            "2 subdoc style=-71 para=0 -\n"
            "  cell 0,0:\n"
            "    0 text style=0 para=0 Unicode \"pq\"\n");
}

TEST(Document, InsertFirstQKFItem) {
  Fixture f;
  f.doc.AddNL(u"ab", 0, 0);
  auto joined = std::make_unique<TQKTextItemInfo>(0);
  joined->ItemOptions = TQKItemOptions{qkioSameAsPrev, qkioUnicode};
  int index = 1;
  // A SameAsPrev item with the previous item's style is merged into it, so nothing is added and
  // index stays 1.
  EXPECT_TRUE(f.doc.InsertFirstQKFItem(index, std::string("c\0", 2), std::move(joined)));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(f.doc.GetItemTextW(0), u"abc");

  auto other = std::make_unique<TQKTextItemInfo>(2);
  other->ItemOptions = TQKItemOptions{qkioSameAsPrev, qkioUnicode};
  // A different style gets its own item, and index advances to 2.
  EXPECT_TRUE(f.doc.InsertFirstQKFItem(index, std::string("d\0", 2), std::move(other)));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(f.doc.GetLineCount(), 2);

  // With qkprQKFInsertProtect on style 2, the insert is refused: false is returned and neither
  // index nor line count changes.
  f.style.TextStyles[2].Protection.Include(qkprQKFInsertProtect);
  auto refused = std::make_unique<TQKTextItemInfo>(2);
  refused->ItemOptions = TQKItemOptions{qkioSameAsPrev, qkioUnicode};
  EXPECT_FALSE(f.doc.InsertFirstQKFItem(index, std::string("e\0", 2), std::move(refused)));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(f.doc.GetLineCount(), 2);

  auto first = std::make_unique<TQKTextItemInfo>(1);
  first->ItemOptions = TQKItemOptions{qkioSameAsPrev};
  int zero = 0;
  // At index 0 the SameAsPrev request is overridden, so the item starts a paragraph.
  EXPECT_TRUE(f.doc.InsertFirstQKFItem(zero, "z", std::move(first)));
  EXPECT_TRUE(f.doc.IsParaStart(0));
  int bad = 9;
  // Index 9 lies beyond the two items and throws.
  EXPECT_THROW(f.doc.InsertFirstQKFItem(bad, "z", std::make_unique<TQKTextItemInfo>(0)), EQuilletError);
}

TEST(Document, Registry) {
  const char* msg = "Can't register Quillet item type - this StyleNo is already registered";
  // Built-in codes and non-negative codes are refused, all with one message. -9 is refused here
  // even though CreateItemOfStyle(-9) gives null below.
  for (int32_t code : {-1, -3, -9, -10, -11, -12, 0, 5}) {
    SCOPED_TRACE(code);
    try {
      RegisterItemClass(code, {"TWideItem", &MakeWide});
      ADD_FAILURE() << "accepted";
    } catch (const EQuilletError& e) {
      EXPECT_STREQ(e.what(), msg);
    }
  }
  // Registering the same name and factory again is accepted, while another name on -70 throws.
  // RegisterQKItemClasses may likewise be called more than once.
  RegisterItemClass(-70, {"TWideItem", &MakeWide});
  RegisterItemClass(-70, {"TWideItem", &MakeWide});  // the same pair again
  EXPECT_THROW(RegisterItemClass(-70, {"TOther", &MakeWide}), EQuilletError);
  RegisterQKItemClasses();
  RegisterQKItemClasses();

  struct Kind {
    int32_t code;
    const char* cls;
  };
  // Each created item must carry the class name and keep the code it was asked for;
  // kQKDefaultTextStyleNo also gives a text item.
  const Kind kinds[] = {{0, "TQKTextItemInfo"},     {kQKDefaultTextStyleNo, "TQKTextItemInfo"},
                        {-1, "TQKBreakItemInfo"},   {-3, "TQKGraphicItemInfo"},
                        {-4, "TQKHotspotItemInfo"}, {-5, "TQKControlItemInfo"},
                        {-6, "TQKBulletItemInfo"},  {-10, "TQKHotGraphicItemInfo"},
                        {-11, "TQKMarkerItemInfo"}, {-12, "TQKTabItemInfo"},
                        {-70, "TWideItem"}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.code);
    auto item = CreateItemOfStyle(k.code);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->ClassName(), k.cls);
    EXPECT_EQ(item->StyleNo, k.code);
  }
  // Codes with no registered class give null and do not throw.
  for (int32_t code : {-2, -7, -8, -9, -13, -71, INT32_MIN}) EXPECT_EQ(CreateItemOfStyle(code), nullptr) << code;
}

TEST(Document, ObjectItemsAndProperties) {
  Fixture f;
  // A break with width 3, dashed style, red colour and tag t.
  f.doc.AddBreakExTag(3, qkbsDashed, clRed, u"t");
  f.doc.AddPictureEx("pic", nullptr, -1, qkvaLeft);
  f.doc.AddHotspotExTag("hs", 1, 2, 7, 0, u"#top");
  f.doc.AddTab(2, -1);
  // The picture follows the full-width break, so it starts a paragraph.
  EXPECT_TRUE(f.doc.IsParaStart(1));                       // after a full-width line
  EXPECT_FALSE(f.doc.GetItem(1).GetBoolValue(qkbpValid));  // no picture
  EXPECT_TRUE(f.doc.GetItem(1).GetBoolValue(qkbpFloating));
  EXPECT_TRUE(f.doc.GetItem(0).GetBoolValue(qkbpFullWidth));
  EXPECT_TRUE(f.doc.GetItem(2).GetBoolValueEx(qkbpJump, f.style));
  EXPECT_EQ(f.doc.GetItem(3).GetAssociatedTextStyleNo(), 2);
  EXPECT_EQ(f.doc.ItemLength(3), 1);
  int32_t v = 0;
  // Spacing -4 is accepted, but it reads back as 0.
  EXPECT_TRUE(f.doc.SetItemExtraIntProperty(1, qkepSpacing, -4));
  EXPECT_TRUE(f.doc.GetItemExtraIntProperty(1, qkepSpacing, v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(f.doc.SetItemExtraIntProperty(0, qkepSpacing, 1));  // a line has no spacing
  EXPECT_TRUE(f.doc.GetItemExtraIntPropertyEx(0, TQKBreakItemInfo::kExtraLineWidth, v));
  EXPECT_EQ(v, 3);
  EXPECT_TRUE(f.doc.GetItemExtraIntPropertyEx(2, TQKHotspotItemInfo::kExtraHotImageIndex, v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(f.doc.SetItemExtraStrProperty(1, qkespAlt, u"alt"));
  std::u16string s;
  EXPECT_TRUE(f.doc.GetItemExtraStrProperty(1, qkespAlt, s));
  EXPECT_EQ(s, u"alt");
  TQKStyleLength width;
  TQKBreakStyle style;
  TColor color;
  f.doc.GetBreakInfo(0, width, style, color, s);
  EXPECT_EQ(style, qkbsDashed);
  // GetBreakInfo throws on an item that is not a break.
  EXPECT_THROW(f.doc.GetBreakInfo(1, width, style, color, s), EQuilletError);
  // Units of items follow the sheet.
  f.doc.ConvertItemsToDifferentUnits(qkstuTwips);
  f.doc.GetBreakInfo(0, width, style, color, s);
  EXPECT_EQ(width, 45);
}

TEST(Document, Dump) {
  Fixture f;
  f.doc.AddNamedCheckpointExTag(u"top", true, u"t");
  // Quotes and backslashes are escaped in the dump, é is written as UTF-8, and the pending
  // checkpoint gets its own "pending" line at the end.
  f.doc.AddNLWTag(u"say \"hi\"\\ \u00E9", 4, 0, u"#top");
  f.doc.GetItem(0).SetHint(u"tip");
  f.doc.AddPictureEx("logo", nullptr, -1, qkvaBaseline);
  f.doc.AddNamedCheckpointExTag(u"end", false, {});
  EXPECT_EQ(Dump(f.doc),
            "0 text style=4 para=0 Unicode \"say \\\"hi\\\"\\\\ \xC3\xA9\" cp=\"top\" cptag=\"t\" cpevent "
            "tag=\"#top\" hint=\"tip\"\n"
            "1 picture style=-3 para=0 SameAsPrev name=\"logo\" image=none\n"
            "pending cp=\"end\"\n");
}

TEST(Document, DocParametersAndStyles) {
  Fixture f;
  TCustomQKData cell(f.style, &f.doc);
  // A sub-document holds no parameters of its own. Asking with true creates them on the root, and
  // asking the root again returns the same pointer.
  EXPECT_EQ(cell.GetDocParameters(false), nullptr);
  TQKDocParameters* p = cell.GetDocParameters(true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(f.doc.GetDocParameters(false), p);
  EXPECT_EQ(&cell.GetRootData(), &f.doc);
  TFontInfo probe;
  probe.Assign(f.style.TextStyles[2]);
  // GetOrAddTextStyle finds the equal existing style 2. Once CharScale differs it adds a new
  // style, 6.
  EXPECT_EQ(cell.GetOrAddTextStyle(probe), 2);
  probe.CharScale = 90;
  EXPECT_EQ(cell.GetOrAddTextStyle(probe), 6);
}

}  // namespace
