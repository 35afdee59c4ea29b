// The standard security handler: known answers for "O", "U" and the key, the "P"
// values, and encrypted files that qpdf opens with either password.
#include <gtest/gtest.h>

#include "PdfTestUtil.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfEncryption.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfMd5.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfRc4.h"

using namespace pdftest;

namespace {

// Writes each byte as two upper-case hex digits, high nibble first, so known answers can be
// compared as plain strings. For example, the byte 0x4A gives "4A" and a five-byte key gives ten
// characters.
std::string Hex(const uint8_t* p, size_t n) {
  static constexpr char k[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += k[p[i] >> 4];
    s += k[p[i] & 15];
  }
  return s;
}

// Views any container with data() and size() as raw bytes. Covers the std::array results of hashes
// and keys as well as std::string.
template <class C>
std::string Hex(const C& c) {
  return Hex(reinterpret_cast<const uint8_t*>(c.data()), c.size());
}

// A fixed 16-byte file identifier holding the bytes 0, 1, …, 15. Every value that depends on the
// identifier in the tables below is reproducible because of it.
std::array<uint8_t, 16> CountingId() {
  std::array<uint8_t, 16> id;
  for (int i = 0; i < 16; ++i) id[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return id;
}

}  // namespace

// Checks the two primitives under the security handler before anything is built on them.
TEST(PdfEncryption, Md5AndRc4KnownAnswers) {
  EXPECT_EQ(Hex(TPdfMD5::Hash("", 0)), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Hex(TPdfMD5::Hash("abc", 3)), "900150983CD24FB0D6963F7D28E17F72");
  // Holds 1000 bytes despite its name; the loop below feeds it 1000 times to make a million. Since
  // 1000 is not a multiple of the 64-byte block, Update must carry partial blocks across calls.
  std::string million(1000, 'a');
  TPdfMD5 m;
  for (int i = 0; i < 1000; ++i) m.Update(million);
  EXPECT_EQ(Hex(m.Final()), "7707D6AE4E027C70EEA2A935C2296F21");
  // RFC 6229 test vector: key 0102030405, first keystream bytes.
  const uint8_t key[] = {1, 2, 3, 4, 5};
  TRC4InternalKey s;
  RC4Init(s, key, 5);
  uint8_t zero[8] = {}, out[8];
  // Encrypting zeros returns the keystream itself, so the output can be compared with published
  // keystream bytes.
  RC4Crypt(s, zero, out, 8);
  EXPECT_EQ(Hex(out, 8), "B2396305F03DC027");
}

TEST(PdfEncryption, OwnerUserAndKeyForAFixedIdentifier) {
  struct TCase {
    TPdfEncryptionLevel level;
    bool all;
    int32_t p;
    const char *o, *u, *key;
  };
  // In each pair of rows of one level, "O" is identical, so it does not depend on the permissions
  // here. "U" and the key change with "P". Keys are 5 bytes (10 hex digits) at 40 bits and 16
  // bytes at 128 bits.
  const TCase cases[] = {
      {elRC4_40, false, -64, "94E8094419662A774442FB072E3D9F19E9D130EC09A4D0061E78FE920F7AB62F",
       "E27C6F3F9756C9E7E75C5CF703F477D9793FCC113F979355A879ED8C0DC17F0B", "4AF232675C"},
      {elRC4_40, true, -4, "94E8094419662A774442FB072E3D9F19E9D130EC09A4D0061E78FE920F7AB62F",
       "56A39DE58F86FA456642DB1674C3060F327A4E038275843997DCCFD58EA7900E", "2A136DF655"},
      {elRC4_128, false, -3904, "0BA3835F88F90388E74E54584125CE142BE0DE24C6B0D37746E075B891756671",
       "B8D04C0B647956D75DF3B1F5A437EF97B8D04C0B647956D75DF3B1F5A437EF97", "EBC53CF170C71152A5BA9925BD0FEFC3"},
      {elRC4_128, true, -4, "0BA3835F88F90388E74E54584125CE142BE0DE24C6B0D37746E075B891756671",
       "B5EEEE15D9561A1FAD6C9D5A195DDE33B5EEEE15D9561A1FAD6C9D5A195DDE33", "4C8652A72175CEF37E14C485B59602D2"},
  };
  for (const TCase& c : cases) {
    // A default-constructed permission set grants nothing. All() grants everything.
    TPdfEncryptionRC4MD5 enc(c.level, c.all ? TPdfEncryptionPermissions::All() : TPdfEncryptionPermissions{}, u"user",
                             u"owner");
    // Flags is already known before ComputeKeys; only "O", "U" and the key need the identifier.
    EXPECT_EQ(enc.Flags(), c.p);
    // Must run before OwnerPass, UserPass, InternalKey or EncryptFor. Those all read what it
    // computes.
    enc.ComputeKeys(CountingId());
    EXPECT_EQ(Hex(enc.OwnerPass()), c.o);
    EXPECT_EQ(Hex(enc.UserPass()), c.u);
    EXPECT_EQ(Hex(enc.InternalKey()), c.key);
  }
  // Per-object keys: object 5, generation 0.
  TPdfEncryptionRC4MD5 strong(elRC4_128, TPdfEncryptionPermissions::All(), u"user", u"owner");
  strong.ComputeKeys(CountingId());
  uint8_t buf[5] = {'H', 'e', 'l', 'l', 'o'};
  // Encrypts in place: the same buffer is passed as source and destination.
  strong.EncryptFor(5, 0, buf, buf, 5);
  EXPECT_EQ(Hex(buf, 5), "166C1A681C");
  // Two buffers of one object both start at keystream position 0 (cached key).
  uint8_t again[5] = {'H', 'e', 'l', 'l', 'o'};
  // The same object and generation give the same bytes again. Each call restarts the keystream
  // rather than continuing where the last call stopped.
  strong.EncryptFor(5, 0, again, again, 5);
  EXPECT_EQ(Hex(again, 5), "166C1A681C");

  // An empty user password still yields a full "U" entry and a working key.
  TPdfEncryptionRC4MD5 weak(elRC4_40, {}, u"", u"owner");
  weak.ComputeKeys(CountingId());
  EXPECT_EQ(Hex(weak.UserPass()), "30F6F93E9884C3545C891D644CB3916C8C7E2C985378133DFC1E7B67C8A6787F");
  uint8_t w[5] = {'H', 'e', 'l', 'l', 'o'};
  weak.EncryptFor(5, 0, w, w, 5);
  EXPECT_EQ(Hex(w, 5), "9225E79081");
}

TEST(PdfEncryption, KeyCacheStartsEmpty) {
  // Object 0 generation 0 must get its own key on first use, exactly as it does after a
  // key for another object was made.
  TPdfEncryptionRC4MD5 fresh(elRC4_128, {}, u"", u"owner");
  TPdfEncryptionRC4MD5 used(elRC4_128, {}, u"", u"owner");
  fresh.ComputeKeys(CountingId());
  used.ComputeKeys(CountingId());
  uint8_t a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 4}, scratch[1] = {0};
  // The fresh encryptor's first key is for object 0 generation 0. An initial cache that looked
  // like it already held that key would reuse a wrong key here.
  fresh.EncryptFor(0, 0, a, a, 4);
  // Makes the cache hold another object's key before object 0 is asked for.
  used.EncryptFor(7, 0, scratch, scratch, 1);
  used.EncryptFor(0, 0, b, b, 4);
  EXPECT_EQ(Hex(a, 4), Hex(b, 4));
  // Guards against both sides matching only because neither was encrypted.
  EXPECT_NE(Hex(a, 4), "01020304");
}

