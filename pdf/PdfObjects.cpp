/*
 * Serialises the PDF object model to a TPdfWrite and keeps its containers. Each WriteBodyTo first
 * calls the base version, which puts an indirect object's numbers in the writer's context before
 * anything nested is written. Nested objects print inline when direct and as "n g R" references
 * otherwise, while WriteValueTo wraps an indirect object in "obj ... endobj". Arrays and
 * dictionaries own their items and hold references as TPdfVirtualObject numbers, which PdfResolve
 * turns into objects through the object manager on lookup.
 */
#include "pdf/PdfObjects.h"

#include <algorithm>

#include "pdf/PdfEncryption.h"
#include "pdf/PdfErrors.h"
#include "platform/CodePages.h"

namespace {

// Gives -1 for any non-hex character, which the hex-string decoder below uses to pass over white
// space.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Writes raw PDF syntax with every literal and hexadecimal string encrypted for the
// object being written. Dictionary brackets "<<" ">>" and everything else are copied.
void WriteRawEncrypted(TPdfWrite& w, std::string_view raw) {
  // A single pass: "<<" is tested before a lone "<" so a dictionary opening is never taken for a
  // hex string, and each string is decoded to its bytes, encrypted in place and written back as
  // the same kind of string.
  TPdfEncryption& enc = *w.Context()->Encryption;
  size_t i = 0;
  while (i < raw.size()) {
    char c = raw[i];
    if (c == '<' && i + 1 < raw.size() && raw[i + 1] == '<') {
      w.Add("<<");
      i += 2;
    } else if (c == '<') {
      std::string bytes;
      int high = -1;
      for (++i; i < raw.size() && raw[i] != '>'; ++i) {
        int v = HexValue(raw[i]);
        if (v < 0) continue;  // white space inside hex strings is allowed
        if (high < 0) {
          high = v;
        } else {
          bytes += static_cast<char>(high << 4 | v);
          high = -1;
        }
      }
      // An odd digit count pads the last nibble with zero, so "<ABC>" yields the bytes AB C0.
      if (high >= 0) bytes += static_cast<char>(high << 4);
      if (i < raw.size()) ++i;  // the closing ">"
      auto* p = reinterpret_cast<uint8_t*>(bytes.data());
      enc.EncryptBuffer(p, p, bytes.size());
      w.Add('<').AddHex(bytes).Add('>');
    } else if (c == '(') {
      std::string bytes;
      // Unescaped balanced parentheses belong to the string: "(a(b)c)" decodes to a(b)c, and only
      // the ")" that brings depth to zero ends it.
      int depth = 1;
      for (++i; i < raw.size(); ++i) {
        char ch = raw[i];
        if (ch == '\\' && i + 1 < raw.size()) {
          char e = raw[++i];
          switch (e) {
            case 'n':
              bytes += '\n';
              break;
            case 'r':
              bytes += '\r';
              break;
            case 't':
              bytes += '\t';
              break;
            case 'b':
              bytes += '\b';
              break;
            case 'f':
              bytes += '\f';
              break;
            case '\n':
              break;
            default:
              // One to three octal digits form a byte, masked to eight bits: "\101" gives 65, "\7"
              // alone gives 7 and "\777" gives 0xFF.
              if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int k = 0; k < 2 && i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7'; ++k)
                  v = v * 8 + (raw[++i] - '0');
                bytes += static_cast<char>(v & 0xFF);
              } else {
                bytes += e;
              }
          }
          continue;
        }
        if (ch == '(') ++depth;
        if (ch == ')' && --depth == 0) break;
        bytes += ch;
      }
      if (i < raw.size()) ++i;  // the closing ")"
      auto* p = reinterpret_cast<uint8_t*>(bytes.data());
      enc.EncryptBuffer(p, p, bytes.size());
      w.Add('(').AddEscape(bytes).Add(')');
    } else {
      w.Add(c);
      ++i;
    }
  }
}

