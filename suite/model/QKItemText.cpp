/*
 * Keeps an item's raw bytes either in the union itself (up to kInlineBytes stored bytes) or in one
 * malloc block whose pointer shares those bytes; FCount alone decides which union member is live.
 * Assign and the appends spot UTF-16LE text whose high bytes are all zero, store only the low
 * bytes and set FHalf. Every reader (size, operator[], str, Raw, Utf16, comparisons) widens those
 * bytes again as it reads. Reserve is the only place that moves storage, so a view into the
 * object's own bytes is copied before Reserve is called.
 */
#include "suite/model/QKItemText.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace {

// True when `raw` is UTF-16LE of characters below U+0100 only: an even number of bytes,
// every second one zero.
bool IsHalfWidth(std::string_view raw) {
  // An empty or odd-length input is never half-width, so one stray byte keeps the whole text at
  // full width.
  if (raw.empty() || raw.size() % 2 != 0) return false;
  for (size_t i = 1; i < raw.size(); i += 2)
    if (raw[i] != '\0') return false;
  return true;
}

// FCount is 32 bits, so larger counts throw here rather than being truncated by the later casts.
size_t CheckedCount(size_t count) {
  if (count > std::numeric_limits<uint32_t>::max()) throw std::length_error("item text too long");
  return count;
}

}  // namespace

TQKItemText::TQKItemText(const TQKItemText& o) : TQKItemText() { *this = o; }

TQKItemText::TQKItemText(TQKItemText&& o) noexcept : TQKItemText() { *this = std::move(o); }

TQKItemText& TQKItemText::operator=(const TQKItemText& o) {
  if (this == &o) return *this;
  char* to = Reserve(o.FCount, 0, false);
  std::memcpy(to, o.Stored(), o.FCount);
  FHalf = o.FHalf;
  return *this;
}

TQKItemText& TQKItemText::operator=(TQKItemText&& o) noexcept {
  if (this == &o) return *this;
  Release();
  // kInlineBytes equals sizeof(char*), so copying FInline moves whichever union member is live,
  // pointer or text.
  std::memcpy(FInline, o.FInline, kInlineBytes);  // the heap pointer or the inline bytes alike
  FCount = o.FCount;
  FHalf = o.FHalf;
  // The source ends with FCount 0, so its Release frees nothing.
  o.FHeap = nullptr;
  o.FCount = 0;
  o.FHalf = false;
  return *this;
}

void TQKItemText::Release() noexcept {
  // Only a count above kInlineBytes means the union holds a pointer; otherwise those bytes are
  // text and must not be freed.
  if (FCount > kInlineBytes) std::free(FHeap);
  FHeap = nullptr;
  FCount = 0;
  FHalf = false;
}

void TQKItemText::clear() noexcept { Release(); }

char* TQKItemText::Reserve(size_t count, size_t keep, bool grow) {
  CheckedCount(count);
  keep = std::min<size_t>(keep, FCount);
  const bool onHeap = FCount > kInlineBytes;
  if (count <= kInlineBytes) {
    if (onHeap) {
      char* old = FHeap;
      char bytes[kInlineBytes];
      // Writing FInline overwrites the FHeap pointer in the union, so the kept bytes go through a
      // local buffer and the block is freed through the saved pointer first.
      std::memcpy(bytes, old, std::min<size_t>(keep, count));
      std::free(old);
      std::memcpy(FInline, bytes, kInlineBytes);
    }
    FCount = static_cast<uint32_t>(count);
    return FInline;
  }
  // The block in place serves when it is large enough, and for text set at once not
  // more than twice too large (a long text replaced by a short one gives its room back).
  const size_t usable = onHeap ? malloc_usable_size(FHeap) : 0;
  // Example: a heap block with usable size 104 is given 20 bytes by assignment; 104 > 40, so a new
  // 20-byte block replaces it, while an append (grow) would reuse it.
  if (usable >= count && (grow || usable <= 2 * count)) {
    FCount = static_cast<uint32_t>(count);
    return FHeap;
  }
  // Appends double the block, so text built piece by piece costs linear time; text set
  // at once takes exactly its size.
  const size_t capacity = grow ? std::max(count, 2 * static_cast<size_t>(FCount)) : count;
  char* block = static_cast<char*>(std::malloc(capacity));
  if (!block) throw std::bad_alloc();
  // FCount still holds the old count here, so Stored() still finds the old bytes; FHeap is
  // assigned only after the copy because in the inline case it overwrites them. Example: 8 inline
  // bytes plus 4 appended gives count 12 and capacity max(12, 16) = 16.
  std::memcpy(block, Stored(), keep);
  if (onHeap) std::free(FHeap);
  FHeap = block;
  FCount = static_cast<uint32_t>(count);
  return block;
}

