// The settings the command line hands the engine, and their text forms.
#include <gtest/gtest.h>

#include "PdfTestUtil.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfOptions.h"

TEST(PdfOptions, PermissionNames) {
  struct TCase {
    const char* text;
    bool ok;
    const char* canonical;
  };
  // Names match in any case and may be separated by commas, plus signs, semicolons or spaces. Long
  // forms such as epPrinting map to the short canonical names, empty text means none, and the
  // complete set formats as "all".
  const TCase cases[] = {
      {"all", true, "all"},
      {"none", true, "none"},
      {"", true, "none"},
      {"print,copy", true, "print,copy"},
      {"Print + COPY ; forms", true, "print,copy,forms"},
      {"epPrinting GeneralEditing printinghighresolution", true, "print,edit,print-high"},
      {"annotate,extract,assemble", true, "annotate,extract,assemble"},
      {"print,edit,copy,annotate,forms,extract,assemble,print-high", true, "all"},
      {"print,fly", false, ""},
  };
  for (const TCase& c : cases) {
    TPdfEncryptionPermissions p;
    std::string error;
    EXPECT_EQ(ParsePdfPermissions(c.text, p, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(FormatPdfPermissions(p), c.canonical) << c.text;
    } else {
      // A rejected list names the unknown word in quotes.
      EXPECT_NE(error.find("\"fly\""), std::string::npos) << error;
    }
  }
}

TEST(PdfOptions, LevelsAndVersions) {
  TPdfEncryptionLevel level;
  std::string error;
  // A level is accepted in full form ("RC4-128") or as a bare key length ("40"); "aes" is refused.
  EXPECT_TRUE(ParsePdfEncryptionLevel("RC4-128", level, error));
  EXPECT_EQ(level, elRC4_128);
  EXPECT_TRUE(ParsePdfEncryptionLevel("40", level, error));
  EXPECT_EQ(level, elRC4_40);
  EXPECT_FALSE(ParsePdfEncryptionLevel("aes", level, error));
  TPdfFileFormat format;
  EXPECT_TRUE(ParsePdfVersion("1.5", format, error));
  EXPECT_EQ(format, pdf15);
  EXPECT_FALSE(ParsePdfVersion("2.0", format, error));
}

TEST(PdfOptions, ValidationNeverShowsAPassword) {
  TPdfSettings s;
  s.Encryption.Level = elRC4_128;
  s.Encryption.UserPassword = "hunter2";
  std::string error;
  // These settings fail validation; neither the message nor the exception from CreatePdfDocument
  // may contain the password text.
  EXPECT_FALSE(ValidatePdfSettings(s, error));
  EXPECT_EQ(error.find("hunter2"), std::string::npos);
  try {
    CreatePdfDocument(s);
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
  }
  s.Encryption.OwnerPassword = "s3cret";
  s.Document.PDFA1 = true;
  // With both passwords set, the remaining failure is PDF/A-1 combined with encryption, reported
  // by exactly this message.
  EXPECT_FALSE(ValidatePdfSettings(s, error));
  EXPECT_EQ(error, "PDF/A-1 not allowed when encryption is enabled");
}

TEST(PdfOptions, CreatesTheDocumentTheSettingsDescribe) {
  TPdfSettings s;
  s.Document.Version = pdf15;
  s.Encryption.Level = elRC4_40;
  s.Encryption.OwnerPassword = "owner";
  s.Encryption.Permissions = {epPrinting};
  auto doc = CreatePdfDocument(s, false, 0, pdftest::FixedEnv());
  EXPECT_EQ(doc->FileFormat(), pdf15);
  ASSERT_NE(doc->Encryption(), nullptr);
  EXPECT_EQ(doc->Encryption()->Flags(), -60);
  TPdfSettings a;
  a.Document.PDFA1 = true;
  // PDF/A-1 alone gives pdf14, although no version was set.
  EXPECT_EQ(CreatePdfDocument(a, false, 0, pdftest::FixedEnv())->FileFormat(), pdf14);
}
