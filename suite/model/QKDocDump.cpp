/*
 * Renders a document tree as text, one line per item, and recurses into each item's sub-documents
 * with four more spaces of indent. QuoteForDump turns UTF-16 text into the quoted, escaped UTF-8
 * form that every string field uses. The per-item details come from the item itself through
 * DumpDetails. A checkpoint still unattached at the end of a document becomes a trailing pending
 * line.
 */
#include "suite/model/QKDocDump.h"

#include "platform/CodePages.h"
#include "suite/model/CQKData.h"

namespace {

// Indexed by the numeric TQKItemOption value, so the order here must follow that enumeration.
constexpr const char* kOptionNames[] = {"SameAsPrev", "PageBreakBefore", "BR",           "Unicode",
                                        "ClearLeft",  "ClearRight",      "GroupWithNext"};

// Joins the names of the set options with commas, in enumeration order; for example
// PageBreakBefore plus BR gives "PageBreakBefore,BR", and no options gives "-".
std::string Options(TQKItemOptions o) {
  std::string s;
  for (int k = 0; k < TQKItemOptions::kCount; ++k) {
    if (!o.Has(static_cast<TQKItemOption>(k))) continue;
    if (!s.empty()) s += ',';
    s += kOptionNames[k];
  }
  return s.empty() ? "-" : s;
}

void AppendCheckpoint(std::string& out, const TQKCPInfo& cp) {
  out += " cp=" + QuoteForDump(cp.Name);
  if (!cp.Tag.empty()) out += " cptag=" + QuoteForDump(cp.Tag);
  if (cp.RaiseEvent) out += " cpevent";
}

}  // namespace

std::string QuoteForDump(const std::u16string& text) {
  std::string utf8 = plat::Utf16ToUtf8(text);
  std::string out = "\"";
  static const char kHex[] = "0123456789ABCDEF";
  // Escaping works on UTF-8 bytes, so the bytes of multi-byte characters (all 0x80 or above) pass
  // through untouched; a tab, 0x09, becomes \x09.
  for (char c : utf8) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

void DumpQKData(const TCustomQKData& data, std::string& out, int indent) {
  const std::string pad(static_cast<size_t>(indent), ' ');
  for (int i = 0; i < data.GetItemCount(); ++i) {
    const TCustomQKItemInfo& item = data.GetItem(i);
    out += pad + std::to_string(i) + ' ' + item.KindName();
    // The default text style is printed as the word "default" rather than its number.
    out += " style=" + (item.StyleNo == kQKDefaultTextStyleNo ? std::string("default") : std::to_string(item.StyleNo));
    out += " para=" + std::to_string(item.ParaNo) + ' ' + Options(item.ItemOptions);
    if (item.IsText())
      out += ' ' + QuoteForDump(data.GetItemTextW(i));
    else if (!item.ItemText.empty())
      out += " name=" + QuoteForDump(data.GetItemTextW(i));
    if (item.GetCheckpoint()) AppendCheckpoint(out, *item.GetCheckpoint());
    if (!item.GetTag().empty()) out += " tag=" + QuoteForDump(item.GetTag());
    if (!item.GetHint().empty()) out += " hint=" + QuoteForDump(item.GetHint());
    std::string details = item.DumpDetails();
    if (!details.empty()) out += ' ' + details;
    out += '\n';
    // Every sub-document slot gets its label line even when GetSubData returns null, so an empty
    // slot still shows.
    for (int k = 0; k < item.SubDataCount(); ++k) {
      out += pad + "  " + item.SubDataLabel(k) + ":\n";
      if (const TCustomQKData* sub = item.GetSubData(k)) DumpQKData(*sub, out, indent + 4);
    }
  }
  if (const TQKCPInfo* cp = data.NotAddedCP()) {
    out += pad + "pending";
    AppendCheckpoint(out, *cp);
    out += '\n';
  }
}

std::string DumpQKData(const TCustomQKData& data) {
  std::string out;
  DumpQKData(data, out, 0);
  return out;
}
