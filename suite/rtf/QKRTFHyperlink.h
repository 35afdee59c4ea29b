// HYPERLINK field instructions: the target, the tooltip (\o) and the location (\l), and
// the resolution of a relative target against the document's folder.
#pragma once

#include <string>
#include <string_view>

struct TQKRTFHyperlink {
  std::u16string Target;    // with "#location" appended when there is one
  std::u16string Switches;  // the instruction after the keyword without the target
  std::u16string Tooltip;
};

// Reads a HYPERLINK instruction (a leading backslash and blanks allowed, keyword in any
// case). False when the instruction is not a hyperlink.
bool QKRTFParseHyperlink(std::u16string_view code, TQKRTFHyperlink& out);

// Decodes runs of %XX as UTF-8 (invalid sequences stay as they are) and "+" as a space;
// encoded line breaks (%0D, %0A) stay encoded.
std::u16string QKRTFPercentDecode(std::u16string_view s);

// True for targets beginning with a known scheme or "www." / "ftp.".
bool QKRTFIsURL(std::u16string_view target);

// A relative target joined to `basePath`; absolute targets, URLs, "#..." and UNC paths
// stay as they are. A target beginning with "/" or "\" goes below the root of basePath.
std::u16string QKRTFResolveLinkTarget(std::u16string_view target, std::u16string_view basePath);
