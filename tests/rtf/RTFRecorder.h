// Test helper: runs the RTF reader over a snippet and records its events as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePages.h"
#include "suite/rtf/QKRTF.h"

namespace rtftest {

// Any position other than a new paragraph or a new line prints as "C".
inline const char* PosName(TQKRTFPosition p) { return p == rtf_ts_NewPara ? "P" : p == rtf_ts_NewLine ? "L" : "C"; }

// Keeps printable ASCII except the backslash and writes every other byte as "\x" and two lowercase
// hex digits, so a literal backslash reads "\x5c" and cannot pass for an escape; the byte 0xE9
// becomes "\xe9".
inline std::string Escape(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// The defaults record Unicode runs and table events; everything else is off until a case turns it
// on.
struct Options {
  bool unicode = true;    // assign OnNewUnicodeText
  bool tables = true;     // assign OnTable
  bool notes = false;     // assign OnNote
  bool headers = false;   // assign OnHeaderFooter (supported)
  bool pictures = false;  // assign OnNewPicture (taken)
  bool styles = false;    // assign OnStyleSheet
  bool objects = false;   // assign OnNewObject
  bool markers = false;   // record OnUpdateMarker
  // Copied into SkipHiddenText.
  bool skipHidden = false;
  bool strict = false;  // fail on small damage instead of skipping it
};

// Events as "T(P,abc)" for 8-bit runs, "U(C,...)" for UTF-16 runs (as UTF-8), and short
// names for the others; the last line is the result code.
class Recorder {
 public:
  // Filled by the handlers; Run clears it first, while Read and a direct ReadFromStream call do
  // not.
  std::vector<std::string> Events;
  TQKRTFReader Reader;

  // The handlers hold this object's address and push into its Events. Text, End, bookmarks and
  // page breaks are always recorded; the rest only when their option is set, since assigning a
  // handler changes what the reader does, such as reading a picture instead of skipping it.
  explicit Recorder(const Options& o = {}) {
    Reader.OnNewText = [this](TQKRTFReader&, std::string_view t, TQKRTFPosition p) {
      Events.push_back(std::string("T(") + PosName(p) + "," + Escape(t) + ")");
    };
    if (o.unicode)
      Reader.OnNewUnicodeText = [this](TQKRTFReader&, std::u16string_view t, TQKRTFPosition p) {
        Events.push_back(std::string("U(") + PosName(p) + "," + Escape(plat::Utf16ToUtf8(t)) + ")");
      };
    if (o.tables)
      Reader.OnTable = [this](TQKRTFReader&, TQKRTFTableEventKind k, bool&) {
        // Indexed by the event kind, so the order has to follow the values of
        // TQKRTFTableEventKind.
        static const char* names[] = {"TableStart",      "TableEnd", "TableForcedEnd",
                                      "TableLastRowEnd", "RowEnd",   "CellEnd"};
        Events.push_back(names[k]);
      };
    if (o.notes)
      Reader.OnNote = [this](TQKRTFReader&, TQKRTFNoteEventType w, TQKRTFPosition p) {
        // Indexed by the note event type, so the order has to follow its values.
        static const char* names[] = {"NoteChar", "NoteStart", "NoteEndNote", "NoteEnd"};
        Events.push_back(std::string(names[w]) + "(" + PosName(p) + ")");
      };
    if (o.headers)
      Reader.OnHeaderFooter = [this](TQKRTFReader&, TQKRTFHeaderFooterType t, bool starting, bool& supported) {
        // Claiming support lets the reader deliver the header's content; the events tests expect
        // header groups to be skipped when no handler is set.
        supported = true;
        Events.push_back((starting ? "HF+" : "HF-") + std::to_string(t));
      };
    if (o.pictures)
      Reader.OnNewPicture = [this](TQKRTFReader&, TQKRTFPicture* pic, TQKRTFPosition p, const std::u16string&,
                                   bool& ins) {
        // Every picture is accepted.
        ins = true;
        // A null picture is recorded with type -1 and no data.
        Events.push_back(std::string("Pict(") + PosName(p) + "," + std::to_string(pic ? pic->FType : -1) + "," +
                         Escape(pic ? pic->FData : std::string()) + ")");
      };
    Reader.Strict = o.strict;
    if (o.styles) Reader.OnStyleSheet = [this](TQKRTFReader&) { Events.push_back("StyleSheet"); };
    if (o.objects)
      Reader.OnNewObject = [this](TQKRTFReader&, TQKRTFObject& obj, TQKRTFPosition p, bool& ins) {
        ins = true;
        Events.push_back(std::string("Obj(") + PosName(p) + "," + Escape(obj.FData) + ")");
      };
    if (o.markers) Reader.OnUpdateMarker = [this](TQKRTFReader&) { Events.push_back("M"); };
    Reader.OnEndParsing = [this](TQKRTFReader&) { Events.push_back("End"); };
    Reader.OnBookmarkStart = [this](TQKRTFReader&, const std::u16string& n) {
      Events.push_back("Bmk(" + plat::Utf16ToUtf8(n) + ")");
    };
    Reader.OnRequiredPageBreak = [this](TQKRTFReader&) { Events.push_back("Page"); };
    Reader.SkipHiddenText = o.skipHidden;
  }

  // Unlike Run, it neither clears Events nor formats them.
  TQKRTFErrorCode Read(std::string_view rtf) { return Reader.ReadFromBuffer(rtf); }

  // Events joined by " ", then " => " and the result code name.
  std::string Run(std::string_view rtf) {
    // Cleared per run, so each result holds only this read's events.
    Events.clear();
    TQKRTFErrorCode ec = Read(rtf);
    std::string out;
    for (const auto& e : Events) {
      if (!out.empty()) out += " ";
      out += e;
    }
    // For events {"T(P,a)", "End"} and rtf_ec_OK this gives "T(P,a) End => rtf_ec_OK"; with no
    // events the result is " => rtf_ec_OK".
    return out + " => " + QKRTFErrorCodeName(ec);
  }
};

}  // namespace rtftest