// True when the code point reads the same as a code page 1252 byte and as a
// PDFDocEncoding byte (ISO 32000-1, D.2), so a literal string keeps its meaning.
bool SameInLiteral(char32_t c) {
  if (c >= 0x18 && c <= 0x1F) return false;  // breve, caron... in PDFDocEncoding
  if (c < 0x80) return true;
  if (c < 0xA0) return false;                // PDFDocEncoding puts other characters here
  if (c == 0xA0 || c == 0xAD) return false;  // euro sign and undefined in PDFDocEncoding
  // For example U+00E9 passes, while U+2014 or any UTF-16 surrogate unit is above 0xFF and fails.
  return c <= 0xFF;
}

}  // namespace

// A positive number makes the object indirect; zero or a negative number turns it back into a
// direct object that WriteTo writes inline.
void TPdfObject::SetObjectNumber(int32_t number) {
  FObjectNumber = number;
  FObjectType = number > 0 ? otIndirectObject : otDirectObject;
}

void TPdfObject::WriteBodyTo(TPdfWrite& w) {
  // Direct objects leave the context untouched, so values nested in an indirect object are written
  // while that object's numbers are still current.
  if (FObjectNumber > 0 && FObjectType == otIndirectObject && w.Context()) {
    w.Context()->ObjectNumber = FObjectNumber;
    w.Context()->GenerationNumber = FGenerationNumber;
  }
}

void TPdfObject::WriteTo(TPdfWrite& w) {
  // Virtual objects also take the reference branch, so an entry holding number 12 with generation
  // 0 prints as "12 0 R".
  if (FObjectType == otDirectObject) {
    WriteBodyTo(w);
  } else {
    w.AddWithSpace(FObjectNumber).AddWithSpace(FGenerationNumber).Add('R');
  }
}

void TPdfObject::WriteValueTo(TPdfWrite& w) {
  // Direct and virtual objects raise EPdfInvalidOperation here.
  if (FObjectType != otIndirectObject) throw EPdfInvalidOperation("WriteValueTo");
  w.AddWithSpace(FObjectNumber).AddWithSpace(FGenerationNumber).Add("obj\n");
  WriteBodyTo(w);
  w.Add("\nendobj\n");
}

void TPdfNull::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  w.Add("null");
}

void TPdfBoolean::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  w.Add(Value ? "true" : "false");
}

void TPdfNumber::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  w.Add(Value);
}

void TPdfReal::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  w.Add(Value);
}

void TPdfText::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  // Code pages are never taken from the locale here, so byte text is always a literal.
  w.Add('(').AddEscapeContent(Value).Add(')');
}

// Each '%' takes the next value in decimal, with no format letters: "% 0 R" with {12} gives "12 0
// R". Once values run out the rest is copied unchanged, '%' included; surplus values are ignored.
std::unique_ptr<TPdfRawText> TPdfRawText::CreateFmt(std::string_view format, std::initializer_list<int64_t> values) {
  std::string out;
  auto it = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (it == values.end()) {
      out.append(format.substr(i));
      break;
    }
    out += std::to_string(*it++);
  }
  return std::make_unique<TPdfRawText>(std::move(out));
}

void TPdfRawText::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  // NeverEncrypt writes the raw text unchanged even in an encrypted file; otherwise every string
  // inside it is re-encoded by WriteRawEncrypted.
  if (w.Encrypted() && !NeverEncrypt) {
    WriteRawEncrypted(w, Value);
  } else {
    w.Add(Value);
  }
}

void TPdfClearText::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  w.Add('(').AddEscape(Value).Add(')');
}

void TPdfName::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  w.Add('/').AddEscapeName(Value);
}

