/*
 * Holds the page layout and document properties and converts them to and from QKF name=value
 * lines. GetQKFLines emits only values that differ from the defaults, and SaveToQKF ends each line
 * with CR LF. ReadProperyFromString parses one line back, checking numbers and ordinals through
 * the local Read helpers. Lengths are kept in the current Units: ConvertToUnits rescales every
 * length, section lengths included, and ResetLayout scales inch constants to those Units. Line
 * breaks inside text values are swapped for bytes 1 and 2 so that each value stays on one line.
 */
#include "suite/model/QKDocParams.h"

#include <cmath>

#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"

namespace {

// Uses a tolerance rather than ==, so a value that differs from the default only by noise below
// 1e-20 still counts as the default and is not written.
bool Differs(long double v, long double def) { return std::fabs(v - def) > 1e-20L; }

// The long double is narrowed to double before formatting.
std::string LengthText(long double v) { return plat::FormatFloat(static_cast<double>(v), 15); }

// Any text that plat::ParseInt rejects becomes an EConvertError quoting the value.
int32_t ReadInt(std::string_view value) {
  auto v = plat::ParseInt(value);
  if (!v) throw plat::EConvertError("'" + std::string(value) + "' is not a valid integer value");
  return *v;
}

// Accepts 0 to last inclusive. For Orientation, last is poLandscape (1), so "2" or "-1" throws
// with the property name in the message.
int32_t ReadOrdinal(std::string_view name, std::string_view value, int32_t last) {
  int32_t v = ReadInt(value);
  if (v < 0 || v > last)
    throw plat::EConvertError("'" + std::string(value) + "' is out of range for " + std::string(name));
  return v;
}

long double ReadLength(std::string_view value) {
  auto v = plat::ParseFloat(value);
  // Page lengths beyond a kilometre are damage, not a page; refuse them before they
  // overflow a later conversion to twips or pixels.
  if (!v || std::fabs(*v) > 1e9)
    throw plat::EConvertError("'" + std::string(value) + "' is not a valid floating point value");
  return *v;
}

}  // namespace

// Units is set before ResetLayout because ResetLayout scales its defaults by the current Units.
// Subject, Keywords and Creator are cleared here too, although QKF never writes them.
void TQKDocParameters::Reset() {
  Units = qkuInches;
  ResetLayout();
  ZoomPercent = 100;
  ZoomMode = qkzmCustom;
  Author.clear();
  Title.clear();
  Comments.clear();
  Subject.clear();
  Keywords.clear();
  Creator.clear();
}

void TQKDocParameters::ResetLayout() {
  // The inch constants are multiplied by k to express the defaults in the current Units; any
  // loaded sections are dropped.
  long double k = QKUnitsPerInch(Units);
  Orientation = poPortrait;
  PageWidth = kDefPageWidth * k;
  PageHeight = kDefPageHeight * k;
  LeftMargin = RightMargin = kDefLeftRight * k;
  TopMargin = BottomMargin = kDefTopBottom * k;
  HeaderY = FooterY = kDefHeaderFooter * k;
  MirrorMargins = TitlePage = FacingPages = false;
  Sections.clear();
}

void TQKDocParameters::ConvertToUnits(TQKUnits newUnits) {
  // Returning early when the units already match leaves the lengths untouched by rounding.
  if (newUnits == Units) return;
  long double to = QKUnitsPerInch(newUnits), from = QKUnitsPerInch(Units);
  // Multiplies before dividing. For example, with to = 72 and from = 1, a length of 2 becomes 2 *
  // 72 / 1 = 144. Each section's page size and margins are rescaled the same way.
  for (TQKLength* v :
       {&PageWidth, &PageHeight, &LeftMargin, &RightMargin, &TopMargin, &BottomMargin, &HeaderY, &FooterY})
    *v = *v * to / from;
  for (TQKPageSection& s : Sections)
    for (TQKLength* v : {&s.PageWidth, &s.PageHeight, &s.LeftMargin, &s.RightMargin, &s.TopMargin, &s.BottomMargin})
      *v = *v * to / from;
  Units = newUnits;
}

bool TQKDocParameters::IsPageWidthStored() const { return Differs(PageWidth, kDefPageWidth); }
bool TQKDocParameters::IsPageHeightStored() const { return Differs(PageHeight, kDefPageHeight); }
bool TQKDocParameters::IsLeftMarginStored() const { return Differs(LeftMargin, kDefLeftRight); }
bool TQKDocParameters::IsRightMarginStored() const { return Differs(RightMargin, kDefLeftRight); }
bool TQKDocParameters::IsTopMarginStored() const { return Differs(TopMargin, kDefTopBottom); }
bool TQKDocParameters::IsBottomMarginStored() const { return Differs(BottomMargin, kDefTopBottom); }
bool TQKDocParameters::IsHeaderYStored() const { return Differs(HeaderY, kDefHeaderFooter); }
bool TQKDocParameters::IsFooterYStored() const { return Differs(FooterY, kDefHeaderFooter); }

// When this is true, GetQKFLines returns no lines. Subject, Keywords, Creator and Sections are not
// examined.
bool TQKDocParameters::AreAllValuesDefault() const {
  return Units == qkuInches && Orientation == poPortrait && ZoomMode == qkzmCustom && ZoomPercent == 100 &&
         !MirrorMargins && !FacingPages && !TitlePage && !IsPageWidthStored() && !IsPageHeightStored() &&
         !IsLeftMarginStored() && !IsRightMarginStored() && !IsTopMarginStored() && !IsBottomMarginStored() &&
         !IsHeaderYStored() && !IsFooterYStored() && !IsAuthorStored() && !IsTitleStored() && !IsCommentsStored();
}

