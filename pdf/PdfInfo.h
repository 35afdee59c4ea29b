// The document information dictionary (ISO 32000-1, 14.3.3).
#pragma once

#include <cstdint>
#include <string>

#include "pdf/PdfCatalog.h"

class TPdfInfo : public TPdfDictionaryWrapper {
 public:
  // Text values are UTF-8 and stored as text strings.
  std::string Author() const { return Data().PdfTextUTF8ValueByName("Author"); }
  void SetAuthor(std::string_view v) { Data().AddItemTextUTF8("Author", v); }
  std::string Creator() const { return Data().PdfTextUTF8ValueByName("Creator"); }
  void SetCreator(std::string_view v) { Data().AddItemTextUTF8("Creator", v); }
  std::string Keywords() const { return Data().PdfTextUTF8ValueByName("Keywords"); }
  void SetKeywords(std::string_view v) { Data().AddItemTextUTF8("Keywords", v); }
  std::string Subject() const { return Data().PdfTextUTF8ValueByName("Subject"); }
  void SetSubject(std::string_view v) { Data().AddItemTextUTF8("Subject", v); }
  std::string Title() const { return Data().PdfTextUTF8ValueByName("Title"); }
  void SetTitle(std::string_view v) { Data().AddItemTextUTF8("Title", v); }
  std::string Producer() const { return Data().PdfTextValueByName("Producer"); }

  // Dates are UTC seconds since the Unix epoch, written "D:YYYYMMDDHHMMSSZ"; a missing
  // or unparsable value reads as 0.
  int64_t CreationDate() const;
  void SetCreationDate(int64_t t);
  int64_t ModDate() const;
  void SetModDate(int64_t t);
};
