// Property descriptors of the style classes: the names, types, defaults and
// identifiers under which the component-streaming reader of QKF files finds the
// properties of text, paragraph, tab, list and list-level styles, with accessors to
// read and write them. Sub-object properties have dotted names ("Border.Width").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "suite/model/QKFontInfo.h"
#include "suite/model/QKListInfo.h"
#include "suite/model/QKParaInfo.h"
#include "suite/model/QKStyleTemplates.h"
#include "suite/model/QKTabInfos.h"

enum class TQKPropType {
  Integer,
  Boolean,
  String,      // UTF-16 text
  Enum,        // an identifier of `Idents`, by ordinal
  Set,         // identifiers of `Idents`; the value holds bit 1 << ordinal per element
  Color,       // a colour identifier (ColorToIdent) or an integer
  Charset,     // a charset identifier (CharsetToIdent) or an integer
  Cursor,      // a cursor identifier (CursorToIdent) or an integer
  Collection,  // a nested collection (tabs of a paragraph, levels of a list)
};

template <class T>
struct TQKPropDescriptor {
  std::string_view Name;
  TQKPropType Type;
  std::span<const std::string_view> Idents;  // Enum and Set
  int64_t DefaultInt = 0;                    // every type but String and Collection
  std::u16string_view DefaultString;         // String
  int64_t (*GetInt)(const T&) = nullptr;
  void (*SetInt)(T&, int64_t) = nullptr;
  std::u16string (*GetString)(const T&) = nullptr;
  void (*SetString)(T&, std::u16string_view) = nullptr;
  bool (*Stored)(const T&) = nullptr;  // when set, decides IsStored
  bool Defined = false;                // a property of the stream that is not a published field
  bool ReadOnly = false;               // read from streams, never written ("SingleSymbols")

  // Whether a writer stores the property: `Stored` when given, else the value differs
  // from its default.
  bool IsStored(const T& obj) const;
  // Sets an Enum property from its ordinal; false when the ordinal has no identifier.
  bool SetOrdinal(T& obj, int64_t ordinal) const;
  // Sets an Enum property from its identifier; false for an unknown identifier.
  bool SetIdent(T& obj, std::string_view ident) const;
  // Sets a Set property from its element identifiers; false for an unknown one.
  bool SetIdents(T& obj, std::span<const std::string_view> idents) const;
};

std::span<const TQKPropDescriptor<TFontInfo>> FontInfoProps();
std::span<const TQKPropDescriptor<TParaInfo>> ParaInfoProps();
std::span<const TQKPropDescriptor<TQKTabInfo>> TabInfoProps();
std::span<const TQKPropDescriptor<TQKListInfo>> ListInfoProps();
std::span<const TQKPropDescriptor<TQKListLevel>> ListLevelProps();
// A style template's own properties (name, id, links, kind, valid-property sets).
std::span<const TQKPropDescriptor<TQKStyleTemplate>> StyleTemplateProps();

// The descriptor of a property by its exact name, or nullptr.
template <class T>
const TQKPropDescriptor<T>* FindProp(std::span<const TQKPropDescriptor<T>> props, std::string_view name) {
  for (const auto& p : props)
    if (p.Name == name) return &p;
  return nullptr;
}

// Identifiers of the enumerations and sets, indexed by ordinal.
extern const std::span<const std::string_view> kFontInfoPropertyIdents;  // qkfiFontName ...
extern const std::span<const std::string_view> kParaInfoPropertyIdents;  // qkpiFirstIndent ...

// Identifier tables of the streaming format: colours (clBlack, clWindowText, clNone
// ...), character sets (ANSI_CHARSET ...), cursors (crDefault ...).
std::optional<int32_t> IdentToColor(std::string_view ident);
std::string_view ColorToIdent(TColor color);  // empty when the colour has no identifier
std::optional<int32_t> IdentToCharset(std::string_view ident);
std::string_view CharsetToIdent(int32_t charset);
std::optional<int32_t> IdentToCursor(std::string_view ident);
std::string_view CursorToIdent(int32_t cursor);

// Hexadecimal text of the list-level string properties: 4 digits per UTF-16 unit
// ("FormatStringWCode", "FormatStringCodeW") or 2 per byte of the system ANSI form
// ("FormatStringCode"). Decoding text that is not whole groups of hex digits gives "".
std::u16string EncodeHex16(std::u16string_view text);
std::u16string DecodeHex16(std::u16string_view hex);
std::u16string EncodeHexAnsi(std::u16string_view text);
std::u16string DecodeHexAnsi(std::u16string_view hex);
