// The XMP metadata packet of a PDF/A-1 file (ISO 19005-1, 6.7).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TPdfXmpValues {
  int64_t CreationDate = 0;  // UTC seconds since the Unix epoch
  int64_t ModDate = 0;
  std::string Creator, Title, Author, Subject, Keywords;  // UTF-8
  std::string Producer;
};

// The packet, with every text value XML-escaped and conformance level "B" claimed
// (the engine writes no structure tree, so level "A" would be false).
std::string BuildPdfA1Xmp(const TPdfXmpValues& values);

// "&", "<", ">", quotes escaped; characters XML 1.0 forbids are dropped.
std::string XmlEscape(std::string_view utf8);