void TPdfTextUTF8::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  // The text goes to UTF-16 first; if every unit passes SameInLiteral it is written as a
  // one-byte-per-unit literal, so "Café" stays a literal, while a single em dash sends the whole
  // value through AddUnicodeString.
  std::u16string u16 = plat::Utf8ToUtf16(Value);
  std::string bytes;
  bytes.reserve(u16.size());
  bool literal = true;
  for (char16_t c : u16) {
    if (!SameInLiteral(c)) {
      literal = false;
      break;
    }
    bytes += static_cast<char>(c);
  }
  if (literal) {
    w.Add('(').AddEscapeContent(bytes).Add(')');
  } else {
    w.AddUnicodeString(u16);
  }
}

TPdfTextString::TPdfTextString(std::u16string_view v) : TPdfTextUTF8(plat::Utf16ToUtf8(v)) {}

std::u16string TPdfTextString::GetValue() const { return plat::Utf8ToUtf16(Value); }

void TPdfTextString::SetValue(std::u16string_view v) { Value = plat::Utf16ToUtf8(v); }

// A placeholder holding only an object number, resolved through an object manager by PdfResolve.
TPdfVirtualObject::TPdfVirtualObject(int32_t number) {
  FObjectType = otVirtualObject;
  FObjectNumber = number;
}

TPdfObject* PdfResolve(TPdfObject* item, const TPdfObjectMgr* mgr) {
  // Non-virtual items, null included, come back unchanged; a virtual item resolves through mgr and
  // gives null when there is no manager.
  if (!item || item->ObjectType() != otVirtualObject) return item;
  return mgr ? mgr->GetObject(item->ObjectNumber()) : nullptr;
}

std::unique_ptr<TPdfArray> TPdfArray::FromIntegers(std::initializer_list<int32_t> values, TPdfObjectMgr* mgr) {
  auto a = std::make_unique<TPdfArray>(mgr);
  for (int32_t v : values) a->AddItem(std::make_unique<TPdfNumber>(v));
  return a;
}

std::unique_ptr<TPdfArray> TPdfArray::FromWords(const uint16_t* values, size_t count, TPdfObjectMgr* mgr) {
  auto a = std::make_unique<TPdfArray>(mgr);
  for (size_t i = 0; i < count; ++i) a->AddItem(std::make_unique<TPdfNumber>(values[i]));
  return a;
}

std::unique_ptr<TPdfArray> TPdfArray::CreateNames(std::initializer_list<std::string_view> names, TPdfObjectMgr* mgr) {
  auto a = std::make_unique<TPdfArray>(mgr);
  for (auto n : names) a->AddItem(std::make_unique<TPdfName>(std::string(n)));
  return a;
}

std::unique_ptr<TPdfArray> TPdfArray::CreateReals(std::initializer_list<double> values, TPdfObjectMgr* mgr) {
  auto a = std::make_unique<TPdfArray>(mgr);
  for (double v : values) a->AddItem(std::make_unique<TPdfReal>(v));
  return a;
}

void TPdfArray::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  w.Add('[');
  for (size_t i = 0; i < FItems.size(); ++i) {
    // A space goes between items only when the next one does not report IsSelfDelimited, keeping
    // "1 2" apart while letting delimited values follow the previous item directly.
    if (i > 0 && !FItems[i]->IsSelfDelimited()) w.Add(' ');
    FItems[i]->WriteTo(w);
  }
  w.Add(']');
}

int TPdfArray::AddItem(std::unique_ptr<TPdfObject> item) {
  if (!item) throw EPdfInvalidValue("TPdfArray.AddItem");
  // Recording the largest referenced number here is what lets AddRef and InsertRef skip their
  // search.
  NoteRef(*item);
  FItems.push_back(std::move(item));
  return ItemCount() - 1;
}

int TPdfArray::AddRef(const TPdfObject& indirect) {
  // Returns the index of an existing reference to the same number instead of adding a second; only
  // virtual items are compared.
  if (indirect.ObjectType() == otDirectObject) throw EPdfInvalidOperation("TPdfArray.AddRef");
  // A number above every one referenced so far cannot be here yet: the kids of a page
  // tree node grow by one new page at a time, and are not searched for each.
  if (indirect.ObjectNumber() <= FLargestRef)
    for (size_t i = 0; i < FItems.size(); ++i) {
      if (FItems[i]->ObjectType() == otVirtualObject && FItems[i]->ObjectNumber() == indirect.ObjectNumber())
        return static_cast<int>(i);
    }
  return AddItem(std::make_unique<TPdfVirtualObject>(indirect.ObjectNumber()));
}

