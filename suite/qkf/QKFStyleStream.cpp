/*
 * Converts text, paragraph and list style collections, and style templates, to component-stream
 * bytes and back, using per-type property descriptor tables instead of per-field code. Writing
 * emits a collection with one list per style, holding the properties whose descriptors report them
 * as stored; collection-typed properties such as tabs and list levels go to a nested writer.
 * Reading resets each new item to its descriptor defaults before applying the properties found, so
 * omitted properties come back as defaults. Type mismatches and unknown names are skipped and
 * reported through the caller's flag, while structural damage throws EQKFStreamError. Templates
 * are checked for consistent parent and next links once the whole collection has been read.
 */
#include "suite/qkf/QKFStyleStream.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "suite/model/QKStyleInfos.h"
#include "suite/model/QKStyleProps.h"
#include "suite/qkf/QKFComponentStream.h"

namespace {

// Upper bounds on what one stream may create: beyond them the stream is refused.
constexpr int kMaxStyles = 65536;
// The limit on nested collections counts the items of each nested collection separately, such as
// the tabs of one paragraph style or the levels of one list style.
constexpr int kMaxNested = 4096;

// Writes one non-collection property value in the form that ReadValue accepts for the same
// descriptor type. Collection properties write nothing here, because WriteItem hands them to its
// nested callback.
template <class T>
void WriteValue(TQKFStreamWriter& w, const T& obj, const TQKPropDescriptor<T>& d) {
  switch (d.Type) {
    case TQKPropType::Integer:
      w.WriteInteger(d.GetInt(obj));
      return;
    case TQKPropType::Boolean:
      w.WriteBoolean(d.GetInt(obj) != 0);
      return;
    case TQKPropType::String:
      w.WriteString(d.GetString(obj));
      return;
    case TQKPropType::Enum: {
      const int64_t v = d.GetInt(obj);
      // An ordinal that has a name is written as an identifier. One outside the table, such as 7
      // when there are 3 names, falls back to a plain integer, which the reader passes to
      // SetOrdinal.
      if (v >= 0 && v < static_cast<int64_t>(d.Idents.size()))
        w.WriteIdent(d.Idents[static_cast<size_t>(v)]);
      else
        w.WriteInteger(v);
      return;
    }
    case TQKPropType::Set: {
      const auto bits = static_cast<uint64_t>(d.GetInt(obj));
      std::vector<std::string_view> ids;
      // Only the first 64 names can map to bits of the 64-bit value, and a set bit with no name is
      // dropped.
      for (size_t i = 0; i < d.Idents.size() && i < 64; ++i)
        if (bits & (1ull << i)) ids.push_back(d.Idents[i]);
      w.WriteSet(ids);
      return;
    }
    case TQKPropType::Color:
    case TQKPropType::Charset:
    case TQKPropType::Cursor: {
      const auto v = static_cast<int32_t>(d.GetInt(obj));
      std::string_view id = d.Type == TQKPropType::Color     ? ColorToIdent(static_cast<TColor>(v))
                            : d.Type == TQKPropType::Charset ? CharsetToIdent(v)
                                                             : CursorToIdent(v);
      // An empty identifier means the value has no name, so the raw number is written instead.
      if (!id.empty())
        w.WriteIdent(id);
      else
        w.WriteInteger(v);
      return;
    }
    case TQKPropType::Collection:
      return;
  }
}

// Writes one item as a list of stored properties in descriptor order. Each collection-typed
// property goes to `nested`, which writes it or writes nothing and applies its own emptiness
// check.
template <class T, class Nested>
void WriteItem(TQKFStreamWriter& w, const T& obj, std::span<const TQKPropDescriptor<T>> props, Nested nested) {
  w.WriteListBegin();
  for (const auto& d : props) {
    if (d.Type == TQKPropType::Collection) {
      nested(w, obj, d.Name);
      continue;
    }
    if (!d.IsStored(obj)) continue;
    w.WritePropName(d.Name);
    WriteValue(w, obj, d);
  }
  w.WriteEnd();
}

// The stored properties of `obj` with `prefix` before each name (a sub-object's
// properties, "TextStyle.FontName").
template <class T>
void WritePrefixedProps(TQKFStreamWriter& w, const T& obj, std::span<const TQKPropDescriptor<T>> props,
                        std::string_view prefix) {
  // Reused for every property, so each prefixed name is built in the same buffer.
  std::string name;
  for (const auto& d : props) {
    if (d.Type == TQKPropType::Collection || !d.IsStored(obj)) continue;
    name.assign(prefix).append(d.Name);
    w.WritePropName(name);
    WriteValue(w, obj, d);
  }
}

// Read-only and collection properties are left as constructed, and all others get their descriptor
// defaults. This matters because writers omit unstored properties, so the reader must see defaults
// for them rather than whatever the new object held.
template <class T>
void ResetToDefaults(T& obj, std::span<const TQKPropDescriptor<T>> props) {
  for (const auto& d : props) {
    if (d.ReadOnly || d.Type == TQKPropType::Collection) continue;
    if (d.Type == TQKPropType::String) {
      if (d.SetString) d.SetString(obj, d.DefaultString);
    } else if (d.SetInt) {
      d.SetInt(obj, d.DefaultInt);
    }
  }
}

template <class T>
void ReadValue(TQKFStreamReader& r, T& obj, const TQKPropDescriptor<T>& d, const char* kind, bool& unknown) {
  const TQKFValueType t = r.ReadValueType();
  // A value whose stream type does not fit the descriptor is still consumed, which keeps the
  // reader aligned on the next property name, and it is reported as unknown.
  auto skip = [&] {
    r.SkipValueOf(t);
    unknown = true;
  };
  switch (d.Type) {
    case TQKPropType::Integer:
      if (!r.IsIntegerType(t)) return skip();
      if (d.SetInt) d.SetInt(obj, r.ReadIntegerOf(t));
      return;
    case TQKPropType::Boolean:
      // A boolean accepts the dedicated true and false types or any integer, where nonzero means
      // true.
      if (t == vaTrue || t == vaFalse) {
        if (d.SetInt) d.SetInt(obj, t == vaTrue);
        return;
      }
      if (!r.IsIntegerType(t)) return skip();
      if (d.SetInt) d.SetInt(obj, r.ReadIntegerOf(t) != 0);
      return;
    case TQKPropType::String:
      if (t != vaString && t != vaLString && t != vaWString && t != vaUTF8String) return skip();
      if (d.SetString) d.SetString(obj, r.ReadStringOf(t));
      return;
    case TQKPropType::Enum:
      if (t == vaIdent) {
        // The value has already been consumed. A setter that rejects the name or ordinal only
        // raises the unknown flag and leaves the property as it was.
        if (!d.SetIdent(obj, r.ReadIdentOf(t))) unknown = true;
        return;
      }
      if (!r.IsIntegerType(t)) return skip();
      if (!d.SetOrdinal(obj, r.ReadIntegerOf(t))) unknown = true;
      return;
    case TQKPropType::Set: {
      if (t != vaSet) {
        // Only ModifiedProps turns a type mismatch into a stream error; a mismatch on any other
        // set property is skipped.
        if (d.Name == "ModifiedProps")
          throw EQKFStreamError(std::string("Invalid value of property ModifiedProps (") + kind + ")");
        return skip();
      }
      const std::vector<std::string> ids = r.ReadSetBody();
      std::vector<std::string_view> known;
      // Names the descriptor lacks are flagged and dropped, and the set is assigned from the known
      // names alone. For example, {a, zz} where only a is known gives {a}. The views in `known`
      // point into `ids`, which outlives the SetIdents call.
      for (const std::string& id : ids) {
        bool found = false;
        for (std::string_view k : d.Idents) found = found || k == id;
        if (found)
          known.push_back(id);
        else
          unknown = true;
      }
      d.SetIdents(obj, known);
      return;
    }
    case TQKPropType::Color:
    case TQKPropType::Charset:
    case TQKPropType::Cursor: {
      if (t == vaIdent) {
        const std::string id = r.ReadIdentOf(t);
        std::optional<int32_t> v = d.Type == TQKPropType::Color     ? IdentToColor(id)
                                   : d.Type == TQKPropType::Charset ? IdentToCharset(id)
                                                                    : IdentToCursor(id);
        // An identifier with no colour, charset or cursor meaning leaves the property unchanged.
        if (!v) {
          unknown = true;
          return;
        }
        if (d.SetInt) d.SetInt(obj, *v);
        return;
      }
      if (!r.IsIntegerType(t)) return skip();
      if (d.SetInt) d.SetInt(obj, r.ReadIntegerOf(t));
      return;
    }
    case TQKPropType::Collection:
      return skip();
  }
}

// Reads the items of a collection (the vaCollection byte already read): `add` gives
// a new object for each item; `nested` reads a collection property of it and returns
// false when the name is not one.
template <class T, class Add, class Nested>
void ReadCollection(TQKFStreamReader& r, std::span<const TQKPropDescriptor<T>> props, const char* kind, int maxItems,
                    Add add, Nested nested, bool& unknown) {
  // The limit check comes before the item is created, so a stream with maxItems + 1 items throws
  // before making the extra object.
  int count = 0;
  while (!r.EndOfList()) {
    if (++count > maxItems) throw EQKFStreamError("too many items in a collection");
    if (r.IsIntegerType(r.PeekValueType())) r.ReadInteger();  // the item's order value
    r.ReadExpected(vaList);
    T& obj = add();
    ResetToDefaults(obj, props);
    while (!r.EndOfList()) {
      const std::string name = r.ReadPropName();
      // The nested callback looks at each name first, so names it handles never reach the
      // descriptor lookup.
      if (nested(r, obj, name)) continue;
      const TQKPropDescriptor<T>* d = FindProp(props, name);
      // A collection-typed name that `nested` did not take cannot be read as a scalar, so it is
      // skipped like an unknown name.
      if (!d || d->Type == TQKPropType::Collection) {
        r.SkipValue();
        unknown = true;
        continue;
      }
      ReadValue(r, obj, *d, kind, unknown);
    }
  }
}

// Nothing is written for an empty tab list, so the reader sees no Tabs property and keeps the
// item's tabs as the new object had them.
void WriteTabs(TQKFStreamWriter& w, const TQKTabInfos& tabs, std::string_view name) {
  if (tabs.Empty()) return;
  w.WritePropName(name);
  w.WriteValueType(vaCollection);
  for (const TQKTabInfo& tab : tabs.Items())
    WriteItem(w, tab, TabInfoProps(), [](TQKFStreamWriter&, const TQKTabInfo&, std::string_view) {});
  w.WriteEnd();
}

void ReadTabs(TQKFStreamReader& r, TQKTabInfos& target, bool& unknown) {
  r.ReadExpected(vaCollection);
  // Tabs are gathered in a local vector and put into `target` only after the whole collection has
  // parsed, so a throw partway through leaves the previous tabs in place.
  std::vector<TQKTabInfo> tabs;
  ReadCollection<TQKTabInfo>(
      r, TabInfoProps(), "tab", kMaxNested, [&]() -> TQKTabInfo& { return tabs.emplace_back(); },
      [](TQKFStreamReader&, TQKTabInfo&, const std::string&) { return false; }, unknown);
  target.Clear();
  for (const TQKTabInfo& t : tabs) target.Add(t);
}

void WriteLevels(TQKFStreamWriter& w, const std::vector<TQKListLevel>& levels, std::string_view name) {
  if (levels.empty()) return;
  w.WritePropName(name);
  w.WriteValueType(vaCollection);
  for (const TQKListLevel& level : levels)
    WriteItem(w, level, ListLevelProps(), [](TQKFStreamWriter&, const TQKListLevel&, std::string_view) {});
  w.WriteEnd();
}

void ReadLevels(TQKFStreamReader& r, std::vector<TQKListLevel>& levels, bool& unknown) {
  r.ReadExpected(vaCollection);
  // Unlike ReadTabs, this clears the levels first and fills them in place, so a throw leaves a
  // partial list.
  levels.clear();
  ReadCollection<TQKListLevel>(
      r, ListLevelProps(), "list level", kMaxNested, [&]() -> TQKListLevel& { return levels.emplace_back(); },
      [](TQKFStreamReader&, TQKListLevel&, const std::string&) { return false; }, unknown);
}

constexpr std::string_view kTemplateText = "TextStyle.";
constexpr std::string_view kTemplatePara = "ParaStyle.";
constexpr std::string_view kTemplateList = "ListStyle.";
// This name begins with kTemplateList, so the reader must test for it before testing the ListStyle
// prefix.
constexpr std::string_view kTemplateLevels = "ListStyle.Levels";

// Ids are unique; links name a template of the collection, and following parents
// never comes back to where it started. Everything here is linear in the count.
void CheckTemplateLinks(TQKStyleTemplateCollection& templates) {
  // Ids of zero or below are never registered, so links to them are also treated as missing below.
  const int n = templates.Count();
  std::unordered_map<int32_t, int> byId;
  for (int i = 0; i < n; ++i) {
    const int32_t id = templates[i].PeekId();
    if (id > 0 && !byId.emplace(id, i).second)
      throw EQKFStreamError("two style templates have the id " + std::to_string(id));
  }
  auto find = [&](int32_t id) {
    const auto it = byId.find(id);
    return it == byId.end() ? -1 : it->second;
  };
  // Dangling parent or next ids are reset to -1 instead of being refused.
  for (int i = 0; i < n; ++i) {
    TQKStyleTemplate& t = templates[i];
    if (t.ParentId != -1 && find(t.ParentId) < 0) t.ParentId = -1;
    if (t.NextId != -1 && find(t.NextId) < 0) t.NextId = -1;
  }
  // Walks up the parent chain from each template using three states. A kDone template is never
  // walked again, so each template joins a path only once, and NextId links are not walked at all.
  enum : uint8_t { kNew, kOnPath, kDone };
  std::vector<uint8_t> state(static_cast<size_t>(n), kNew);
  std::vector<int> path;
  // Example: A's parent is B, B's parent is C, and C's parent is A. Starting at A, the path
  // becomes A, B, C, and `at` returns to A while it is still kOnPath, so C's parent is cut. A walk
  // that reaches a kDone template ends without cutting.
  for (int i = 0; i < n; ++i) {
    path.clear();
    int at = i;
    while (at >= 0 && state[static_cast<size_t>(at)] == kNew) {
      state[static_cast<size_t>(at)] = kOnPath;
      path.push_back(at);
      at = templates[at].ParentId == -1 ? -1 : find(templates[at].ParentId);
    }
    // Back on the path walked now: the last template's parent closes a ring.
    if (at >= 0 && state[static_cast<size_t>(at)] == kOnPath) templates[path.back()].ParentId = -1;
    for (int k : path) state[static_cast<size_t>(k)] = kDone;
  }
}

}  // namespace

