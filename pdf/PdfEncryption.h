// The PDF standard security handler, revisions 2 and 3 (ISO 32000-1, 7.6.3): RC4 with a
// 40-bit or 128-bit key, user and owner passwords and permission flags.
//
// Passwords are kept only as long as the object lives and are wiped when it is freed;
// nothing here logs or prints them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/PdfRc4.h"
#include "pdf/PdfTypes.h"

class TPdfDocument;
struct TPdfWriteContext;

enum TPdfEncryptionPermission {
  epPrinting,
  epGeneralEditing,
  epContentCopy,
  epAuthoringComment,
  epFillingForms,
  epContentExtraction,
  epDocumentAssembly,
  epPrintingHighResolution
};

// A set of permissions, one bit per enumerator.
class TPdfEncryptionPermissions {
 public:
  constexpr TPdfEncryptionPermissions() = default;
  constexpr TPdfEncryptionPermissions(std::initializer_list<TPdfEncryptionPermission> list) {
    for (auto p : list) Include(p);
  }
  static constexpr TPdfEncryptionPermissions All() {
    TPdfEncryptionPermissions s;
    s.FBits = 0xFF;
    return s;
  }
  constexpr void Include(TPdfEncryptionPermission p) { FBits |= 1u << p; }
  constexpr void Exclude(TPdfEncryptionPermission p) { FBits &= ~(1u << p); }
  constexpr bool Has(TPdfEncryptionPermission p) const { return (FBits >> p) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TPdfEncryptionPermissions, TPdfEncryptionPermissions) = default;

 private:
  uint32_t FBits = 0;
};

// The "P" bit of each permission, in enumerator order.
inline constexpr int32_t kPdfPermissionBits[8] = {4, 8, 16, 32, 256, 512, 1024, 2048};

class TPdfEncryption {
 public:
  // elNone gives no object; the RC4 levels give a TPdfEncryptionRC4MD5. An empty owner
  // password raises EPdfInvalidOperation.
  static std::unique_ptr<TPdfEncryption> New(TPdfEncryptionLevel level, const std::u16string& userPassword,
                                             const std::u16string& ownerPassword,
                                             TPdfEncryptionPermissions permissions);
  TPdfEncryption(const TPdfEncryption&) = delete;
  TPdfEncryption& operator=(const TPdfEncryption&) = delete;
  virtual ~TPdfEncryption();

  // Encrypts `count` bytes for the object the document is writing; `in` may equal `out`.
  virtual void EncryptBuffer(const uint8_t* in, uint8_t* out, size_t count) = 0;
  // Computes the keys for the document's file identifier and adds the encryption
  // dictionary to its trailer. Called by the document whenever it starts anew.
  virtual void AttachDocument(TPdfDocument& doc);

  TPdfEncryptionLevel Level() const { return fLevel; }
  TPdfEncryptionPermissions Permissions() const { return fPermissions; }
  // The "P" value: the level's base flags with the permission bits added.
  int32_t Flags() const { return fFlags; }
  const std::string& InternalKey() const { return fInternalKey; }

 protected:
  TPdfEncryption(const char* className, TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions,
                 std::u16string userPassword, std::u16string ownerPassword);

  TPdfEncryptionLevel fLevel;
  int32_t fFlags = 0;
  std::string fInternalKey;
  TPdfEncryptionPermissions fPermissions;
  std::u16string fUserPassword;
  std::u16string fOwnerPassword;
  TPdfDocument* fDoc = nullptr;
};

class TPdfEncryptionRC4MD5 : public TPdfEncryption {
 public:
  using TBuffer32 = std::array<uint8_t, 32>;
  TPdfEncryptionRC4MD5(TPdfEncryptionLevel level, TPdfEncryptionPermissions permissions, std::u16string userPassword,
                       std::u16string ownerPassword);
  ~TPdfEncryptionRC4MD5() override;

  void EncryptBuffer(const uint8_t* in, uint8_t* out, size_t count) override;
  void AttachDocument(TPdfDocument& doc) override;

  // Computes "O", the document key and "U" from a 16-byte file identifier, without a
  // document (the same computation AttachDocument makes).
  void ComputeKeys(const std::array<uint8_t, 16>& fileId);
  const TBuffer32& OwnerPass() const { return fOwnerPass; }
  const TBuffer32& UserPass() const { return fUserPass; }
  // Encrypts for an explicit object number and generation (tests, the document).
  void EncryptFor(int32_t objectNumber, int32_t generation, const uint8_t* in, uint8_t* out, size_t count);

 private:
  TPdfWriteContext* fContext = nullptr;
  // The per-object key cache starts empty: no object matches before a key is made.
  bool fHasLastKey = false;
  int32_t fLastObjectNumber = -1;
  int32_t fLastGenerationNumber = -1;
  TRC4InternalKey fLastRC4Key{};
  TBuffer32 fUserPass{};
  TBuffer32 fOwnerPass{};
};

// The 32-byte form of a password: code page 1252, cut to 32 bytes, completed with the
// standard padding (ISO 32000-1, 7.6.3.3, algorithm 2 step a).
std::array<uint8_t, 32> PdfPreparePassword(const std::u16string& password);
