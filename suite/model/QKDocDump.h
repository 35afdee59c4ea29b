// A text dump of a document: one line per item, sub-documents indented below their
// item. The fixture format of the reader tests and the converter's --dump output.
//
//   <n> <kind> style=<StyleNo|default> para=<ParaNo> [<options>] "<text>" [name="..."]
//       [cp="<name>" cptag="<tag>" cpevent] [tag="<tag>"] [hint="<hint>"] [<details>]
//
// Text is UTF-8 between double quotes; '"' and '\' are escaped with '\', control
// characters as \xHH. Options are named: SameAsPrev, PageBreakBefore, BR, Unicode,
// ClearLeft, ClearRight, GroupWithNext ("-" when none). A checkpoint still pending
// at the end is a last line "pending cp=...".
#pragma once

#include <string>

class TCustomQKData;

std::string DumpQKData(const TCustomQKData& data);
void DumpQKData(const TCustomQKData& data, std::string& out, int indent);
// "..." with the escapes of the dump.
std::string QuoteForDump(const std::u16string& text);
