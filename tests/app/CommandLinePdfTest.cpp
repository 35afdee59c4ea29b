// The command line's options for the PDF engine: version, PDF/A-1 and encryption.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "app/CommandLine.h"

namespace qkapp {
namespace {

// gtest's TempDir ends with a path separator, so the name is appended directly. Binary mode keeps
// "\r\n" exactly as written.
std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

// The lambda copies the map, so it stays valid after Env returns. A name missing from the map
// reads as an unset variable (nullopt).
TEnvironmentLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(CommandLinePdf, ReadsVersionPdfAAndEncryption) {
  // Only the first line of the password file counts, and the "\r" goes with the line break, as the
  // expected "s3cret" shows.
  const std::string owner = WriteFile("qkpdf-owner.txt", "s3cret\r\nignored second line\n");
  const std::string user = WriteFile("qkpdf-user.txt", "reader");
  // Both forms are accepted here: "--option value" and "--option=value".
  const TCommandLineParse p =
      ParseCommandLine({"--pdf-version", "1.5", "--encrypt=rc4-128", "--owner-password-file", owner,
                        "--user-password-file=" + user, "--permissions", "print,copy", "in.rtf"},
                       Env({}));
  ASSERT_TRUE(p.Options) << p.Error;
  const TPdfSettings& pdf = p.Options->Pdf;
  EXPECT_EQ(pdf.Document.Version, pdf15);
  EXPECT_EQ(pdf.Encryption.Level, elRC4_128);
  EXPECT_EQ(pdf.Encryption.OwnerPassword, "s3cret");
  EXPECT_EQ(pdf.Encryption.UserPassword, "reader");
  // Both sides are compared as formatted text, against a set parsed from "copy print", so the
  // order of the names and the separator between them don't matter.
  EXPECT_EQ(FormatPdfPermissions(pdf.Encryption.Permissions), FormatPdfPermissions([] {
              TPdfEncryptionPermissions want;
              std::string error;
              ParsePdfPermissions("copy print", want, error);
              return want;
            }()));

  // "40" is accepted as an encryption level. With no password file, the owner password comes from
  // the environment variable, and the user password stays empty.
  const TCommandLineParse e =
      ParseCommandLine({"--encrypt", "40", "in.rtf"}, Env({{kOwnerPasswordVariable, "fromenv"}}));
  ASSERT_TRUE(e.Options) << e.Error;
  EXPECT_EQ(e.Options->Pdf.Encryption.OwnerPassword, "fromenv");
  EXPECT_EQ(e.Options->Pdf.Encryption.UserPassword, "");

  // PDF/A-1 with what it writes anyway is no conflict.
  const TCommandLineParse v =
      ParseCommandLine({"--pdfa", "--pdf-version", "1.4", "--embed-fonts", "subset", "in.rtf"}, Env({}));
  ASSERT_TRUE(v.Options) << v.Error;

  const TCommandLineParse a = ParseCommandLine({"--pdfa", "--embed-fonts=whole", "in.rtf"}, Env({}));
  ASSERT_TRUE(a.Options) << a.Error;
  EXPECT_TRUE(a.Options->Pdf.Document.PDFA1);
  EXPECT_EQ(a.Options->Pdf.Fonts.Embedding, TPdfFontEmbedding::Whole);
  EXPECT_EQ(ParseCommandLine({"--embed-fonts", "subset", "in.rtf"}, Env({})).Options->Pdf.Fonts.Embedding,
            TPdfFontEmbedding::Subset);
  // Without options nothing is encrypted and the environment is not consulted; fonts
  // are embedded as subsets and the headings make an outline.
  const TCommandLineParse d = ParseCommandLine({"in.rtf"}, Env({{kOwnerPasswordVariable, "x"}}));
  EXPECT_EQ(d.Options->Pdf.Encryption.Level, elNone);
  EXPECT_EQ(d.Options->Pdf.Encryption.OwnerPassword, "");
  EXPECT_EQ(d.Options->Pdf.Fonts.Embedding, TPdfFontEmbedding::Subset);
  EXPECT_TRUE(d.Options->Pdf.Document.Outlines);
  // --no-outline and "--embed-fonts none" turn off the two defaults checked just above.
  const TCommandLineParse n = ParseCommandLine({"--no-outline", "--embed-fonts", "none", "in.rtf"}, Env({}));
  ASSERT_TRUE(n.Options) << n.Error;
  EXPECT_FALSE(n.Options->Pdf.Document.Outlines);
  EXPECT_EQ(n.Options->Pdf.Fonts.Embedding, TPdfFontEmbedding::None);
}

TEST(CommandLinePdf, RefusesUnusableSettingsWithoutShowingPasswords) {
  const std::string owner = WriteFile("qkpdf-owner2.txt", "TopSecretWord\n");
  // Each case's error is a prefix of the actual message. An empty prefix, as in the --pdfa case
  // with encryption, only demands that the parse be refused.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--pdf-version", "2.0", "a.rtf"}, "--pdf-version: "},
      {{"--encrypt", "aes", "a.rtf"}, "--encrypt: "},
      {{"--embed-fonts", "some", "a.rtf"}, "--embed-fonts: "},
      {{"--encrypt", "rc4-128", "a.rtf"}, "--encrypt needs an owner password"},
      {{"--permissions", "print", "a.rtf"}, "passwords and --permissions need --encrypt"},
      {{"--owner-password-file", owner, "a.rtf"}, "passwords and --permissions need --encrypt"},
      {{"--encrypt", "rc4-128", "--owner-password-file", owner, "--permissions", "fly", "a.rtf"}, "--permissions: "},
      {{"--encrypt", "rc4-40", "--owner-password-file", "/nonexistent/pw", "a.rtf"},
       "--owner-password-file: cannot read /nonexistent/pw"},
      {{"--encrypt", "rc4-40", "--owner-password-file", owner, "--pdfa", "a.rtf"}, ""},
      // Combinations the engine would otherwise overrule without a word.
      {{"--pdfa", "--embed-fonts", "none", "a.rtf"}, "--pdfa embeds every font"},
      {{"--embed-fonts=off", "--pdfa", "a.rtf"}, "--pdfa embeds every font"},
      {{"--pdfa", "--pdf-version", "1.3", "a.rtf"}, "--pdfa writes PDF 1.4"},
      {{"--pdf-version", "1.5", "--pdfa", "a.rtf"}, "--pdfa writes PDF 1.4"},
      {{"--encrypt", "rc4-40", "--owner-password-file", owner, "--pdf-version", "1.3", "a.rtf"},
       "--encrypt writes PDF 1.4 or later"},
  };
  // Every case gets an empty environment, so encryption without a password file has no owner
  // password from anywhere.
  for (const Case& c : cases) {
    const TCommandLineParse p = ParseCommandLine(c.args, Env({}));
    EXPECT_FALSE(p.Options) << c.error;
    EXPECT_EQ(p.Error.rfind(c.error, 0), 0u) << "got: " << p.Error;
    // The owner file holds "TopSecretWord". No error may contain it, including the errors of cases
    // that read the file.
    EXPECT_EQ(p.Error.find("TopSecretWord"), std::string::npos) << p.Error;
  }
}

TEST(CommandLinePdf, HelpDocumentsThePdfOptions) {
  const std::string help = UsageText();
  // The help must name both environment variables, not only the options.
  for (const char* option : {"--pdf-version", "--pdfa", "--embed-fonts", "--encrypt", "--owner-password-file",
                             "--user-password-file", "--permissions", kOwnerPasswordVariable, kUserPasswordVariable})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace qkapp
