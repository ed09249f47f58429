// MS-DOS: the INT 21h services the backend uses, each as one function with its error code.
#include "dos_services.h"

#include "dos_forms.h"
#include "runtime/dos_call.h"

namespace platform::dos {

namespace {

// Sets `error` only on failure; on success ax may hold a result, such as the handle of an opened
// file.
bool called(Registers& r, std::uint16_t& error) {
  if (call(r)) {
    return true;
  }
  error = r.ax;
  return false;
}

// 2Fh gives the area in ES:BX; ES is put back at once, as compiled code
// takes it to be DS.
bool is_transfer_area(const FindRecord& record) {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  asm volatile("pushw %%es\n\t"
               "movb $0x2F, %%ah\n\t"
               "int $0x21\n\t"
               "movw %%es, %%ax\n\t"
               "popw %%es"
               : "=a"(segment), "=b"(offset)
               :
               : "memory");
  return segment == data_segment() && offset == offset_of(record.data());
}

static_assert(sizeof(FindRecord) >= kMostFindReply, "find-first writes the whole record");

void use_as_transfer_area(FindRecord& record) {
  if (is_transfer_area(record)) {
    return;
  }
  Registers r;
  r.ax = 0x1A00;
  r.dx = offset_of(record.data());
  call(r);
}

} // namespace

std::uint8_t current_drive() {
  Registers r;
  r.ax = 0x1900;
  call(r);
  // The service counts from 0 in the low byte, so A becomes 1.
  return static_cast<std::uint8_t>((r.ax & 0xFF) + 1);
}

std::optional<std::string> drive_directory(std::uint8_t drive, std::uint16_t& error) {
  DirectoryReply buffer{};
  Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.si = offset_of(buffer.data());
  if (!called(r, error)) {
    return std::nullopt;
  }
  buffer.back() = '\0';
  return std::string(buffer.data());
}

std::optional<std::uint8_t> file_attributes(const char* path, std::uint16_t& error) {
  Registers r;
  r.ax = 0x4300;
  r.dx = offset_of(path);
  if (!called(r, error)) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(r.cx & 0xFF);
}

DosDate today() {
  Registers r;
  r.ax = 0x2A00;
  call(r);
  return make_dos_date(r.cx, r.dx >> 8, r.dx & 0xFF);
}

bool change_directory(const char* path, std::uint16_t& error) {
  Registers r;
  r.ax = 0x3B00;
  r.dx = offset_of(path);
  return called(r, error);
}

bool delete_file(const char* path, std::uint16_t& error) {
  Registers r;
  r.ax = 0x4100;
  r.dx = offset_of(path);
  return called(r, error);
}

std::optional<std::uint16_t> open_for_reading(const char* path, std::uint16_t& error) {
  Registers r;
  r.ax = 0x3D00;
  r.dx = offset_of(path);
  if (!called(r, error)) {
    return std::nullopt;
  }
  return r.ax;
}

std::optional<std::uint16_t> create_file(const char* path, std::uint16_t& error) {
  Registers r;
  r.ax = 0x3C00;
  r.cx = 0;
  r.dx = offset_of(path);
  if (!called(r, error)) {
    return std::nullopt;
  }
  return r.ax;
}

bool find_first(const char* pattern, std::uint8_t attributes, FindRecord& record, std::uint16_t& error) {
  use_as_transfer_area(record);
  Registers r;
  r.ax = 0x4E00;
  r.cx = attributes;
  r.dx = offset_of(pattern);
  return called(r, error);
}

bool find_next(FindRecord& record, std::uint16_t& error) {
  // Checked before every step, since a search on another record may have moved the transfer area
  // in between.
  use_as_transfer_area(record);
  Registers r;
  r.ax = 0x4F00;
  return called(r, error);
}

} // namespace platform::dos
