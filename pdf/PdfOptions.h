// Settings a caller (the command line, the dialog) gives the PDF engine: the document
// settings (PDF version, PDF/A-1) and the encryption settings (level, passwords,
// permissions), with parsers for their text forms.
//
// Passwords are secrets: nothing here logs, prints or puts them in an error message.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfEncryption.h"
#include "pdf/PdfEnvironment.h"
#include "pdf/PdfTypes.h"

class TPdfDocument;
namespace plat {
class TFontService;
}

struct TPdfDocumentSettings {
  TPdfFileFormat Version = pdf13;
  bool PDFA1 = false;
  // An outline (bookmarks panel) made from the document's headings.
  bool Outlines = true;
};

struct TPdfEncryptionSettings {
  TPdfEncryptionLevel Level = elNone;
  std::string UserPassword;   // UTF-8; may be empty (the file opens without one)
  std::string OwnerPassword;  // UTF-8; required when Level is not elNone
  TPdfEncryptionPermissions Permissions = TPdfEncryptionPermissions::All();
};

// How TrueType fonts are embedded (PDF/A-1 always embeds, as a subset unless Whole).
enum class TPdfFontEmbedding { None, Subset, Whole };

struct TPdfFontSettings {
  // Subsets by default, so that the file looks the same on a machine without the fonts.
  TPdfFontEmbedding Embedding = TPdfFontEmbedding::Subset;
  std::vector<std::string> IgnoredFamilies;  // never embedded (except under PDF/A-1)
};

struct TPdfSettings {
  TPdfDocumentSettings Document;
  TPdfEncryptionSettings Encryption;
  TPdfFontSettings Fonts;
};

// Permission names, case-insensitive, separated by commas, blanks, "+" or ";":
// "print", "edit", "copy", "annotate", "forms", "extract", "assemble", "print-high"
// (or the enumerator names without "ep": "Printing", "GeneralEditing", ...), and "all"
// or "none". An empty text gives no permissions. False with a message naming the
// unknown word.
bool ParsePdfPermissions(std::string_view text, TPdfEncryptionPermissions& out, std::string& error);
// The canonical text of a set ("none" when empty).
std::string FormatPdfPermissions(TPdfEncryptionPermissions permissions);
// "none", "rc4-40" or "40", "rc4-128" or "128".
bool ParsePdfEncryptionLevel(std::string_view text, TPdfEncryptionLevel& out, std::string& error);
// "1.3", "1.4", "1.5", "1.6".
bool ParsePdfVersion(std::string_view text, TPdfFileFormat& out, std::string& error);

// "none" (or "no", "off"), "subset" (or "yes", "on"), "whole" (or "full"), case-insensitive.
bool ParsePdfFontEmbedding(std::string_view text, TPdfFontEmbedding& out, std::string& error);
// Family names separated by commas (blanks around a name are dropped).
std::vector<std::string> ParsePdfFontList(std::string_view text);
// Sets the document's embedding flags (EmbeddedTTF, EmbeddedWholeTTF, EmbeddedTTFIgnore).
void ApplyPdfFontSettings(TPdfDocument& doc, const TPdfFontSettings& fonts);

// Checks a combination before any work starts: an encryption level without an owner
// password, or encryption with PDF/A-1, gives false and a message (never a password).
bool ValidatePdfSettings(const TPdfSettings& settings, std::string& error);

// A document made with these settings (EPdfInvalidValue / EPdfInvalidOperation when they
// do not validate).
std::unique_ptr<TPdfDocument> CreatePdfDocument(const TPdfSettings& settings, bool useOutlines = false,
                                                int codePage = 0,
                                                TPdfEnvironment environment = TPdfEnvironment::Default());
// The same with TrueType fonts from `fonts` (installed families, fall-back family,
// embedding settings applied).
std::unique_ptr<TPdfDocument> CreatePdfDocument(const TPdfSettings& settings, plat::TFontService& fonts,
                                                bool useOutlines = false, int codePage = 0,
                                                TPdfEnvironment environment = TPdfEnvironment::Default());
