/*
 * Walks an EMF buffer one record at a time and stores a view of each record it accepts. Each
 * record's size, its place in the sequence and its per-type layout (checked by ValidateRecord) are
 * tested before the view is stored. Any failure clears the list, so the reader never holds part of
 * a damaged file. DumpEmf prints the stored list.
 */
#include "platform/EmfReader.h"

namespace plat {

bool TEmfReader::Open(TBytes data, std::string* error) {
  FRecords.clear();
  FHeader = TEmfHeader{};
  auto fail = [&](size_t index, uint32_t type, size_t offset, const char* what) {
    if (error)
      *error = "EMF record " + std::to_string(index) + " (" + RecordName(type) + ") at offset " +
               std::to_string(offset) + ": " + what;
    FRecords.clear();
    return false;
  };
  // 88 bytes is the header's fixed part, so the type at offset 0 and the header fields can be
  // read.
  if (data.size() < 88 || ReadU32(data, 0) != EMR_HEADER) return fail(0, EMR_HEADER, 0, "not an enhanced metafile");
  size_t pos = 0;
  bool sawEof = false;
  while (pos < data.size() && !sawEof) {
    const size_t index = FRecords.size();
    if (!Fits(data.size(), pos, 8)) return fail(index, 0, pos, "record header truncated");
    const uint32_t type = ReadU32(data, pos), size = ReadU32(data, pos + 4);
    if (size < 8 || size % 4 != 0) return fail(index, type, pos, "bad record size");
    if (!Fits(data.size(), pos, size)) return fail(index, type, pos, "record runs past the end of the data");
    TBytes rec = data.subspan(pos, size);
    if (index == 0) {
      if (!ParseHeader(rec, FHeader)) return fail(index, type, pos, "damaged header");
      // The data may be longer than Bytes: the loop stops at EOF and ignores any bytes after it.
      if (FHeader.Bytes > data.size()) return fail(index, type, pos, "data shorter than the header says");
    } else if (type == EMR_HEADER) {
      return fail(index, type, pos, "second header");
    }
    if (!ValidateRecord(type, rec)) return fail(index, type, pos, "damaged record");
    FRecords.push_back(TEmfRecordView{type, rec});
    sawEof = type == EMR_EOF;
    pos += size;
  }
  // The index in the message is the number of records accepted so far.
  if (!sawEof) return fail(FRecords.size(), EMR_EOF, pos, "missing EOF record");
  return true;
}

std::string DumpEmf(const TEmfReader& reader) {
  std::string out;
  for (const TEmfRecordView& r : reader.Records()) {
    out += RecordName(r.Type);
    out += ' ';
    out += std::to_string(r.Data.size());
    out += " bytes\n";
  }
  return out;
}

}  // namespace plat