// The order is fixed: Units, Orientation, then the stored lengths (height before width), then
// zoom, the three flags, and finally Author, Title and Comments.
std::vector<std::string> TQKDocParameters::GetQKFLines() const {
  std::vector<std::string> lines;
  // Enumerations are written as their integer values.
  if (Units != qkuInches) lines.push_back("Units=" + std::to_string(Units));
  if (Orientation != poPortrait) lines.push_back("Orientation=" + std::to_string(Orientation));
  struct Len {
    const char* name;
    long double value;
    bool stored;
  };
  const Len lens[] = {
      {"PageHeight", PageHeight, IsPageHeightStored()}, {"PageWidth", PageWidth, IsPageWidthStored()},
      {"LeftMargin", LeftMargin, IsLeftMarginStored()}, {"RightMargin", RightMargin, IsRightMarginStored()},
      {"TopMargin", TopMargin, IsTopMarginStored()},    {"BottomMargin", BottomMargin, IsBottomMarginStored()},
      {"HeaderY", HeaderY, IsHeaderYStored()},          {"FooterY", FooterY, IsFooterYStored()},
  };
  for (const Len& l : lens)
    if (l.stored) lines.push_back(std::string(l.name) + "=" + LengthText(l.value));
  // ZoomPercent is written only in custom mode, where 100 is the default. Any other mode writes
  // just ZoomMode, and the percent is not saved.
  if (ZoomMode == qkzmCustom) {
    if (ZoomPercent != 100) lines.push_back("ZoomPercent=" + std::to_string(ZoomPercent));
  } else {
    lines.push_back("ZoomMode=" + std::to_string(ZoomMode));
  }
  if (MirrorMargins) lines.push_back("MirrorMargins=1");
  if (FacingPages) lines.push_back("FacingPages=1");
  if (TitlePage) lines.push_back("TitlePage=1");
  const std::pair<const char*, const std::u16string*> strs[] = {
      {"Author", &Author}, {"Title", &Title}, {"Comments", &Comments}};
  // Text is converted to UTF-8 and its CR and LF bytes are escaped, so a multi-line comment still
  // occupies one line.
  for (const auto& [name, value] : strs)
    if (!value->empty()) lines.push_back(std::string(name) + "=" + EscapeLineBreaks(plat::Utf16ToUtf8(*value)));
  return lines;
}

void TQKDocParameters::SaveToQKF(std::string& out) const {
  for (const std::string& line : GetQKFLines()) {
    out += line;
    out += "\r\n";
  }
}

// Splits at the first '=', so a value may itself contain '='. Length and ordinal fields throw on
// bad input. The three flags treat anything other than exactly "0" as true, including an empty
// value.
void TQKDocParameters::ReadProperyFromString(std::string_view line, bool utf8) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
  if (name == "Units") {
    Units = static_cast<TQKUnits>(ReadOrdinal(name, value, kQKUnitsLast));
  } else if (name == "Orientation") {
    Orientation = static_cast<TPrinterOrientation>(ReadOrdinal(name, value, poLandscape));
  } else if (name == "ZoomPercent") {
    ZoomPercent = ReadInt(value);
  } else if (name == "ZoomMode") {
    ZoomMode = static_cast<TQKZoomMode>(ReadOrdinal(name, value, qkzmCustom));
  } else if (name == "PageHeight") {
    PageHeight = ReadLength(value);
  } else if (name == "PageWidth") {
    PageWidth = ReadLength(value);
  } else if (name == "LeftMargin") {
    LeftMargin = ReadLength(value);
  } else if (name == "RightMargin") {
    RightMargin = ReadLength(value);
  } else if (name == "TopMargin") {
    TopMargin = ReadLength(value);
  } else if (name == "BottomMargin") {
    BottomMargin = ReadLength(value);
  } else if (name == "HeaderY") {
    HeaderY = ReadLength(value);
  } else if (name == "FooterY") {
    FooterY = ReadLength(value);
  } else if (name == "MirrorMargins") {
    MirrorMargins = value != "0";
  } else if (name == "FacingPages") {
    FacingPages = value != "0";
  } else if (name == "TitlePage") {
    TitlePage = value != "0";
  } else if (name == "Author" || name == "Title" || name == "Comments") {
    // Line breaks are restored before decoding, and the utf8 flag chooses between UTF-8 and
    // plat::AnsiToUnicode for the bytes.
    std::string raw = UnescapeLineBreaks(value);
    std::u16string text = utf8 ? plat::Utf8ToUtf16(raw) : plat::AnsiToUnicode(raw, 0);
    (name == "Author" ? Author : name == "Title" ? Title : Comments) = std::move(text);
  }
}

// A byte-for-byte swap that keeps the length unchanged. UTF-8 sequences are unaffected because
// their bytes are never 1 or 2.
std::string EscapeLineBreaks(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\r')
      c = '\x01';
    else if (c == '\n')
      c = '\x02';
  }
  return out;
}

std::string UnescapeLineBreaks(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\x01')
      c = '\r';
    else if (c == '\x02')
      c = '\n';
  }
  return out;
}