TEST(PdfEncryption, PasswordPreparation) {
  // A 36-character password is cut to its first 32 bytes.
  auto longPw = PdfPreparePassword(u"0123456789abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(std::string(longPw.begin(), longPw.end()), "0123456789abcdefghijklmnopqrstuv");
  auto empty = PdfPreparePassword(u"");
  // An empty password is filled completely from the padding; only its first and last byte are
  // checked.
  EXPECT_EQ(empty[0], 0x28);
  EXPECT_EQ(empty[31], 0x7A);
  auto euro = PdfPreparePassword(u"\u20AC");
  // The one character becomes one byte. The next byte equals the first padding byte seen above, so
  // padding starts right after the password.
  EXPECT_EQ(euro[0], 0x80);
  EXPECT_EQ(euro[1], 0x28);
}

TEST(PdfEncryption, ErrorsAndNone) {
  // No encryption level yields no encryptor rather than an object that does nothing.
  EXPECT_EQ(TPdfEncryption::New(elNone, u"a", u"b", {}), nullptr);
  try {
    // An empty owner password is refused with an exception; an empty user password is accepted
    // elsewhere in this file.
    TPdfEncryption::New(elRC4_128, u"user", u"", {});
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "TPdfEncryptionRC4MD5 expect a non void owner password");
  }
}

