#pragma once

// MS-DOS: the find record and the entry it holds.

#include "platform/file_system.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

// The entry found, as the record holds it: the name as the system gives it
// (upper case, NAME.EXT, no dot without an extension) and where it gives it,
// in the record, so it holds while the record does; the attribute byte,
// the time and date words and the 32-bit size. The id is left to the caller,
// which knows the directory searched.
void read_found_entry(const FindRecord& record, FindEntry& entry);

// "." and "..", which every directory but a root holds. Asked of every
// entry a search gives, so it is inline.
inline bool is_dot_entry(const FindRecord& record) { return record[kRecordName] == '.'; }

} // namespace platform::dos
