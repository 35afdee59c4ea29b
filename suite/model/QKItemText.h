// The characters of one item, kept as compactly as a document of a million paragraphs
// needs: 16 bytes in the item, up to 8 stored bytes inside it, longer text in one heap
// block of exactly its size. UTF-16LE text whose characters all lie below U+0100 (what
// most Western documents hold) stores only the low byte of each unit and is widened
// again when read, which halves it.
//
// The value is always the raw bytes the item was given (see QKTextStorage.h): size(),
// str(), operator[] and comparisons see the UTF-16LE bytes whatever the storage.
// Readers that want characters ask for them directly (Utf16), which never builds the
// raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class TQKItemText {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  TQKItemText() noexcept : FHeap(nullptr) {}
  TQKItemText(std::string_view raw) : TQKItemText() { Assign(raw); }           // NOLINT: raw bytes are text
  TQKItemText(const std::string& raw) : TQKItemText(std::string_view(raw)) {}  // NOLINT
  TQKItemText(const char* raw) : TQKItemText(std::string_view(raw)) {}         // NOLINT
  TQKItemText(const TQKItemText& o);
  TQKItemText(TQKItemText&& o) noexcept;
  ~TQKItemText() { Release(); }

  TQKItemText& operator=(const TQKItemText& o);
  TQKItemText& operator=(TQKItemText&& o) noexcept;
  TQKItemText& operator=(std::string_view raw) {
    Assign(raw);
    return *this;
  }
  TQKItemText& operator=(const std::string& raw) { return *this = std::string_view(raw); }
  TQKItemText& operator=(const char* raw) { return *this = std::string_view(raw); }

  TQKItemText& operator+=(std::string_view raw);
  TQKItemText& operator+=(const std::string& raw) { return *this += std::string_view(raw); }
  TQKItemText& operator+=(const TQKItemText& o);

  // Raw bytes.
  size_t size() const noexcept { return FHalf ? 2 * static_cast<size_t>(FCount) : FCount; }
  bool empty() const noexcept { return FCount == 0; }
  void clear() noexcept;
  char operator[](size_t i) const;
  std::string str() const;
  operator std::string() const { return str(); }  // NOLINT: reads as the raw bytes
  // The raw bytes: a view of the storage itself when it holds them as they are, else
  // built in `scratch`.
  std::string_view Raw(std::string& scratch) const;

  // UTF-16 units [first, first + count) of text held as UTF-16LE (an odd last byte is
  // not a unit), clipped to the text.
  std::u16string Utf16(size_t first = 0, size_t count = npos) const;
  size_t Utf16Length() const noexcept { return FHalf ? FCount : FCount / 2; }

  friend bool operator==(const TQKItemText& a, std::string_view b);
  friend bool operator==(const TQKItemText& a, const std::string& b) { return a == std::string_view(b); }
  friend bool operator==(const TQKItemText& a, const char* b) { return a == std::string_view(b); }
  friend bool operator==(const TQKItemText& a, const TQKItemText& b);
  friend std::ostream& operator<<(std::ostream& out, const TQKItemText& t);

 private:
  static constexpr uint32_t kInlineBytes = sizeof(char*);

  const char* Stored() const noexcept { return FCount <= kInlineBytes ? FInline : FHeap; }
  char* Stored() noexcept { return FCount <= kInlineBytes ? FInline : FHeap; }
  // Makes room for `count` stored bytes, keeping the first `keep`; `grow` leaves spare
  // room on the heap for later appends.
  char* Reserve(size_t count, size_t keep, bool grow);
  void Assign(std::string_view raw);
  void Release() noexcept;

  union {
    char* FHeap;
    char FInline[kInlineBytes];
  };
  uint32_t FCount = 0;  // stored bytes
  bool FHalf = false;   // the stored bytes are the low bytes of UTF-16LE units whose high bytes are zero
};
