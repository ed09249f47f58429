// MS-DOS: the fields of a find record, testable on every host.
#include "find_record.h"

#include <cstring>

namespace platform::dos {

namespace {
// Bytes 0x34, 0x12 give 0x1234.
std::uint16_t word_at(const FindRecord& record, std::size_t at) {
  return static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
}
} // namespace

void read_found_entry(const FindRecord& record, FindEntry& entry) {
  // A record whose name fills its field without a terminator still ends there.
  const auto* name = reinterpret_cast<const char*>(record.data() + kRecordName);
  const void* end = std::memchr(name, '\0', kRecordNameBytes);
  entry.name = std::string_view(name, end == nullptr ? kRecordNameBytes : static_cast<std::size_t>(static_cast<const char*>(end) - name));
  entry.attributes = record[kRecordAttribute];
  entry.time = word_at(record, kRecordTime);
  entry.date = DosDate{word_at(record, kRecordDate)};
  entry.size = static_cast<std::uint64_t>(word_at(record, kRecordSize)) |
               (static_cast<std::uint64_t>(word_at(record, kRecordSize + 2)) << 16);
}

} // namespace platform::dos
