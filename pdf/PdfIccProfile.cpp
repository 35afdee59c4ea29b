/*
 * Builds the profile once, in big-endian order: a 128-byte header, a tag table, then the tag
 * elements, each padded to four bytes. Elements are built first so their sizes are known. Table
 * offsets are computed from where the element area starts, and the total size is patched into the
 * first header word last.
 */
#include "pdf/PdfIccProfile.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

constexpr int kCurvePoints = 64;

class TIccBuilder {
 public:
  void U8(uint8_t v) { FData.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void Sig(std::string_view s) { FData.append(s.substr(0, 4)); }
  // This is signed 15.16 fixed point, so 0.9642 becomes 63190; negative values keep their
  // two's-complement bits.
  void S15(double v) { U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536.0)))); }
  void Pad4() {
    while (FData.size() % 4) U8(0);
  }
  size_t Size() const { return FData.size(); }
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) FData[at + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  }
  std::string FData;
};

std::string Build() {
  struct TTag {
    const char* sig;
    std::string data;
  };
  auto xyz = [](double x, double y, double z) {
    TIccBuilder b;
    b.Sig("XYZ ");
    b.U32(0);
    b.S15(x);
    b.S15(y);
    b.S15(z);
    return b.FData;
  };
  auto text = [](std::string_view s) {
    TIccBuilder b;
    b.Sig("text");
    b.U32(0);
    b.FData.append(s);
    b.U8(0);
    return b.FData;
  };
  // The ASCII part's length counts the terminator; the Unicode and ScriptCode parts stay empty,
  // and 67 zero bytes end the element.
  auto desc = [](std::string_view s) {
    TIccBuilder b;
    b.Sig("desc");
    b.U32(0);
    b.U32(static_cast<uint32_t>(s.size() + 1));
    b.FData.append(s);
    b.U8(0);
    b.U32(0);  // Unicode language code
    b.U32(0);  // Unicode count
    b.U16(0);  // ScriptCode code
    b.U8(0);   // ScriptCode count
    b.FData.append(67, '\0');
    return b.FData;
  };
  TIccBuilder curve;
  curve.Sig("curv");
  curve.U32(0);
  curve.U32(kCurvePoints);
  // There are 64 samples at steps of 1/63, stored as 16-bit fractions: sample 0 is 0 and sample 63
  // is 65535.
  for (int i = 0; i < kCurvePoints; ++i) {
    double v = static_cast<double>(i) / (kCurvePoints - 1);
    double lin = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    curve.U16(static_cast<uint16_t>(std::lround(lin * 65535.0)));
  }

  std::vector<TTag> tags = {
      {"desc", desc("sRGB IEC61966-2.1")},
      {"cprt", text("No copyright, use freely")},
      {"wtpt", xyz(0.9642, 1.0, 0.8249)},
      {"rXYZ", xyz(0.4360747, 0.2225045, 0.0139322)},
      {"gXYZ", xyz(0.3850649, 0.7168786, 0.0971045)},
      {"bXYZ", xyz(0.1430804, 0.0606169, 0.7141733)},
      {"rTRC", curve.FData},
  };

  TIccBuilder b;
  b.U32(0);           // size, patched below
  b.U32(0);           // preferred CMM
  b.U32(0x02100000);  // version 2.1
  b.Sig("mntr");
  b.Sig("RGB ");
  b.Sig("XYZ ");
  // Creation date 2000-01-01 00:00:00: fixed so that the profile never changes.
  b.U16(2000);
  b.U16(1);
  b.U16(1);
  b.U16(0);
  b.U16(0);
  b.U16(0);
  b.Sig("acsp");
  b.U32(0);  // primary platform
  b.U32(0);  // flags
  b.U32(0);  // device manufacturer
  b.U32(0);  // device model
  b.U32(0);
  b.U32(0);  // device attributes
  b.U32(0);  // rendering intent: perceptual
  b.S15(0.9642);
  b.S15(1.0);
  b.S15(0.8249);  // PCS illuminant D50
  b.U32(0);       // creator
  while (b.Size() < 128) b.U8(0);

  // Tag table: the three tone curves share one element.
  const uint32_t count = static_cast<uint32_t>(tags.size()) + 2;
  b.U32(count);
  // Elements start after the header, the count word and 12 bytes per entry, so 7 elements and 9
  // entries give 128 + 4 + 108 = 240. Offsets grow by each size rounded up to four, matching Pad4
  // below.
  size_t offset = 128 + 4 + 12 * count;
  std::vector<uint32_t> offsets;
  for (auto& t : tags) {
    offsets.push_back(static_cast<uint32_t>(offset));
    offset += (t.data.size() + 3) / 4 * 4;
  }
  for (size_t i = 0; i < tags.size(); ++i) {
    b.Sig(tags[i].sig);
    b.U32(offsets[i]);
    b.U32(static_cast<uint32_t>(tags[i].data.size()));
  }
  // Both point at the last element, the rTRC curve, so it must stay last in tags.
  for (const char* sig : {"gTRC", "bTRC"}) {
    b.Sig(sig);
    b.U32(offsets.back());
    b.U32(static_cast<uint32_t>(tags.back().data.size()));
  }
  for (auto& t : tags) {
    b.FData.append(t.data);
    b.Pad4();
  }
  b.Patch32(0, static_cast<uint32_t>(b.Size()));
  return b.FData;
}

}  // namespace

// Built on first use; later calls return the same string.
const std::string& PdfSRGBProfile() {
  static const std::string profile = Build();
  return profile;
}