// Uses the framing the readers expect: vaCollection, one list per style, then the end marker. Text
// styles have no nested collections, so the nested writer does nothing.
std::string QKFWriteTextStyles(const TFontInfos& styles) {
  TQKFStreamWriter w;
  w.WriteValueType(vaCollection);
  for (int i = 0; i < styles.Count(); ++i)
    WriteItem(w, styles.ItemAt(i), FontInfoProps(), [](TQKFStreamWriter&, const TFontInfo&, std::string_view) {});
  w.WriteEnd();
  return std::move(w.Data());
}

std::string QKFWriteParaStyles(const TParaInfos& styles) {
  TQKFStreamWriter w;
  w.WriteValueType(vaCollection);
  for (int i = 0; i < styles.Count(); ++i)
    WriteItem(w, styles.ItemAt(i), ParaInfoProps(),
              [](TQKFStreamWriter& ww, const TParaInfo& p, std::string_view name) {
                if (name == "Tabs") WriteTabs(ww, p.Tabs, name);
              });
  w.WriteEnd();
  return std::move(w.Data());
}

std::string QKFWriteListStyles(const TQKListInfos& styles) {
  TQKFStreamWriter w;
  w.WriteValueType(vaCollection);
  for (int i = 0; i < styles.Count(); ++i)
    WriteItem(w, styles.ItemAt(i), ListInfoProps(),
              [](TQKFStreamWriter& ww, const TQKListInfo& l, std::string_view name) {
                if (name == "Levels") WriteLevels(ww, l.Levels, name);
              });
  w.WriteEnd();
  return std::move(w.Data());
}

