// Style collections of a QKF file (text, paragraph and list styles) in the
// component-streaming format: a collection whose items carry the published and
// defined properties of each style that differ from their defaults.
#pragma once

#include <string>
#include <string_view>

class TFontInfos;
class TParaInfos;
class TQKListInfos;

std::string QKFWriteTextStyles(const TFontInfos& styles);
std::string QKFWriteParaStyles(const TParaInfos& styles);
std::string QKFWriteListStyles(const TQKListInfos& styles);

// Replace the collection by the styles of `data`. An unknown property (or an
// identifier a property does not know) is skipped and sets `unknownProperties`.
// A damaged stream raises EQKFStreamError.
void QKFReadTextStyles(std::string_view data, TFontInfos& styles, bool& unknownProperties);
void QKFReadParaStyles(std::string_view data, TParaInfos& styles, bool& unknownProperties);
void QKFReadListStyles(std::string_view data, TQKListInfos& styles, bool& unknownProperties);
