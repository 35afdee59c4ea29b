// Enumerates the records of an EMF buffer after checking all of them: every record is
// at least 8 bytes, a multiple of 4 and inside the buffer; the first is a header with
// the " EMF" signature, the last an EOF record; every record of a known type has the
// layout its type needs (sizes, counts, offsets, DIB headers and bit arrays inside the
// record). Damaged data is refused as a whole with a message naming the record.
//
// The reader borrows the buffer: it must outlive the reader and the record views.
#pragma once

#include <string>
#include <vector>

#include "platform/EmfRecords.h"

namespace plat {

struct TEmfRecordView {
  uint32_t Type = 0;
  TBytes Data;  // the whole record, type and size included
};

class TEmfReader {
 public:
  bool Open(TBytes data, std::string* error = nullptr);

  const TEmfHeader& Header() const { return FHeader; }
  const std::vector<TEmfRecordView>& Records() const { return FRecords; }

 private:
  TEmfHeader FHeader;
  std::vector<TEmfRecordView> FRecords;
};

// One line per record ("EMR_LINETO 16 bytes"), for tests and inspection.
std::string DumpEmf(const TEmfReader& reader);

}  // namespace plat
