/*
 * Parses the text forms of the PDF settings (permissions, encryption level, PDF version, font
 * embedding and font lists), checks how the settings combine, and builds a document from them.
 * Each parser reports failure by returning false with a message in `error` and leaves `out`
 * untouched. CreatePdfDocument validates first and throws EPdfInvalidValue with the validation
 * message. It then builds the encryption from the UTF-8 passwords converted to UTF-16, constructs
 * the document and raises its file format to at least the requested version. Last it applies the
 * font settings. The overload taking a font service also hands the installed TrueType families to
 * the constructor and calls PdfUseTrueTypeFonts once the font flags are set.
 */
#include "pdf/PdfOptions.h"

#include <algorithm>

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfTrueTypeFont.h"
#include "platform/CodePages.h"
#include "platform/FontService.h"
#include "platform/TextCase.h"

namespace {

struct TPermissionName {
  const char* shortName;
  const char* longName;
};
// The index of each entry is cast directly to TPdfEncryptionPermission by both the parser and the
// formatter, so the entries must stay in enumerator order: "print" is permission 0 and
// "print-high" is permission 7.
constexpr TPermissionName kPermissionNames[8] = {{"print", "Printing"},
                                                 {"edit", "GeneralEditing"},
                                                 {"copy", "ContentCopy"},
                                                 {"annotate", "AuthoringComment"},
                                                 {"forms", "FillingForms"},
                                                 {"extract", "ContentExtraction"},
                                                 {"assemble", "DocumentAssembly"},
                                                 {"print-high", "PrintingHighResolution"}};

using plat::EqualsNoCase;

}  // namespace

// Words are applied left to right onto a default-constructed set. "all" replaces the set with
// All(), so words after it add nothing. "none" is only skipped and clears nothing, so "print,none"
// still gives printing.
bool ParsePdfPermissions(std::string_view text, TPdfEncryptionPermissions& out, std::string& error) {
  TPdfEncryptionPermissions result;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::string_view(", +;\t").find(text[i]) != std::string_view::npos) ++i;
    size_t start = i;
    while (i < text.size() && std::string_view(", +;\t").find(text[i]) == std::string_view::npos) ++i;
    std::string_view word = text.substr(start, i - start);
    // An empty word only occurs when the text ends in separators; the loop then ends because i has
    // reached the end.
    if (word.empty()) continue;
    if (EqualsNoCase(word, "all")) {
      result = TPdfEncryptionPermissions::All();
      continue;
    }
    if (EqualsNoCase(word, "none")) continue;
    std::string_view bare = word;
    // The "ep" prefix is stripped only for matching the long names, and only when something
    // follows it. "epPrinting" matches "Printing", while "epprint" matches nothing.
    if (bare.size() > 2 && EqualsNoCase(bare.substr(0, 2), "ep")) bare.remove_prefix(2);
    bool found = false;
    for (int p = 0; p < 8 && !found; ++p) {
      if (EqualsNoCase(word, kPermissionNames[p].shortName) || EqualsNoCase(bare, kPermissionNames[p].longName)) {
        result.Include(static_cast<TPdfEncryptionPermission>(p));
        found = true;
      }
    }
    if (!found) {
      error = "Unknown permission \"" + std::string(word) +
              "\" (expected all, none, print, edit, copy, annotate, forms, extract, assemble, print-high)";
      return false;
    }
  }
  // The result is written to `out` only after every word is recognised, so a bad word halfway
  // leaves the caller's set as it was.
  out = result;
  return true;
}

std::string FormatPdfPermissions(TPdfEncryptionPermissions permissions) {
  // Empty is tested before All, so an empty set always formats as "none".
  if (permissions.Empty()) return "none";
  if (permissions == TPdfEncryptionPermissions::All()) return "all";
  std::string s;
  for (int p = 0; p < 8; ++p) {
    if (!permissions.Has(static_cast<TPdfEncryptionPermission>(p))) continue;
    if (!s.empty()) s += ',';
    s += kPermissionNames[p].shortName;
  }
  return s;
}

bool ParsePdfEncryptionLevel(std::string_view text, TPdfEncryptionLevel& out, std::string& error) {
  if (EqualsNoCase(text, "none")) {
    out = elNone;
  } else if (EqualsNoCase(text, "rc4-40") || text == "40") {
    out = elRC4_40;
  } else if (EqualsNoCase(text, "rc4-128") || text == "128") {
    out = elRC4_128;
  } else {
    error = "Unknown encryption level \"" + std::string(text) + "\" (expected none, rc4-40 or rc4-128)";
    return false;
  }
  return true;
}

bool ParsePdfVersion(std::string_view text, TPdfFileFormat& out, std::string& error) {
  // The index is cast to TPdfFileFormat, so "1.3" yields enumerator value 0; this order must
  // follow the enumeration.
  static constexpr std::string_view kNames[] = {"1.3", "1.4", "1.5", "1.6"};
  for (int i = 0; i < 4; ++i) {
    if (text == kNames[i]) {
      out = static_cast<TPdfFileFormat>(i);
      return true;
    }
  }
  error = "Unknown PDF version \"" + std::string(text) + "\" (expected 1.3, 1.4, 1.5 or 1.6)";
  return false;
}

