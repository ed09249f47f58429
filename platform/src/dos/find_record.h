#pragma once

// MS-DOS: the find record and the entry it holds.

#include "platform/file_system.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform::dos {

// The block that find-first fills and find-next continues from, through the
// disk transfer area: 21 bytes of the search's own state, then the entry
// found. A copy of the whole block resumes the search where it stood, so each
// level of a walk keeps one of these and nothing else.
inline constexpr std::size_t kFindRecordSize = 43;
using FindRecord = std::array<std::uint8_t, kFindRecordSize>;

inline constexpr std::size_t kRecordAttribute = 21;
inline constexpr std::size_t kRecordTime = 22;
inline constexpr std::size_t kRecordDate = 24;
inline constexpr std::size_t kRecordSize = 26;
inline constexpr std::size_t kRecordName = 30;
inline constexpr std::size_t kRecordNameBytes = 13; // NAME.EXT and its terminator

// The name field of the record: NAME.EXT and its terminator.
inline const char* name_field(const FindRecord& record) {
  return reinterpret_cast<const char*>(record.data() + kRecordName);
}

// The name found, as the system gives it (upper case, NAME.EXT, no dot
// without an extension) and where it gives it, in the record, so it holds
// while the record does. `terminator` is the first NUL of the name field,
// or null: a name that fills its field without one still ends there.
inline std::string_view found_name(const FindRecord& record, const void* terminator) {
  const char* name = name_field(record);
  return {name, terminator == nullptr ? kRecordNameBytes
                                      : static_cast<std::size_t>(static_cast<const char*>(terminator) - name)};
}
inline std::string_view found_name(const FindRecord& record) {
  return found_name(record, std::memchr(name_field(record), '\0', kRecordNameBytes));
}

inline std::uint16_t found_word(const FindRecord& record, std::size_t at) {
  return static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
}

// The details of a file found: the time and date words and the 32-bit size.
inline void read_found_details(const FindRecord& record, FindEntry& entry) {
  entry.time = found_word(record, kRecordTime);
  entry.date = DosDate{found_word(record, kRecordDate)};
  entry.size = static_cast<std::uint64_t>(found_word(record, kRecordSize)) |
               (static_cast<std::uint64_t>(found_word(record, kRecordSize + 2)) << 16);
}

// The entry found, as the record holds it: the name, the attribute byte and
// the details. The id is left to the caller, which knows the directory
// searched.
inline void read_found_entry(const FindRecord& record, FindEntry& entry) {
  entry.name = found_name(record);
  entry.attributes = record[kRecordAttribute];
  read_found_details(record, entry);
}

// "." and "..", which every directory but a root holds. Asked of every
// entry a search gives, so it is inline.
inline bool is_dot_entry(const FindRecord& record) { return record[kRecordName] == '.'; }

} // namespace platform::dos
