/*
 * Implements RC4/MD5 key derivation and per-object encryption for the standard security handler.
 * New builds a TPdfEncryptionRC4MD5, whose base constructor turns the level and permissions into
 * the P flags. AttachDocument then calls ComputeKeys, which derives O, the document key and U from
 * the padded passwords and the document's file identifier, and writes them into the trailer's
 * Encrypt dictionary. EncryptBuffer and EncryptFor then derive one RC4 key per object from the
 * document key and cache it for consecutive calls on the same object. Passwords, derived keys and
 * the cached RC4 state are zeroed when the objects are destroyed.
 */
#include "pdf/PdfEncryption.h"

#include <algorithm>
#include <cstring>

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfMd5.h"
#include "pdf/PdfObjects.h"
#include "pdf/PdfXref.h"
#include "platform/CodePages.h"

namespace {

constexpr uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                  0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                  0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Per-level constants: the V, R and Length entries of the dictionary, the document key size in
// bytes, and the P bits set before any permission is added.
struct TLevelInfo {
  int v, r, length, keyBytes;
  int32_t baseFlags;
};

// Any level other than elRC4_40 gets the 128-bit row.
TLevelInfo InfoOf(TPdfEncryptionLevel level) {
  if (level == elRC4_40) return {1, 2, 40, 5, static_cast<int32_t>(0xFFFFFFC0u)};
  return {2, 3, 128, 16, static_cast<int32_t>(0xFFFFF0C0u)};
}

// The stores go through a volatile pointer, so the compiler must perform them even though the
// string is cleared right after.
void Wipe(std::u16string& s) {
  volatile char16_t* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

}  // namespace

// A password longer than 32 bytes is cut; a shorter one of n bytes is followed by the first 32-n
// padding bytes. For example, a 5-byte password keeps its 5 bytes and then padding bytes 0 to 26.
// The temporary 1252 copy is zeroed before it is freed.
std::array<uint8_t, 32> PdfPreparePassword(const std::u16string& password) {
  std::string bytes = plat::UnicodeToAnsi(password, 1252);
  std::array<uint8_t, 32> out;
  size_t n = std::min<size_t>(bytes.size(), 32);
  std::memcpy(out.data(), bytes.data(), n);
  std::memcpy(out.data() + n, kPadding, 32 - n);
  std::fill(bytes.begin(), bytes.end(), '\0');
  return out;
}

std::unique_ptr<TPdfEncryption> TPdfEncryption::New(TPdfEncryptionLevel level, const std::u16string& userPassword,
                                                    const std::u16string& ownerPassword,
                                                    TPdfEncryptionPermissions permissions) {
  if (level == elNone) return nullptr;
  return std::make_unique<TPdfEncryptionRC4MD5>(level, permissions, userPassword, ownerPassword);
}

TPdfEncryption::TPdfEncryption(const char* className, TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions,
                               std::u16string userPassword, std::u16string ownerPassword)
    : fLevel(level),
      fPermissions(permissions),
      fUserPassword(std::move(userPassword)),
      fOwnerPassword(std::move(ownerPassword)) {
  // The user password is wiped before throwing because the destructor does not run for an object
  // whose constructor fails.
  if (fOwnerPassword.empty()) {
    Wipe(fUserPassword);
    throw EPdfInvalidOperation(std::string(className) + " expect a non void owner password");
  }
  // Example: 40-bit with printing and content copy gives 0xFFFFFFC0 | 4 | 16 = 0xFFFFFFD4, written
  // as P -44.
  fFlags = InfoOf(level).baseFlags;
  for (int p = 0; p < 8; ++p)
    if (fPermissions.Has(static_cast<TPdfEncryptionPermission>(p))) fFlags |= kPdfPermissionBits[p];
}

TPdfEncryption::~TPdfEncryption() {
  Wipe(fUserPassword);
  Wipe(fOwnerPassword);
  std::fill(fInternalKey.begin(), fInternalKey.end(), '\0');
}

void TPdfEncryption::AttachDocument(TPdfDocument& doc) { fDoc = &doc; }

TPdfEncryptionRC4MD5::TPdfEncryptionRC4MD5(TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions,
                                           std::u16string userPassword, std::u16string ownerPassword)
    : TPdfEncryption("TPdfEncryptionRC4MD5", level == elRC4_40 ? elRC4_40 : elRC4_128, permissions,
                     std::move(userPassword), std::move(ownerPassword)) {}

TPdfEncryptionRC4MD5::~TPdfEncryptionRC4MD5() { std::memset(&fLastRC4Key, 0, sizeof fLastRC4Key); }

void TPdfEncryptionRC4MD5::ComputeKeys(const std::array<uint8_t, 16>& fileId) {
  const TLevelInfo info = InfoOf(fLevel);
  const size_t n = static_cast<size_t>(info.keyBytes);
  const bool strong = fLevel == elRC4_128;
  auto u = PdfPreparePassword(fUserPassword);
  auto o = PdfPreparePassword(fOwnerPassword);
  TRC4InternalKey rc4;

  // "O" (algorithm 3).
  TPdfMD5::TDigest h = TPdfMD5::Hash(o.data(), o.size());
  // Revision 3 rehashes the digest 50 times and later runs 19 more RC4 passes keyed with the
  // digest XORed by 1 to 19. Revision 2 uses one hash and one pass keyed with the digest's first 5
  // bytes.
  if (strong)
    for (int i = 0; i < 50; ++i) h = TPdfMD5::Hash(h.data(), h.size());
  RC4Init(rc4, h.data(), n);
  RC4Crypt(rc4, u.data(), fOwnerPass.data(), 32);
  if (strong) {
    for (uint8_t i = 1; i <= 19; ++i) {
      uint8_t key[16];
      for (size_t j = 0; j < 16; ++j) key[j] = h[j] ^ i;
      RC4Init(rc4, key, 16);
      RC4Crypt(rc4, fOwnerPass.data(), fOwnerPass.data(), 32);
    }
  }

  // The document key (algorithm 2).
  TPdfMD5 md5;
  md5.Update(u.data(), u.size());
  md5.Update(fOwnerPass.data(), fOwnerPass.size());
  uint8_t p[4];
  // P enters the hash as four bytes of its unsigned bit pattern, least significant first.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(fFlags) >> (8 * i));
  md5.Update(p, 4);
  md5.Update(fileId.data(), fileId.size());
  TPdfMD5::TDigest k = md5.Final();
  if (strong)
    for (int i = 0; i < 50; ++i) k = TPdfMD5::Hash(k.data(), 16);
  // Only the first n digest bytes form the document key: 5 for 40-bit, 16 for 128-bit.
  fInternalKey.assign(reinterpret_cast<const char*>(k.data()), n);

  // "U" (algorithms 4 and 5).
  const auto* key = reinterpret_cast<const uint8_t*>(fInternalKey.data());
  if (!strong) {
    RC4Init(rc4, key, n);
    RC4Crypt(rc4, kPadding, fUserPass.data(), 32);
  } else {
    // Revision 3 U: the MD5 of the padding and the file id is encrypted 20 times, pass i keyed
    // with the document key XORed by i (pass 0 is the key itself). The 16-byte result fills both
    // halves of U.
    md5.Update(kPadding, 32);
    md5.Update(fileId.data(), fileId.size());
    TPdfMD5::TDigest uh = md5.Final();
    for (uint8_t i = 0; i <= 19; ++i) {
      uint8_t xk[16];
      for (size_t j = 0; j < 16; ++j) xk[j] = key[j] ^ i;
      RC4Init(rc4, xk, 16);
      RC4Crypt(rc4, uh.data(), uh.data(), 16);
    }
    std::copy(uh.begin(), uh.end(), fUserPass.begin());
    std::copy(uh.begin(), uh.end(), fUserPass.begin() + 16);
  }
  std::fill(u.begin(), u.end(), 0);
  std::fill(o.begin(), o.end(), 0);
  // Resetting the cache makes the next EncryptFor derive its key from the new document key, even
  // for an object number encrypted before.
  fHasLastKey = false;
  fLastObjectNumber = -1;
  fLastGenerationNumber = -1;
}

void TPdfEncryptionRC4MD5::AttachDocument(TPdfDocument& doc) {
  TPdfEncryption::AttachDocument(doc);
  fContext = &doc.WriteContext();
  // A 1.3 file format is raised to 1.4; other formats are left as they are.
  if (doc.FileFormat() == pdf13) doc.SetFileFormat(pdf14);
  // The keys must exist before the dictionary is built, since it stores the O and U just computed
  // and fFlags as P.
  ComputeKeys(doc.FileIdentifier());
  const TLevelInfo info = InfoOf(fLevel);
  auto dict = std::make_unique<TPdfDictionary>();
  dict->AddName("Filter", "Standard");
  dict->AddNumber("V", info.v);
  dict->AddNumber("R", info.r);
  dict->AddNumber("Length", info.length);
  dict->AddNumber("P", fFlags);
  dict->AddItem("O", std::make_unique<TPdfClearText>(std::string(fOwnerPass.begin(), fOwnerPass.end())));
  dict->AddItem("U", std::make_unique<TPdfClearText>(std::string(fUserPass.begin(), fUserPass.end())));
  doc.Trailer().Attributes->AddItem("Encrypt", std::move(dict));
}

void TPdfEncryptionRC4MD5::EncryptFor(int32_t objectNumber, int32_t generation, const uint8_t* in, uint8_t* out,
                                      size_t count) {
  // The key is rebuilt only when the object or generation changes, so consecutive buffers of one
  // object reuse the expanded RC4 state.
  if (!fHasLastKey || objectNumber != fLastObjectNumber || generation != fLastGenerationNumber) {
    // Algorithm 1: MD5 of the document key, three bytes of the object number and two of
    // the generation, least significant first.
    TPdfMD5 md5;
    md5.Update(fInternalKey.data(), fInternalKey.size());
    uint8_t ids[5] = {static_cast<uint8_t>(objectNumber), static_cast<uint8_t>(objectNumber >> 8),
                      static_cast<uint8_t>(objectNumber >> 16), static_cast<uint8_t>(generation),
                      static_cast<uint8_t>(generation >> 8)};
    md5.Update(ids, 5);
    TPdfMD5::TDigest k = md5.Final();
    // The key length is n+5 capped at 16: 10 bytes for 40-bit, 16 for 128-bit.
    size_t len = std::min<size_t>(fInternalKey.size() + 5, 16);
    RC4Init(fLastRC4Key, k.data(), len);
    fHasLastKey = true;
    fLastObjectNumber = objectNumber;
    fLastGenerationNumber = generation;
  }
  // Encrypting with a copy keeps the cached state at the start of the keystream, so every call for
  // one object begins at keystream byte 0.
  TRC4InternalKey state = fLastRC4Key;
  RC4Crypt(state, in, out, count);
}

void TPdfEncryptionRC4MD5::EncryptBuffer(const uint8_t* in, uint8_t* out, size_t count) {
  // Without AttachDocument there is no write context naming the current object, so the call is
  // refused.
  if (!fContext) throw EPdfInvalidOperation("EncryptBuffer");
  EncryptFor(fContext->ObjectNumber, fContext->GenerationNumber, in, out, count);
}
