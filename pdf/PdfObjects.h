// The in-memory tree of PDF objects (ISO 32000-1, 7.3) and their serialised forms.
//
// Direct objects are owned by their container. Indirect objects are owned by the
// cross-reference table (TPdfXref); containers refer to them through TPdfVirtualObject
// items, which hold only the object number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfWrite.h"

enum TPdfObjectType { otDirectObject, otIndirectObject, otVirtualObject };

class TPdfObjectMgr;

class TPdfObject {
 public:
  TPdfObject() = default;
  TPdfObject(const TPdfObject&) = delete;
  TPdfObject& operator=(const TPdfObject&) = delete;
  virtual ~TPdfObject() = default;

  TPdfObjectType ObjectType() const { return FObjectType; }
  int32_t ObjectNumber() const { return FObjectNumber; }
  // A positive number makes the object indirect, anything else direct.
  void SetObjectNumber(int32_t number);
  int32_t GenerationNumber() const { return FGenerationNumber; }
  bool SaveAtTheEnd = false;
  void ForceSaveNow() { SaveAtTheEnd = false; }

  // Writes the value. The base version records an indirect object as the one being
  // written (its number keys encryption); every override calls it first.
  virtual void WriteBodyTo(TPdfWrite& w);
  // True when the serialised value starts with a delimiter.
  virtual bool IsSelfDelimited() const { return false; }

  // The value of a direct object, "N G R" for any other.
  void WriteTo(TPdfWrite& w);
  // "N G obj\n" body "\nendobj\n"; EPdfInvalidOperation "WriteValueTo" when not indirect.
  void WriteValueTo(TPdfWrite& w);

 protected:
  TPdfObjectType FObjectType = otDirectObject;
  int32_t FObjectNumber = -1;
  int32_t FGenerationNumber = 0;
};

class TPdfNull : public TPdfObject {
 public:
  void WriteBodyTo(TPdfWrite& w) override;
};

class TPdfBoolean : public TPdfObject {
 public:
  explicit TPdfBoolean(bool v = false) : Value(v) {}
  void WriteBodyTo(TPdfWrite& w) override;
  bool Value;
};

class TPdfNumber : public TPdfObject {
 public:
  explicit TPdfNumber(int32_t v = 0) : Value(v) {}
  void WriteBodyTo(TPdfWrite& w) override;
  int32_t Value;
};

class TPdfReal : public TPdfObject {
 public:
  explicit TPdfReal(double v = 0) : Value(v) {}
  void WriteBodyTo(TPdfWrite& w) override;
  double Value;
};

// Byte text in the document's code page, written as a literal string.
class TPdfText : public TPdfObject {
 public:
  explicit TPdfText(std::string v = {}) : Value(std::move(v)) {}
  void WriteBodyTo(TPdfWrite& w) override;
  bool IsSelfDelimited() const override { return true; }
  std::string Value;
};

// Bytes written unchanged (PDF syntax built by the engine). In an encrypted document
// every string inside it is encrypted for the object being written, unless the text is
// marked NeverEncrypt (the file identifier).
class TPdfRawText : public TPdfText {
 public:
  explicit TPdfRawText(std::string v = {}, bool neverEncrypt = false)
      : TPdfText(std::move(v)), NeverEncrypt(neverEncrypt) {}
  // Each "%" is replaced by the next integer; with more "%" than integers the text from
  // the first unmatched "%" is appended unchanged.
  static std::unique_ptr<TPdfRawText> CreateFmt(std::string_view format, std::initializer_list<int64_t> values);
  void WriteBodyTo(TPdfWrite& w) override;
  bool IsSelfDelimited() const override { return false; }
  bool NeverEncrypt;
};

// A literal string that is never encrypted ("O" and "U" of the encryption dictionary).
class TPdfClearText : public TPdfText {
 public:
  using TPdfText::TPdfText;
  void WriteBodyTo(TPdfWrite& w) override;
};

class TPdfName : public TPdfText {
 public:
  using TPdfText::TPdfText;
  void WriteBodyTo(TPdfWrite& w) override;
};

// UTF-8 text: a literal string when every character reads the same in code page 1252
// and PDFDocEncoding, else a UTF-16 string with a byte-order mark.
class TPdfTextUTF8 : public TPdfObject {
 public:
  explicit TPdfTextUTF8(std::string utf8 = {}) : Value(std::move(utf8)) {}
  void WriteBodyTo(TPdfWrite& w) override;
  bool IsSelfDelimited() const override { return true; }
  std::string Value;
};

// The same, read and written as UTF-16.
class TPdfTextString : public TPdfTextUTF8 {
 public:
  explicit TPdfTextString(std::u16string_view v = {});
  std::u16string GetValue() const;
  void SetValue(std::u16string_view v);
};

class TPdfVirtualObject : public TPdfObject {
 public:
  explicit TPdfVirtualObject(int32_t number);
};

