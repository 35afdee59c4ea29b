/*
 * Interprets the data lines of stored label-family records by index, choosing the layout from the
 * item's dynamic type, tested in order: note, sequence field, note reference, then plain label or
 * page field. Each line either sets a field directly or returns a code that tells the reader to
 * map a text-style reference, run its generic extra-property handler, read a nested note document
 * or fail the load. Custom property names and the header tail are parsed here too, with every
 * integer going through the strict QKFParseInt.
 */
#include "suite/model/QKLabelItemQKF.h"

#include <charconv>

#include "suite/model/QKFieldItems.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKNoteReference.h"
#include "suite/model/QKSidenote.h"

namespace {

// Label lines at `first` ... first + 3.
TQKFItemLineResult LabelLine(TQKLabelItemInfo& item, std::string_view line, int k) {
  int32_t v = 0;
  switch (k) {
    case 0:
      // The style reference needs the reader's style mapping, so it is only signalled here.
      return qkflrTextStyleRef;
    case 1:
      if (!QKFParseInt(line, v)) return qkflrFailed;
      item.SetMinWidth(v);
      return qkflrOk;
    case 2:
      // Goes through SetExtraIntPropertyEx so that an alignment outside 0 to 2 fails the load.
      if (!QKFParseInt(line, v) || !item.SetExtraIntPropertyEx(TQKLabelItemInfo::kExtraAlignment, v))
        return qkflrFailed;
      return qkflrOk;
    default:
      // Only the exact word "protect" sets the flag; "no-protect" or anything else clears it.
      item.ProtectTextStyleNo = line == "protect";
      return qkflrOk;
  }
}

// Any line other than "0", an empty one included, reads as true.
bool ReadBool(std::string_view line) { return line != "0"; }

}  // namespace

const TQKFBoxName kQKFBoxNames[kQKFBoxNameCount] = {
    {"width", 600},          {"height", 601},        {"widthtype", 602},    {"heighttype", 603},
    {"bordercolor", 604},    {"borderwidth", 605},   {"borderiwidth", 606}, {"borderstyle", 607},
    {"vb_left", 608},        {"vb_top", 609},        {"vb_right", 610},     {"vb_bottom", 611},
    {"bo_left", 612},        {"bo_top", 613},        {"bo_right", 614},     {"bo_bottom", 615},
    {"color", 616},          {"padding_left", 617},  {"padding_top", 618},  {"padding_right", 619},
    {"padding_bottom", 620}, {"contentvalign", 621}, {"opacity", 622},      {"hanchor", 500},
    {"hposkind", 501},       {"hoffs", 502},         {"halign", 503},       {"vanchor", 504},
    {"vposkind", 505},       {"voffs", 506},         {"valign", 507},       {"reltocell", 508},
    {"posintext", 509},
};

bool QKFParseInt(std::string_view s, int32_t& value) {
  if (s.empty() || s.front() == '+') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole string must be consumed and fit in 32 bits, so "12x", " 5" and out-of-range values
  // all fail.
  return ec == std::errc() && p == s.data() + s.size();
}

