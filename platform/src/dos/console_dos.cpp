// MS-DOS side of console.h: the standard streams over handles 0, 1 and 2.
#include "../console.h"

#include "handle_io.h"

namespace platform {

namespace {
class StandardSink final : public ByteSink {
public:
  explicit StandardSink(std::uint16_t handle) : handle_(handle) {}
  bool write(const char* data, std::size_t size) override { return dos::write_fully(handle_, data, size); }
  // The handle belongs to the caller's shell and stays open for the exit.
  bool close() override { return true; }

private:
  std::uint16_t handle_;
};
} // namespace

ByteSink& standard_output() {
  static StandardSink sink(dos::kStandardOutput);
  return sink;
}

ByteSink& standard_error() {
  static StandardSink sink(dos::kStandardError);
  return sink;
}

} // namespace platform