void QKFReadTextStyles(std::string_view data, TFontInfos& styles, bool& unknownProperties) {
  TQKFStreamReader r(data);
  r.ReadExpected(vaCollection);
  // The collection is cleared before parsing, so a damaged stream leaves it partly filled when the
  // error propagates.
  styles.Clear();
  ReadCollection<TFontInfo>(
      r, FontInfoProps(), "text", kMaxStyles, [&]() -> TFontInfo& { return styles.Add(); },
      [](TQKFStreamReader&, TFontInfo&, const std::string&) { return false; }, unknownProperties);
}

void QKFReadParaStyles(std::string_view data, TParaInfos& styles, bool& unknownProperties) {
  TQKFStreamReader r(data);
  r.ReadExpected(vaCollection);
  styles.Clear();
  ReadCollection<TParaInfo>(
      r, ParaInfoProps(), "paragraph", kMaxStyles, [&]() -> TParaInfo& { return styles.Add(); },
      [&](TQKFStreamReader& rr, TParaInfo& p, const std::string& name) {
        if (name != "Tabs") return false;
        ReadTabs(rr, p.Tabs, unknownProperties);
        return true;
      },
      unknownProperties);
}

void QKFReadListStyles(std::string_view data, TQKListInfos& styles, bool& unknownProperties) {
  TQKFStreamReader r(data);
  r.ReadExpected(vaCollection);
  styles.Clear();
  ReadCollection<TQKListInfo>(
      r, ListInfoProps(), "list", kMaxStyles, [&]() -> TQKListInfo& { return styles.Add(); },
      [&](TQKFStreamReader& rr, TQKListInfo& l, const std::string& name) {
        if (name != "Levels") return false;
        ReadLevels(rr, l.Levels, unknownProperties);
        return true;
      },
      unknownProperties);
}

