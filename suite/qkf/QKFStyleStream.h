// Style collections of a QKF file (text, paragraph and list styles) in the
// component-streaming format: a collection whose items carry the published and
// defined properties of each style that differ from their defaults.
#pragma once

#include <string>
#include <string_view>

class TFontInfos;
class TParaInfos;
class TQKListInfos;
class TQKStyleTemplateCollection;

std::string QKFWriteTextStyles(const TFontInfos& styles);
std::string QKFWriteParaStyles(const TParaInfos& styles);
std::string QKFWriteListStyles(const TQKListInfos& styles);

// Replace the collection by the styles of `data`. An unknown property (or an
// identifier a property does not know) is skipped and sets `unknownProperties`.
// A damaged stream raises EQKFStreamError.
void QKFReadTextStyles(std::string_view data, TFontInfos& styles, bool& unknownProperties);
void QKFReadParaStyles(std::string_view data, TParaInfos& styles, bool& unknownProperties);
void QKFReadListStyles(std::string_view data, TQKListInfos& styles, bool& unknownProperties);

// Style templates: each template's own properties, then its text and paragraph
// styles under the prefixes "TextStyle." and "ParaStyle." ("ParaStyle.Tabs" a
// nested collection). Reading replaces the collection; ids must be unique, links to
// missing templates become -1 and a ring of parents is cut.
std::string QKFWriteStyleTemplates(const TQKStyleTemplateCollection& templates);
void QKFReadStyleTemplates(std::string_view data, TQKStyleTemplateCollection& templates, bool& unknownProperties);