void TPdfArray::InsertItem(int index, std::unique_ptr<TPdfObject> item) {
  if (!item) throw EPdfInvalidValue("TPdfArray.InsertItem");
  // An index out of range, such as -1 or ItemCount() + 1, appends at the end.
  if (index < 0 || index > ItemCount()) index = ItemCount();
  NoteRef(*item);
  FItems.insert(FItems.begin() + index, std::move(item));
}

void TPdfArray::InsertRef(int index, const TPdfObject& indirect) {
  if (indirect.ObjectType() == otDirectObject) throw EPdfInvalidOperation("TPdfArray.InsertRef");
  // Unlike AddRef, a number already present is left as it is and nothing is inserted or returned.
  if (indirect.ObjectNumber() <= FLargestRef)
    for (auto& it : FItems)
      if (it->ObjectType() == otVirtualObject && it->ObjectNumber() == indirect.ObjectNumber()) return;
  InsertItem(index, std::make_unique<TPdfVirtualObject>(indirect.ObjectNumber()));
}

void TPdfArray::NoteRef(const TPdfObject& item) {
  if (item.ObjectType() == otVirtualObject) FLargestRef = std::max(FLargestRef, item.ObjectNumber());
}

TPdfObject* TPdfArray::RawItem(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return FItems[static_cast<size_t>(index)].get();
}

// Unlike RawItem, references are followed, so an unresolvable reference reads as null.
TPdfObject* TPdfArray::Items(int index) const { return PdfResolve(RawItem(index), ObjectMgr); }

// Only name objects held directly are matched; a reference to a name is not followed, and the
// first match wins.
TPdfName* TPdfArray::FindName(std::string_view name) const {
  for (auto& it : FItems)
    if (auto* n = dynamic_cast<TPdfName*>(it.get()); n && n->Value == name) return n;
  return nullptr;
}

bool TPdfArray::RemoveName(std::string_view name) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if (auto* n = dynamic_cast<TPdfName*>(it->get()); n && n->Value == name) {
      FItems.erase(it);
      return true;
    }
  }
  return false;
}

void TPdfDictionary::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  WriteEntries(w, nullptr);
}

void TPdfDictionary::WriteEntries(TPdfWrite& w, const TPdfDictionary* secondary) {
  w.Add("<<");
  // Entries of this dictionary come first, then those of secondary, inside one "<< >>"; a key
  // present in both is written twice.
  for (const TPdfDictionary* d : {static_cast<const TPdfDictionary*>(this), secondary}) {
    if (!d) continue;
    for (auto& e : d->FItems) {
      // Internal entries can be found by ValueByName but are never written to the file.
      if (e.IsInternal) continue;
      w.Add('/').AddEscapeName(e.Key);
      if (!e.Value->IsSelfDelimited()) w.Add(' ');
      e.Value->WriteTo(w);
    }
  }
  w.Add(">>");
}

// Any entry with the same key is removed first and the new one appended, so replacing a key moves
// it to the end of the written order; a null value throws before that removal, leaving the old
// entry.
TPdfObject& TPdfDictionary::AddItem(std::string_view key, std::unique_ptr<TPdfObject> value, bool internal) {
  if (!value) throw EPdfInvalidValue("TPdfDictionaryElement");
  RemoveItem(key);
  FItems.push_back(TPdfDictionaryElement{std::string(key), std::move(value), internal});
  return *FItems.back().Value;
}