TEST(PdfEncryption, PermissionFlags) {
  TPdfEncryptionRC4MD5 print(elRC4_128, {epPrinting, epContentCopy}, u"", u"o");
  // Allowing printing and copying adds 4 and 16 to the value for no permissions at 128 bits.
  EXPECT_EQ(print.Flags(), -3904 + 4 + 16);
  TPdfEncryptionRC4MD5 weakPrint(elRC4_40, {epPrinting, epFillingForms}, u"", u"o");
  // At 40 bits only printing changes "P" here. Filling forms adds nothing.
  EXPECT_EQ(weakPrint.Flags(), -64 + 4);
}

namespace {

// One page with text, a line, a link, a Unicode title and a raw-text string.
std::string MakeFile(std::unique_ptr<TPdfEncryption> enc, TPdfFileFormat format = pdf14) {
  TPdfDocument doc(false, 0, false, std::move(enc), FixedEnv());
  doc.SetFileFormat(format);
  doc.SetStandardFontsReplace(true);
  // A UTF-8 title with a character outside ASCII, so the title must be written as a Unicode
  // string.
  doc.Info().SetTitle("Secret \xE2\x82\xAC plan");
  // Parentheses and a backslash must be escaped inside a literal string, and still encrypted.
  doc.Info().SetAuthor("Ann (A) \\ B");
  // Raw text is written as given, so the test at the end proves it is encrypted too.
  doc.Info().Data().AddItem("Palette", std::make_unique<TPdfRawText>("<00FF10>"));
  doc.AddPage();
  TPdfCanvas& c = doc.Canvas();
  c.SetFont("Arial", 12, 0);
  c.TextOut(72, 700, "Hello encrypted (world)");
  c.MoveTo(72, 72);
  c.LineTo(200, 200);
  c.Stroke();
  doc.CreateBookMark(700, "top");
  doc.CreateLink({72, 690, 200, 712}, "top");
  return SaveBytes(doc);
}

// qpdf's JSON of every object (trailer left out), streams decoded, for comparison.
std::string ObjectsJson(const std::string& path) {
  // Sorting keys makes the JSON text stable, so two files with equal objects give equal strings.
  const char* script =
      "import json,sys\n"
      "d=json.load(sys.stdin)['qpdf'][1]\n"
      "d.pop('trailer',None)\n"
      "print(json.dumps(d,sort_keys=True))\n";
  auto py = WriteTemp("objects.py", script);
  // Paths are single-quoted for the shell. Streams are decoded, so compressed and encrypted forms
  // compare by content.
  return RunTool("qpdf --json=2 --json-stream-data=inline --decode-level=generalized '" + path + "' | python3 '" + py +
                 "'")
      .output;
}

}  // namespace

