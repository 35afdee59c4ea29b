/*
 * Tests the property descriptor tables that read, write and decide whether to store each field of
 * font, paragraph, tab, list and list-level styles. A descriptor is looked up by name with
 * FindProp and written through typed setters: SetInt, SetString, SetIdent, SetIdents and
 * SetOrdinal. The identifier tables translate colour, charset and cursor names to numbers and
 * back. An unknown name or value gives nullopt or an empty string.
 */
#include <gtest/gtest.h>

#include <set>

#include "suite/model/QKStyleProps.h"

namespace {

// Every descriptor of a class reports its default for a new object, names are unique,
// and enumeration defaults are valid identifiers.
template <class T>
void CheckDefaults(std::span<const TQKPropDescriptor<T>> props, const T& fresh) {
  std::set<std::string_view> names;
  for (const auto& p : props) {
    SCOPED_TRACE(std::string(p.Name));
    // insert(...).second is false for a name already seen, so any duplicate descriptor name fails
    // here.
    EXPECT_TRUE(names.insert(p.Name).second);
    // A non-empty Unicode bullet is always stored, even the default one.
    EXPECT_EQ(p.IsStored(fresh), p.Name == "FormatStringWCode");
    if (p.Type == TQKPropType::Enum) {
      // DefaultInt is an index into Idents, so it must be below their count.
      EXPECT_LT(p.DefaultInt, static_cast<int64_t>(p.Idents.size()));
    }
    if (p.Type != TQKPropType::Collection) {
      // Collection descriptors are exempt, but every other descriptor must have an integer or a
      // string getter.
      EXPECT_TRUE(p.GetInt || p.GetString);
    }
  }
}

TEST(StyleProps, DefaultsMatchNewStyles) {
  TFontInfo font;
  font.Unicode = true;  // as created inside a style sheet
  CheckDefaults(FontInfoProps(), font);
  CheckDefaults(ParaInfoProps(), TParaInfo{});
  CheckDefaults(TabInfoProps(), TQKTabInfo{});
  CheckDefaults(ListInfoProps(), TQKListInfo{});
  CheckDefaults(ListLevelProps(), TQKListLevel{});
}

TEST(StyleProps, BindStreamValues) {
  TParaInfo para;
  auto props = ParaInfoProps();
  ASSERT_NE(FindProp(props, "Border.Width"), nullptr);
  // A dotted name reaches a nested member, here the border's width.
  FindProp(props, "Border.Width")->SetInt(para, 3);
  EXPECT_EQ(para.Border.Width, 3);
  EXPECT_TRUE(FindProp(props, "Border.Width")->IsStored(para));
  EXPECT_TRUE(FindProp(props, "Alignment")->SetIdent(para, "qkaCenter"));
  EXPECT_EQ(para.Alignment, qkaCenter);
  // An unknown identifier is rejected with false, and so is an ordinal past the enumeration's
  // range. Either way the stored alignment is left for the next check.
  EXPECT_FALSE(FindProp(props, "Alignment")->SetIdent(para, "qkaNowhere"));
  EXPECT_FALSE(FindProp(props, "Alignment")->SetOrdinal(para, 5));
  EXPECT_TRUE(FindProp(props, "Alignment")->SetOrdinal(para, qkaJustify));
  EXPECT_EQ(para.Alignment, qkaJustify);
  EXPECT_TRUE(FindProp(props, "Alignment")->SetIdent(para, "qkaCenter"));
  const std::string_view opts[] = {"qkpaoKeepWithNext", "qkpaoNoWrap"};
  EXPECT_TRUE(FindProp(props, "Options")->SetIdents(para, opts));
  EXPECT_EQ(para.Options, (TQKParaOptions{qkpaoKeepWithNext, qkpaoNoWrap}));
  // A negative space before is clamped to 0, as the next check shows.
  FindProp(props, "SpaceBefore")->SetInt(para, -4);
  EXPECT_EQ(para.SpaceBefore(), 0);
  FindProp(props, "Background.BorderOffsets.Bottom")->SetInt(para, 7);
  EXPECT_EQ(para.Background.BorderOffsets.Bottom, 7);
  const std::string_view modified[] = {"qkpiTabs", "qkpiCustom5"};
  EXPECT_TRUE(FindProp(props, "ModifiedProps")->SetIdents(para, modified));
  EXPECT_EQ(para.ModifiedProperties, (TQKParaInfoProperties{qkpiTabs, qkpiCustom5}));
  EXPECT_EQ(FindProp(props, "NoSuchProperty"), nullptr);

  TFontInfo font;
  auto fprops = FontInfoProps();
  // SizeDouble holds twice the Size value, so 12 becomes 24.
  FindProp(fprops, "Size")->SetInt(font, 12);
  EXPECT_EQ(font.SizeDouble, 24);
  // Only one of the two size properties is stored. Size is stored while SizeDouble is even, and
  // SizeDouble once it is odd, since 23 has no whole Size.
  EXPECT_TRUE(FindProp(fprops, "Size")->IsStored(font));
  EXPECT_FALSE(FindProp(fprops, "SizeDouble")->IsStored(font));
  font.SizeDouble = 23;
  EXPECT_FALSE(FindProp(fprops, "Size")->IsStored(font));
  EXPECT_TRUE(FindProp(fprops, "SizeDouble")->IsStored(font));
  // SingleSymbols is marked ReadOnly, yet SetInt still turns 1 into the two protection flags
  // checked below.
  FindProp(fprops, "SingleSymbols")->SetInt(font, 1);
  EXPECT_EQ(font.Protection, (TQKProtectOptions{qkprStyleProtect, qkprDoNotAutoSwitch}));
  EXPECT_TRUE(FindProp(fprops, "SingleSymbols")->ReadOnly);
  const std::string_view styles[] = {"fsBold", "fsUnderline"};
  EXPECT_TRUE(FindProp(fprops, "Style")->SetIdents(font, styles));
  EXPECT_EQ(font.Style, (TFontStyles{fsBold, fsUnderline}));
  // The charset name is resolved through the identifier table first and stored as a number.
  FindProp(fprops, "Charset")->SetInt(font, *IdentToCharset("RUSSIAN_CHARSET"));
  EXPECT_EQ(font.Charset, 204);
  FindProp(fprops, "FontName")->SetString(font, u"Tahoma");
  EXPECT_EQ(font.FontName, u"Tahoma");
}

TEST(StyleProps, IdentifierTables) {
  EXPECT_EQ(IdentToColor("clWindowText"), -16777208);
  EXPECT_EQ(IdentToColor("clNone"), 536870911);
  EXPECT_EQ(IdentToColor("clRed"), 0x0000FF);
  // An unknown colour name gives nullopt, and a colour with no name gives an empty string.
  EXPECT_EQ(IdentToColor("clNotAColour"), std::nullopt);
  EXPECT_EQ(ColorToIdent(clBtnShadow), "clBtnShadow");
  EXPECT_EQ(ColorToIdent(0x123456), "");
  EXPECT_EQ(CharsetToIdent(1), "DEFAULT_CHARSET");
  EXPECT_EQ(IdentToCursor("crHandPoint"), -21);
  // Cursor 101, the default jump cursor, has no identifier.
  EXPECT_EQ(CursorToIdent(101), "");
  EXPECT_EQ(kFontInfoPropertyIdents[qkfiHoverUnderlineColor], "qkfiHoverUnderlineColor");
  EXPECT_EQ(kParaInfoPropertyIdents[qkpiOutlineLevel], "qkpiOutlineLevel");
}

TEST(StyleProps, ListLevelCodes) {
  TQKListLevel level;
  auto props = ListLevelProps();
  // The WCode form takes four hex digits per UTF-16 unit.
  FindProp(props, "FormatStringWCode")->SetString(level, u"2022");
  EXPECT_EQ(level.FormatStringW, u"\u2022");
  // GetString returns the same hex form that was set.
  EXPECT_EQ(FindProp(props, "FormatStringWCode")->GetString(level), u"2022");
  // With the bullet held through the code form, the plain FormatStringW property is not stored.
  EXPECT_FALSE(FindProp(props, "FormatStringW")->IsStored(level));
  FindProp(props, "FormatStringCode")->SetString(level, u"25303A732E");  // "%0:s." in 1252
  EXPECT_EQ(level.FormatString, u"%0:s.");
  FindProp(props, "FormatStringCodeW")->SetString(level, u"00E9");
  EXPECT_EQ(level.FormatString, u"\u00E9");
  FindProp(props, "FormatStringCodeW")->SetString(level, u"00E");  // not whole groups
  EXPECT_EQ(level.FormatString, u"");
  // A non-hex digit clears the value as well.
  FindProp(props, "FormatStringWCode")->SetString(level, u"00ZZ");
  EXPECT_EQ(level.FormatStringW, u"");
  TQKListInfo list;
  // LstID writes the identifier that ListID reads back.
  FindProp(ListInfoProps(), "LstID")->SetInt(list, 1234);
  EXPECT_EQ(list.ListID(), 1234);
}

}  // namespace