bool ValidatePdfSettings(const TPdfSettings& s, std::string& error) {
  // The checks run in this order, and only the first failure is reported. Encryption with PDF/A-1
  // and no owner password reports the password message.
  if (s.Encryption.Level != elNone && s.Encryption.OwnerPassword.empty()) {
    error = "Encryption needs a non-empty owner password";
    return false;
  }
  if (s.Encryption.Level != elNone && s.Document.PDFA1) {
    error = "PDF/A-1 not allowed when encryption is enabled";
    return false;
  }
  // This relies on TPdfFileFormat being ordered by version, so that anything greater than pdf14
  // means 1.5 or 1.6.
  if (s.Document.PDFA1 && s.Document.Version > pdf14) {
    error = "PDF/A-1 files are PDF 1.4: versions 1.5 and 1.6 cannot be combined with it";
    return false;
  }
  return true;
}

std::unique_ptr<TPdfDocument> CreatePdfDocument(const TPdfSettings& s, bool useOutlines, int codePage,
                                                TPdfEnvironment environment) {
  std::string error;
  if (!ValidatePdfSettings(s, error)) throw EPdfInvalidValue(error);
  auto encryption = TPdfEncryption::New(s.Encryption.Level, plat::Utf8ToUtf16(s.Encryption.UserPassword),
                                        plat::Utf8ToUtf16(s.Encryption.OwnerPassword), s.Encryption.Permissions);
  auto doc = std::make_unique<TPdfDocument>(useOutlines, codePage, s.Document.PDFA1, std::move(encryption),
                                            std::move(environment));
  // std::max never lowers the format the constructor chose. If the new document already reports
  // 1.4 and the settings ask for 1.3, it stays 1.4.
  doc->SetFileFormat(std::max(s.Document.Version, doc->FileFormat()));
  ApplyPdfFontSettings(*doc, s.Fonts);
  return doc;
}

std::unique_ptr<TPdfDocument> CreatePdfDocument(const TPdfSettings& s, plat::TFontService& fonts, bool useOutlines,
                                                int codePage, TPdfEnvironment environment) {
  std::string error;
  if (!ValidatePdfSettings(s, error)) throw EPdfInvalidValue(error);
  auto encryption = TPdfEncryption::New(s.Encryption.Level, plat::Utf8ToUtf16(s.Encryption.UserPassword),
                                        plat::Utf8ToUtf16(s.Encryption.OwnerPassword), s.Encryption.Permissions);
  auto doc = std::make_unique<TPdfDocument>(useOutlines, codePage, s.Document.PDFA1, std::move(encryption),
                                            std::move(environment), fonts.InstalledTrueTypeFamilies());
  doc->SetFileFormat(std::max(s.Document.Version, doc->FileFormat()));
  ApplyPdfFontSettings(*doc, s.Fonts);
  // This runs after ApplyPdfFontSettings, so the document's embedding flags are already set when
  // the fonts are registered.
  PdfUseTrueTypeFonts(*doc, fonts);
  return doc;
}

bool ParsePdfFontEmbedding(std::string_view text, TPdfFontEmbedding& out, std::string& error) {
  struct TName {
    std::string_view Name;
    TPdfFontEmbedding Value;
  };
  static constexpr TName kNames[] = {{"none", TPdfFontEmbedding::None},   {"no", TPdfFontEmbedding::None},
                                     {"off", TPdfFontEmbedding::None},    {"subset", TPdfFontEmbedding::Subset},
                                     {"yes", TPdfFontEmbedding::Subset},  {"on", TPdfFontEmbedding::Subset},
                                     {"whole", TPdfFontEmbedding::Whole}, {"full", TPdfFontEmbedding::Whole}};
  // The first table entry that CompareTextAscii reports equal wins; several words map to the same
  // value.
  for (auto& n : kNames) {
    if (plat::CompareTextAscii(text, n.Name) == 0) {
      out = n.Value;
      return true;
    }
  }
  error = "Unknown font embedding \"" + std::string(text) + "\" (expected none, subset or whole)";
  return false;
}

std::vector<std::string> ParsePdfFontList(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // Using "<=" visits the piece after a final comma as well. "Arial, ,Courier ," gives {"Arial",
  // "Courier"}; an empty text gives an empty list. Duplicate names are kept.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view name = text.substr(start, end - start);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (!name.empty()) out.emplace_back(name);
    // After the last piece, end equals the text size, so start becomes size + 1 and the loop ends.
    start = end + 1;
  }
  return out;
}

void ApplyPdfFontSettings(TPdfDocument& doc, const TPdfFontSettings& fonts) {
  // None clears both flags, Subset sets only EmbeddedTTF and Whole sets both.
  doc.EmbeddedTTF = fonts.Embedding != TPdfFontEmbedding::None;
  doc.EmbeddedWholeTTF = fonts.Embedding == TPdfFontEmbedding::Whole;
  doc.EmbeddedTTFIgnore = fonts.IgnoredFamilies;
}
