// TSTICK.EXE, the yardstick of treelist's speed on DOS: TSTICK ROOT writes
// to standard output the records that TREELIST 1 writes for the tree below
// ROOT (a path ending in a backslash), with the least work the system
// allows. Each directory is searched twice, once for its files and once
// for the subdirectories to enter, each level on a find record of its own
// that waits on the stack while a deeper level runs; the records are put
// together straight in one output buffer of the DOS stream block's size,
// which is written out when a record might not fit. Names are left as the
// system gives them (upper case, no quote, no LF, no 0x1A), so only their
// case is changed.
#include "args.h"
#include "dos_services.h"
#include "find_record.h"
#include "handle_io.h"
#include "platform/buffer_sizes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::dos::FindRecord;

constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kDirectory = 0x10;
constexpr std::size_t kPathRoom = 160;
// A record at most: the directory (65), name and extension (12), quotes,
// commas, date, size and CR LF.
constexpr std::size_t kRecordRoom = 128;

class Stick {
public:
  Stick(const std::string& root, std::size_t buffer_size)
      : out_(std::make_unique<char[]>(buffer_size)), capacity_(buffer_size) {
    std::memcpy(path_, root.data(), root.size());
    root_length_ = root.size();
  }

  bool walk() { return walk_level(root_length_) && flush(); }

private:
  bool flush() {
    bool written = platform::dos::write_fully(platform::dos::kStandardOutput, out_.get(), length_);
    length_ = 0;
    return written;
  }

  static char* two_digits(char* o, unsigned value) {
    *o++ = static_cast<char>('0' + value / 10);
    *o++ = static_cast<char>('0' + value % 10);
    return o;
  }

  // One record of the entry that `found` holds, in the directory whose
  // path ends at `end`.
  bool write_record(const FindRecord& found, std::size_t end) {
    if (capacity_ - length_ < kRecordRoom && !flush()) {
      return false;
    }
    char* o = out_.get() + length_;
    *o++ = ',';
    *o++ = '"';
    std::memcpy(o, path_ + root_length_, end - root_length_);
    o += end - root_length_;
    *o++ = '"';
    *o++ = ',';
    *o++ = '"';
    const char* name = reinterpret_cast<const char*>(found.data() + platform::dos::kRecordName);
    bool first = true;
    while (*name != '\0' && *name != '.') {
      char c = *name++;
      if (!first && c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c + ('a' - 'A'));
      }
      first = false;
      *o++ = c;
    }
    *o++ = '"';
    *o++ = ',';
    *o++ = '"';
    if (*name == '.') {
      ++name;
      while (*name != '\0') {
        char c = *name++;
        if (c >= 'A' && c <= 'Z') {
          c = static_cast<char>(c + ('a' - 'A'));
        }
        *o++ = c;
      }
    }
    *o++ = '"';
    *o++ = ',';
    unsigned date = static_cast<unsigned>(found[platform::dos::kRecordDate]) |
                    (static_cast<unsigned>(found[platform::dos::kRecordDate + 1]) << 8);
    o = two_digits(o, (date >> 5) & 0x0F);
    *o++ = '/';
    o = two_digits(o, date & 0x1F);
    *o++ = '/';
    unsigned year = 80 + (date >> 9);
    if (year >= 100) {
      *o++ = static_cast<char>('0' + year / 100);
      year %= 100;
    }
    o = two_digits(o, year);
    *o++ = ',';
    std::uint32_t size = 0;
    std::memcpy(&size, found.data() + platform::dos::kRecordSize, sizeof size);
    char digits[10];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + size % 10);
      size /= 10;
    } while (size != 0);
    while (count != 0) {
      *o++ = digits[--count];
    }
    *o++ = '\r';
    *o++ = '\n';
    length_ = static_cast<std::size_t>(o - out_.get());
    return true;
  }

  // The directory whose path (ending in a backslash) ends at `end`: its
  // files, then the tree below each of its subdirectories.
  bool walk_level(std::size_t end) {
    std::memcpy(path_ + end, "*.*", 4);
    FindRecord record{};
    std::uint16_t error = 0;
    // Hidden and system files are listed; directories are not asked for.
    bool found = platform::dos::find_first(path_, kHidden | kSystem, record, error);
    for (; found; found = platform::dos::find_next(record, error)) {
      if ((record[platform::dos::kRecordAttribute] & kDirectory) == 0 && !write_record(record, end)) {
        return false;
      }
    }
    std::memcpy(path_ + end, "*.*", 4);
    // Plain directories only: hidden and system ones are not entered.
    found = platform::dos::find_first(path_, kDirectory, record, error);
    for (; found; found = platform::dos::find_next(record, error)) {
      const char* name = reinterpret_cast<const char*>(record.data() + platform::dos::kRecordName);
      if ((record[platform::dos::kRecordAttribute] & kDirectory) == 0 || name[0] == '.') {
        continue;
      }
      std::size_t length = std::strlen(name);
      std::memcpy(path_ + end, name, length);
      path_[end + length] = '\\';
      if (!walk_level(end + length + 1)) {
        return false;
      }
    }
    return true;
  }

  std::unique_ptr<char[]> out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  char path_[kPathRoom]{};
  std::size_t root_length_ = 0;
};

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = platform::process_arguments(argc, argv);
  if (arguments.size() != 1 || arguments[0].empty() || arguments[0].size() > 80 || arguments[0].back() != '\\') {
    return 2;
  }
  Stick stick(arguments[0], platform::stream_buffer_size());
  return stick.walk() ? 0 : 1;
}