// Each template becomes one flat list: its own properties without a prefix, then its styles
// flattened under name prefixes instead of nested items.
std::string QKFWriteStyleTemplates(const TQKStyleTemplateCollection& templates) {
  TQKFStreamWriter w;
  w.WriteValueType(vaCollection);
  for (int i = 0; i < templates.Count(); ++i) {
    const TQKStyleTemplate& t = templates[i];
    w.WriteListBegin();
    WritePrefixedProps(w, t, StyleTemplateProps(), "");
    // The template's styles go through the style sheet's descriptors; the properties
    // only sheet styles have stay at their defaults and are not written.
    TFontInfo text;
    text.Assign(t.TextStyle);
    // Unicode is set on the copy that is written, whatever the template's text style held.
    text.Unicode = true;
    WritePrefixedProps(w, text, FontInfoProps(), kTemplateText);
    TParaInfo para;
    para.Assign(t.ParaStyle);
    WritePrefixedProps(w, para, ParaInfoProps(), kTemplatePara);
    WriteTabs(w, para.Tabs, "ParaStyle.Tabs");
    // The list style as a sheet's list style would be written, its levels a nested collection.
    WritePrefixedProps<TQKListInfo>(w, t.ListStyle, ListInfoProps(), kTemplateList);
    WriteLevels(w, t.ListStyle.Levels, kTemplateLevels);
    w.WriteEnd();
  }
  w.WriteEnd();
  return std::move(w.Data());
}

