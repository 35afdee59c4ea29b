// A UTF-16 string that most items leave empty (a hyperlink target, a tooltip): one
// pointer wide, with the text on the heap only when there is some. A document of a
// million paragraphs holds a million items, so the two such fields of an item cost 16
// bytes instead of 64. Reads give a `const std::u16string&` (an empty one when unset).
#pragma once

#include <memory>
#include <string>
#include <string_view>

class TQKItemString {
 public:
  TQKItemString() = default;
  TQKItemString(std::u16string text) { Assign(std::move(text)); }               // NOLINT: a string is one
  TQKItemString(const char16_t* text) : TQKItemString(std::u16string(text)) {}  // NOLINT
  TQKItemString(const TQKItemString& o) { *this = o; }
  TQKItemString(TQKItemString&&) noexcept = default;
  TQKItemString& operator=(const TQKItemString& o) {
    if (this != &o) Assign(o.Get());
    return *this;
  }
  TQKItemString& operator=(TQKItemString&&) noexcept = default;
  TQKItemString& operator=(std::u16string text) {
    Assign(std::move(text));
    return *this;
  }
  TQKItemString& operator=(std::u16string_view text) { return *this = std::u16string(text); }
  TQKItemString& operator=(const char16_t* text) { return *this = std::u16string(text); }

  const std::u16string& Get() const { return FText ? *FText : Empty(); }
  operator const std::u16string&() const { return Get(); }  // NOLINT: reads as the string
  bool empty() const { return !FText; }
  size_t size() const { return Get().size(); }

  friend bool operator==(const TQKItemString& a, const TQKItemString& b) { return a.Get() == b.Get(); }
  friend bool operator==(const TQKItemString& a, std::u16string_view b) { return a.Get() == b; }
  friend bool operator==(const TQKItemString& a, const char16_t* b) { return a.Get() == b; }

  static const std::u16string& Empty() {
    static const std::u16string kEmpty;
    return kEmpty;
  }

 private:
  void Assign(std::u16string text) {
    if (text.empty())
      FText.reset();
    else if (FText)
      *FText = std::move(text);
    else
      FText = std::make_unique<std::u16string>(std::move(text));
  }

  std::unique_ptr<std::u16string> FText;
};