void TPdfDictionary::AddRef(std::string_view key, const TPdfObject& indirect) {
  if (indirect.ObjectType() == otDirectObject) throw EPdfInvalidOperation("TPdfDictionary.AddRef");
  // Only the object number is stored, so the dictionary does not own the target.
  AddItem(key, std::make_unique<TPdfVirtualObject>(indirect.ObjectNumber()));
}

void TPdfDictionary::AddName(std::string_view key, std::string_view name) {
  AddItem(key, std::make_unique<TPdfName>(std::string(name)));
}

void TPdfDictionary::AddNumber(std::string_view key, int32_t value) {
  AddItem(key, std::make_unique<TPdfNumber>(value));
}

void TPdfDictionary::AddReal(std::string_view key, double value) { AddItem(key, std::make_unique<TPdfReal>(value)); }

void TPdfDictionary::AddBoolean(std::string_view key, bool value) {
  AddItem(key, std::make_unique<TPdfBoolean>(value));
}

void TPdfDictionary::AddItemText(std::string_view key, std::string_view bytes) {
  AddItem(key, std::make_unique<TPdfText>(std::string(bytes)));
}

void TPdfDictionary::AddItemTextUTF8(std::string_view key, std::string_view utf8) {
  AddItem(key, std::make_unique<TPdfTextUTF8>(std::string(utf8)));
}

void TPdfDictionary::AddItemTextString(std::string_view key, std::u16string_view text) {
  AddItem(key, std::make_unique<TPdfTextString>(text));
}

bool TPdfDictionary::RemoveItem(std::string_view key) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if (it->Key == key) {
      FItems.erase(it);
      return true;
    }
  }
  return false;
}

// A linear search for the first matching key; a reference is resolved, so a missing target reads
// as null just like a missing key.
TPdfObject* TPdfDictionary::ValueByName(std::string_view key) const {
  for (auto& e : FItems)
    if (e.Key == key) return PdfResolve(e.Value.get(), ObjectMgr);
  return nullptr;
}

// The typed getters return null both for a missing key and for a value of another type, e.g.
// PdfNumberByName on a TPdfReal entry.
TPdfNumber* TPdfDictionary::PdfNumberByName(std::string_view key) const {
  return dynamic_cast<TPdfNumber*>(ValueByName(key));
}
TPdfReal* TPdfDictionary::PdfRealByName(std::string_view key) const {
  return dynamic_cast<TPdfReal*>(ValueByName(key));
}
TPdfText* TPdfDictionary::PdfTextByName(std::string_view key) const {
  return dynamic_cast<TPdfText*>(ValueByName(key));
}
TPdfName* TPdfDictionary::PdfNameByName(std::string_view key) const {
  return dynamic_cast<TPdfName*>(ValueByName(key));
}
TPdfDictionary* TPdfDictionary::PdfDictionaryByName(std::string_view key) const {
  return dynamic_cast<TPdfDictionary*>(ValueByName(key));
}
TPdfArray* TPdfDictionary::PdfArrayByName(std::string_view key) const {
  return dynamic_cast<TPdfArray*>(ValueByName(key));
}
TPdfBoolean* TPdfDictionary::PdfBooleanByName(std::string_view key) const {
  return dynamic_cast<TPdfBoolean*>(ValueByName(key));
}

std::string TPdfDictionary::PdfTextValueByName(std::string_view key) const {
  auto* t = PdfTextByName(key);
  return t ? t->Value : std::string();
}

std::string TPdfDictionary::PdfTextUTF8ValueByName(std::string_view key) const {
  // Accepts TPdfTextUTF8 and its subclass TPdfTextString; any other value, or none, gives an empty
  // string.
  auto* t = dynamic_cast<TPdfTextUTF8*>(ValueByName(key));
  return t ? t->Value : std::string();
}

std::u16string TPdfDictionary::PdfTextStringValueByName(std::string_view key) const {
  return plat::Utf8ToUtf16(PdfTextUTF8ValueByName(key));
}

std::string TPdfDictionary::TypeOf() const {
  auto* n = PdfNameByName("Type");
  return n ? n->Value : std::string();
}