TEST(PdfEncryption, EncryptedFilesOpenWithEitherPasswordAndMatchThePlainFile) {
  if (!HaveTool("qpdf") || !HaveTool("python3")) GTEST_SKIP() << "qpdf or python3 missing";
  // qpdf renumbers objects when it writes, so the plain file goes through it as well.
  const std::string plain = WriteTemp("plain.pdf", MakeFile(nullptr));
  const std::string normalized = (TempDir() / "plain-qpdf.pdf").string();
  // The plain file is saved and then rewritten by qpdf, so it can be compared with qpdf's
  // decrypted output.
  ASSERT_EQ(RunTool("qpdf '" + plain + "' '" + normalized + "'").status, 0);
  const std::string plainJson = ObjectsJson(normalized);
  // Makes sure the comparison has real content before the cases run.
  ASSERT_NE(plainJson.find("Secret"), std::string::npos) << plainJson.substr(0, 2000);

  struct TCase {
    TPdfEncryptionLevel level;
    std::u16string user;
    const char* userText;
  };
  const TCase cases[] = {
      {elRC4_40, u"", ""}, {elRC4_40, u"user", "user"}, {elRC4_128, u"", ""}, {elRC4_128, u"user", "user"}};
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(n));
    std::string bytes = MakeFile(TPdfEncryption::New(c.level, c.user, u"owner", TPdfEncryptionPermissions::All()));
    // Encryption keeps the header at 1.4.
    EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u);
    EXPECT_EQ(bytes.find("Hello"), std::string::npos) << "no clear text left";
    EXPECT_EQ(bytes.find("Secret"), std::string::npos);
    EXPECT_EQ(bytes.find("<00FF10>"), std::string::npos) << "raw-text strings are encrypted too";
    // All permissions give "P" -4 at both levels, matching the table in the test above.
    EXPECT_NE(bytes.find(c.level == elRC4_40 ? "/V 1/R 2/Length 40/P -4" : "/V 2/R 3/Length 128/P -4"),
              std::string::npos);
    const std::string enc = WriteTemp("enc" + std::to_string(n) + ".pdf", bytes);
    auto check = RunTool("qpdf --check --password=owner '" + enc + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    // Each file must open with the user password and with the owner password, giving identical
    // objects.
    for (const char* pw : {c.userText, "owner"}) {
      const std::string out = (TempDir() / ("dec" + std::to_string(n) + pw + ".pdf")).string();
      auto r = RunTool(std::string("qpdf --decrypt --password='") + pw + "' '" + enc + "' '" + out + "'");
      ASSERT_EQ(r.status, 0) << pw << ": " << r.output;
      EXPECT_EQ(ObjectsJson(out), plainJson) << "password " << pw;
    }
    // The wrong-password check runs only for files with a non-empty user password.
    if (!c.user.empty()) {
      auto wrong =
          RunTool("qpdf --decrypt --password=wrong '" + enc + "' '" + (TempDir() / "wrong.pdf").string() + "'");
      EXPECT_NE(wrong.status, 0);
      EXPECT_NE(wrong.output.find("invalid password"), std::string::npos) << wrong.output;
    }
    ++n;
  }
}

TEST(PdfEncryption, Pdf15EncryptedKeepsXrefStreamWithoutObjectStream) {
  // No permissions at 128 bits, in the 1.5 format.
  std::string bytes = MakeFile(TPdfEncryption::New(elRC4_128, u"user", u"owner", {}), pdf15);
  EXPECT_EQ(bytes.rfind("%PDF-1.5", 0), 0u);
  EXPECT_NE(bytes.find("/Type/XRef"), std::string::npos);
  // Cross-reference stream present, object streams absent.
  EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
  if (!HaveTool("qpdf")) GTEST_SKIP();
  const std::string path = WriteTemp("enc15.pdf", bytes);
  auto r = RunTool("qpdf --check --password=user '" + path + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  auto p = RunTool("qpdf --show-encryption --password=owner '" + path + "'");
  // The "P" value is read back by qpdf and equals the table's value for no permissions at 128
  // bits.
  EXPECT_NE(p.output.find("P = -3904"), std::string::npos) << p.output;
}