void TQKItemText::Assign(std::string_view raw) {
  const char* own = Stored();
  // Reserve may free or overwrite the storage that raw points into, so such a view is copied
  // first.
  if (!raw.empty() && raw.data() >= own && raw.data() < own + FCount) {
    const std::string copy(raw);  // a view of this very storage
    Assign(copy);
    return;
  }
  if (raw.empty()) {
    Release();
    return;
  }
  const bool half = IsHalfWidth(raw);
  // Example: "A\0B\0" is half-width and stores "AB" with FCount 2, while size() still reports 4.
  char* to = Reserve(half ? raw.size() / 2 : raw.size(), 0, false);
  if (half)
    for (size_t i = 0; i < raw.size() / 2; ++i) to[i] = raw[2 * i];
  else
    std::memcpy(to, raw.data(), raw.size());
  FHalf = half;
}

TQKItemText& TQKItemText::operator+=(std::string_view raw) {
  if (raw.empty()) return *this;
  if (empty()) return *this = raw;
  const size_t old = FCount;
  // Half-width text plus half-width bytes stays compact. Full-width text takes any bytes as they
  // are, even bytes that would qualify. Half-width text meeting other bytes is rebuilt from its
  // raw form, so Assign picks the storage again.
  if (FHalf && IsHalfWidth(raw)) {
    char* to = Reserve(old + raw.size() / 2, old, true);
    for (size_t i = 0; i < raw.size() / 2; ++i) to[old + i] = raw[2 * i];
  } else if (!FHalf) {
    if (raw.data() >= Stored() && raw.data() < Stored() + FCount) return *this += std::string(raw);
    char* to = Reserve(old + raw.size(), old, true);
    std::memcpy(to + old, raw.data(), raw.size());
  } else {
    std::string whole = str();
    whole.append(raw);
    Assign(whole);
  }
  return *this;
}

TQKItemText& TQKItemText::operator+=(const TQKItemText& o) {
  if (o.empty()) return *this;
  if (this != &o && FHalf && o.FHalf) {
    const size_t old = FCount;
    char* to = Reserve(old + o.FCount, old, true);
    std::memcpy(to + old, o.Stored(), o.FCount);
    return *this;
  }
  std::string scratch;
  const std::string_view raw = o.Raw(scratch);
  // Raw can view this object's own storage, which the append may reallocate, so a self-append
  // works on a copy.
  if (this == &o) return *this += std::string(raw);
  return *this += raw;
}

char TQKItemText::operator[](size_t i) const {
  if (!FHalf) return Stored()[i];
  // Odd raw positions are the implied zero high bytes: index 2 reads stored byte 1, index 3 yields
  // zero.
  return i % 2 == 0 ? Stored()[i / 2] : '\0';
}

std::string TQKItemText::str() const {
  if (!FHalf) return std::string(Stored(), FCount);
  std::string raw(2 * static_cast<size_t>(FCount), '\0');
  const char* from = Stored();
  for (size_t i = 0; i < FCount; ++i) raw[2 * i] = from[i];
  return raw;
}

std::string_view TQKItemText::Raw(std::string& scratch) const {
  if (!FHalf) return std::string_view(Stored(), FCount);
  scratch = str();
  return scratch;
}

std::u16string TQKItemText::Utf16(size_t first, size_t count) const {
  const size_t length = Utf16Length();
  if (first >= length) return {};
  count = std::min(count, length - first);
  std::u16string text(count, u'\0');
  const auto* from = reinterpret_cast<const uint8_t*>(Stored());
  if (FHalf) {
    // Half-width bytes widen by zero-extension; full-width bytes pair up little-endian, so 0x41
    // 0x00 becomes u'A'.
    for (size_t i = 0; i < count; ++i) text[i] = from[first + i];
  } else {
    from += 2 * first;
    for (size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(from[2 * i] | (from[2 * i + 1] << 8));
  }
  return text;
}

bool operator==(const TQKItemText& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (!a.FHalf) return std::memcmp(a.Stored(), b.data(), b.size()) == 0;
  for (size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool operator==(const TQKItemText& a, const TQKItemText& b) {
  // The same raw bytes can sit in both forms (full-width text that had half-width bytes appended),
  // so mixed forms compare through the raw bytes.
  if (a.FHalf == b.FHalf) return a.FCount == b.FCount && std::memcmp(a.Stored(), b.Stored(), a.FCount) == 0;
  std::string scratch;
  return a == b.Raw(scratch);
}

std::ostream& operator<<(std::ostream& out, const TQKItemText& t) { return out << t.str(); }