TQKFItemLineResult QKReadLabelFamilyLine(TQKLabelItemInfo& item, std::string_view line, int index, int dataCount,
                                         const TQKFStringDecoder& decode) {
  if (index < 0 || index >= dataCount) return qkflrFailed;
  int32_t v = 0;
  if (auto* note = dynamic_cast<TCustomQKNoteItemInfo*>(&item)) {
    // The last line is the note's document only from index 7 on: with 9 lines, index 8 is the
    // document and index 7 an extra property, while with 7 lines index 6 stays the name.
    if (index == dataCount - 1 && index >= 7) return qkflrNoteDocument;
    if (index < 4) return LabelLine(item, line, index);
    if (index == 4) {
      note->Reset = ReadBool(line);
      return qkflrOk;
    }
    if (index == 5) {
      if (!QKFParseInt(line, v)) return qkflrFailed;
      note->StartFrom = v;
      return qkflrOk;
    }
    if (index == 6) {
      item.ItemText = std::string(line);
      return qkflrOk;
    }
    return qkflrExtraProperty;
  }
  if (auto* seq = dynamic_cast<TQKSeqItemInfo*>(&item)) {
    switch (index) {
      case 0:
        seq->SeqName = decode(line);
        return qkflrOk;
      case 1:
        if (!QKFParseInt(line, v) || v < qkseqDecimal || v > qkseqUpperRoman) return qkflrFailed;
        seq->SetNumberType(static_cast<TQKSeqType>(v));
        return qkflrOk;
      case 2:
        seq->Reset = ReadBool(line);
        return qkflrOk;
      case 3:
        if (!QKFParseInt(line, v)) return qkflrFailed;
        seq->StartFrom = v;
        return qkflrOk;
      case 8:
        item.ItemText = std::string(line);
        return qkflrOk;
      case 9:
        seq->FormatString = decode(line);
        return qkflrOk;
      default:
        if (index >= 4 && index <= 7) return LabelLine(item, line, index - 4);
        return qkflrExtraProperty;
    }
  }
  if (auto* ref = dynamic_cast<TQKNoteReferenceItemInfo*>(&item)) {
    if (index < 4) return LabelLine(item, line, index);
    if (index == 4) {
      item.ItemText = std::string(line);
      ref->UpdateFromNote();
      return qkflrOk;
    }
    return qkflrExtraProperty;
  }
  // Labels and page fields.
  if (index == 0) {
    item.SetText(decode(line));
    return qkflrOk;
  }
  if (index <= 4) return LabelLine(item, line, index - 1);
  if (index == 5) {
    item.ItemText = std::string(line);
    return qkflrOk;
  }
  return qkflrExtraProperty;
}

TQKFCustomPropResult QKReadLabelCustomProperty(TQKLabelItemInfo& item, std::string_view name, std::string_view value,
                                               const TQKFStringDecoder& decode) {
  int32_t v = 0;
  if (name == "removeinternalleading") {
    item.RemoveInternalLeading = value != "0";
    item.Invalidate();
    return qkfcpHandled;
  }
  // "format" on any other item falls through the later tests and ends as not the item's.
  if (name == "format" && dynamic_cast<TCustomQKNoteItemInfo*>(&item)) {
    static_cast<TCustomQKNoteItemInfo&>(item).FormatString = decode(value);
    return qkfcpHandled;
  }
  if (name == "pagenumbertype") {
    auto* field = dynamic_cast<TCustomQKPageNumberItemInfo*>(&item);
    if (!field) return qkfcpNotMine;
    if (!QKFParseInt(value, v) || !field->SetExtraIntPropertyEx(TCustomQKPageNumberItemInfo::kExtraNumberType, v))
      return qkfcpBad;
    return qkfcpHandled;
  }
  // substr clamps, so names shorter than three characters simply fail this test. Example:
  // "boxwidth" on a sidenote finds "width" and sets property 600; an unlisted box name leaves the
  // loop and is not the item's.
  if (name.substr(0, 3) == "box") {
    auto* note = dynamic_cast<TQKSidenoteItemInfo*>(&item);
    if (!note) return qkfcpNotMine;
    std::string_view rest = name.substr(3);
    for (const TQKFBoxName& b : kQKFBoxNames) {
      if (rest != b.Name) continue;
      if (!QKFParseInt(value, v) || !note->SetExtraIntPropertyEx(b.Id, v)) return qkfcpBad;
      return qkfcpHandled;
    }
  }
  return qkfcpNotMine;
}

bool QKReadLabelHeaderTail(TQKLabelItemInfo& item, std::string_view tail) {
  // A missing tail means baseline alignment.
  if (tail.empty()) {
    item.VAlign = qkvaBaseline;
    return true;
  }
  int32_t v = 0;
  // Accepts qkvaBaseline through qkvaRight, ordinals 0 to 6; anything else rejects the header.
  if (!QKFParseInt(tail, v) || v < qkvaBaseline || v > qkvaRight) return false;
  item.VAlign = static_cast<TQKVAlign>(v);
  return true;
}