void QKFReadStyleTemplates(std::string_view data, TQKStyleTemplateCollection& templates, bool& unknownProperties) {
  TQKFStreamReader r(data);
  r.ReadExpected(vaCollection);
  templates.Clear();
  // Each template's styles are read into sheet styles first, then copied over.
  std::vector<std::unique_ptr<TFontInfo>> texts;
  std::vector<std::unique_ptr<TParaInfo>> paras;
  ReadCollection<TQKStyleTemplate>(
      r, StyleTemplateProps(), "style template", kMaxStyles,
      [&]() -> TQKStyleTemplate& {
        texts.push_back(std::make_unique<TFontInfo>());
        ResetToDefaults<TFontInfo>(*texts.back(), FontInfoProps());
        paras.push_back(std::make_unique<TParaInfo>());
        ResetToDefaults<TParaInfo>(*paras.back(), ParaInfoProps());
        return templates.Add();
      },
      [&](TQKFStreamReader& rr, TQKStyleTemplate& t, const std::string& name) {
        const std::string_view n = name;
        // The collection names are tested before their prefixes. Otherwise "ParaStyle.Tabs" or
        // "ListStyle.Levels" would reach the property lookup as collections and be refused.
        if (n == "ParaStyle.Tabs") {
          ReadTabs(rr, paras.back()->Tabs, unknownProperties);
          return true;
        }
        if (n == kTemplateLevels) {
          ReadLevels(rr, t.ListStyle.Levels, unknownProperties);
          return true;
        }
        if (n.starts_with(kTemplateList)) {
          const auto* d = FindProp(ListInfoProps(), n.substr(kTemplateList.size()));
          if (!d || d->Type == TQKPropType::Collection) return false;
          ReadValue<TQKListInfo>(rr, t.ListStyle, *d, "list", unknownProperties);
          return true;
        }
        if (n.starts_with(kTemplateText)) {
          const auto* d = FindProp(FontInfoProps(), n.substr(kTemplateText.size()));
          // Returning false sends the name on to the template's own descriptors, where it is
          // skipped and flagged if it is not found.
          if (!d) return false;
          ReadValue(rr, *texts.back(), *d, "text", unknownProperties);
          return true;
        }
        if (n.starts_with(kTemplatePara)) {
          const auto* d = FindProp(ParaInfoProps(), n.substr(kTemplatePara.size()));
          if (!d || d->Type == TQKPropType::Collection) return false;
          ReadValue(rr, *paras.back(), *d, "paragraph", unknownProperties);
          return true;
        }
        return false;
      },
      unknownProperties);
  // The styles are copied by matching index only after every template has been read.
  for (int i = 0; i < templates.Count(); ++i) {
    templates[i].TextStyle.Assign(*texts[static_cast<size_t>(i)]);
    templates[i].ParaStyle.Assign(*paras[static_cast<size_t>(i)]);
  }
  // Link checking waits until all ids are known, because a parent may appear after its child.
  CheckTemplateLinks(templates);
}
