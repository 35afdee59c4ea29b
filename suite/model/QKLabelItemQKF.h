// Reading the stored (QKF) data lines of labels, sequence fields, notes, note
// references and page fields, for the QKF reader. The reader owns the record state
// (header, line count, string decoding, style mapping, nested documents); these
// functions interpret the lines that belong to the items.
//
// Line layouts (index: content):
//   label, page number, page count:  0 text, 1-4 label lines, 5 name, 6... extra
//   sequence field:                  0 SeqName, 1 NumberType, 2 Reset, 3 StartFrom,
//                                    4-7 label lines, 8 name, 9 FormatString, 10... extra
//   footnote, endnote, sidenote, text box:
//                                    0-3 label lines, 4 Reset, 5 StartFrom, 6 name,
//                                    7 ... n-2 extra, n-1 the note's document
//   note reference:                  0-3 label lines, 4 name
// Label lines: the text-style reference, MinWidth, the Alignment ordinal, "protect"
// or "no-protect".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TQKLabelItemInfo;

enum TQKFItemLineResult : int32_t {
  qkflrOk,
  qkflrFailed,         // not a valid value: the load fails
  qkflrTextStyleRef,   // the reader maps the reference and calls SetTextStyleNo
  qkflrExtraProperty,  // an extra-property line: the reader's generic handler
  qkflrNoteDocument,   // the note's document stream (hexadecimal or binary)
};

enum TQKFCustomPropResult : int32_t { qkfcpHandled, qkfcpNotMine, qkfcpBad };

// Decodes a stored string (UTF-8 or the ANSI code page, line breaks unescaped).
using TQKFStringDecoder = std::function<std::u16string(std::string_view)>;

// A strict decimal integer: an optional "-" and digits only, within 32 bits.
bool QKFParseInt(std::string_view s, int32_t& value);

// The "box..." lines of sidenotes and text boxes: "box" + name -> property number (box
// properties 600 ..., position 500 ...). The reader and the writer share this table.
struct TQKFBoxName {
  const char* Name;
  int32_t Id;
};
inline constexpr int kQKFBoxNameCount = 33;
extern const TQKFBoxName kQKFBoxNames[kQKFBoxNameCount];

// Data line `index` of a record of `dataCount` lines for `item`.
TQKFItemLineResult QKReadLabelFamilyLine(TQKLabelItemInfo& item, std::string_view line, int index, int dataCount,
                                         const TQKFStringDecoder& decode);
// The item-specific extra-property lines: "removeinternalleading" (labels), "format"
// (notes), "pagenumbertype" (page fields), "box..." (sidenotes and text boxes).
// Names compare exactly; a "box" name not in the table is not the item's.
TQKFCustomPropResult QKReadLabelCustomProperty(TQKLabelItemInfo& item, std::string_view name, std::string_view value,
                                               const TQKFStringDecoder& decode);
// The header's tail after the tag: the VAlign ordinal; empty = baseline.
bool QKReadLabelHeaderTail(TQKLabelItemInfo& item, std::string_view tail);