class TPdfArray : public TPdfObject {
 public:
  explicit TPdfArray(TPdfObjectMgr* mgr = nullptr) : ObjectMgr(mgr) {}
  static std::unique_ptr<TPdfArray> FromIntegers(std::initializer_list<int32_t> values, TPdfObjectMgr* mgr = nullptr);
  static std::unique_ptr<TPdfArray> FromWords(const uint16_t* values, size_t count, TPdfObjectMgr* mgr = nullptr);
  static std::unique_ptr<TPdfArray> CreateNames(std::initializer_list<std::string_view> names,
                                                TPdfObjectMgr* mgr = nullptr);
  static std::unique_ptr<TPdfArray> CreateReals(std::initializer_list<double> values, TPdfObjectMgr* mgr = nullptr);

  void WriteBodyTo(TPdfWrite& w) override;
  bool IsSelfDelimited() const override { return true; }

  // Appends a direct object; returns its index.
  int AddItem(std::unique_ptr<TPdfObject> item);
  // Appends a reference to an indirect object; an existing reference to the same
  // number is not added again and its index is returned.
  int AddRef(const TPdfObject& indirect);
  void InsertItem(int index, std::unique_ptr<TPdfObject> item);
  void InsertRef(int index, const TPdfObject& indirect);
  // The item, a reference resolved through ObjectMgr (nothing without one).
  TPdfObject* Items(int index) const;
  TPdfObject* RawItem(int index) const;
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TPdfName* FindName(std::string_view name) const;
  bool RemoveName(std::string_view name);
  void Clear() { FItems.clear(); }

  TPdfObjectMgr* ObjectMgr;

 private:
  void NoteRef(const TPdfObject& item);

  std::vector<std::unique_ptr<TPdfObject>> FItems;
  int32_t FLargestRef = 0;  // no reference held has a larger number
};

class TPdfArray;
class TPdfDictionary;

struct TPdfDictionaryElement {
  std::string Key;
  std::unique_ptr<TPdfObject> Value;
  bool IsInternal = false;
};

class TPdfDictionary : public TPdfObject {
 public:
  explicit TPdfDictionary(TPdfObjectMgr* mgr = nullptr) : ObjectMgr(mgr) {}
  void WriteBodyTo(TPdfWrite& w) override;
  bool IsSelfDelimited() const override { return true; }
  // "<<" own entries, then those of `secondary`, ">>".
  void WriteEntries(TPdfWrite& w, const TPdfDictionary* secondary);

  // Replaces any entry with the same key, then appends. A missing value raises
  // EPdfInvalidValue "TPdfDictionaryElement". Returns the stored value.
  TPdfObject& AddItem(std::string_view key, std::unique_ptr<TPdfObject> value, bool internal = false);
  // A reference to an indirect object.
  void AddRef(std::string_view key, const TPdfObject& indirect);
  void AddName(std::string_view key, std::string_view name);
  void AddNumber(std::string_view key, int32_t value);
  void AddReal(std::string_view key, double value);
  void AddBoolean(std::string_view key, bool value);
  void AddItemText(std::string_view key, std::string_view bytes);
  void AddItemTextUTF8(std::string_view key, std::string_view utf8);
  void AddItemTextString(std::string_view key, std::u16string_view text);
  bool RemoveItem(std::string_view key);

  // The first entry with that key (a reference resolved through ObjectMgr), or nothing.
  TPdfObject* ValueByName(std::string_view key) const;
  TPdfNumber* PdfNumberByName(std::string_view key) const;
  TPdfReal* PdfRealByName(std::string_view key) const;
  TPdfText* PdfTextByName(std::string_view key) const;
  TPdfName* PdfNameByName(std::string_view key) const;
  TPdfDictionary* PdfDictionaryByName(std::string_view key) const;
  TPdfArray* PdfArrayByName(std::string_view key) const;
  TPdfBoolean* PdfBooleanByName(std::string_view key) const;
  std::string PdfTextValueByName(std::string_view key) const;
  std::string PdfTextUTF8ValueByName(std::string_view key) const;
  std::u16string PdfTextStringValueByName(std::string_view key) const;
  // The "Type" name, empty when absent.
  std::string TypeOf() const;
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  const TPdfDictionaryElement& Items(int index) const { return FItems.at(static_cast<size_t>(index)); }

  TPdfObjectMgr* ObjectMgr;

 private:
  std::vector<TPdfDictionaryElement> FItems;
};

class TPdfOptionalContentGroup : public TPdfDictionary {
 public:
  using TPdfDictionary::TPdfDictionary;
};

// The cross-reference owner of indirect objects.
class TPdfObjectMgr {
 public:
  virtual ~TPdfObjectMgr() = default;
  // Takes a direct object, makes it indirect and returns it.
  virtual TPdfObject& AddObject(std::unique_ptr<TPdfObject> object) = 0;
  virtual TPdfObject* GetObject(int32_t number) const = 0;
};

// Resolves a reference item through `mgr`; a direct item is returned as is.
TPdfObject* PdfResolve(TPdfObject* item, const TPdfObjectMgr* mgr);
