// Linux side of screen.h: the screen image from the console memory devices /dev/vcsaN.
#include "platform/screen.h"

#include "descriptor.h"
#include "fd_stream.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

// Device numbers of the virtual consoles: /dev/ttyN is (4, N) for N from 1 to
// 63, and the memory of console N is /dev/vcsN (7, N) for the characters,
// /dev/vcsuN (7, 64 + N) for their code points and /dev/vcsaN (7, 128 + N)
// for the cells with a header; N = 0 is the console on display.
constexpr unsigned kTerminalMajor = 4;
constexpr unsigned kScreenMajor = 7;
constexpr unsigned kCellsWithHeader = 128;
constexpr unsigned kLastConsole = 63;

using posix::Descriptor;

// Reads a descriptor and keeps the cause of a failed read for the message.
class DescriptorSource final : public ByteSource {
public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    std::ptrdiff_t count = posix::read_fd(fd_, buffer, size);
    if (count < 0) {
      error_ = errno;
    }
    return count;
  }
  int error() const { return error_; }

private:
  int fd_;
  int error_ = 0;
};

// Opening a terminal must never make it the controlling terminal of this
// process, nor wait for a line that is not ready.
int open_terminal(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// The screen of the controlling terminal when it is a virtual console,
// otherwise the console on display.
std::string console_screen() {
  Descriptor terminal(open_terminal("/dev/tty"));
  unsigned int device = 0;
  if (terminal.valid() && ::ioctl(terminal.get(), TIOCGDEV, &device) == 0 && ::major(device) == kTerminalMajor &&
      ::minor(device) >= 1 && ::minor(device) <= kLastConsole) {
    return "/dev/vcsa" + std::to_string(::minor(device));
  }
  return "/dev/vcsa";
}

// What the terminal of a console says of its screen: its mode and its size.
struct ConsoleState {
  bool graphics = false;
  std::optional<ScreenSize> size;
};

ConsoleState console_state(unsigned console) {
  ConsoleState state;
  Descriptor terminal(open_terminal("/dev/tty" + std::to_string(console)));
  if (!terminal.valid()) {
    return state; // a console whose terminal cannot be asked is read as text
  }
  int mode = KD_TEXT;
  state.graphics = ::ioctl(terminal.get(), KDGETMODE, &mode) == 0 && mode == KD_GRAPHICS;
  struct winsize window {};
  if (::ioctl(terminal.get(), TIOCGWINSZ, &window) == 0) {
    state.size = ScreenSize{window.ws_row, window.ws_col};
  }
  return state;
}

// Only a console memory device with attributes or an image saved from one is
// read; anything else, a terminal above all, might wait for ever or take the
// keys typed at it. The reason for a refusal goes into `reason`.
bool is_screen(const struct stat& status, std::string& reason) {
  if (S_ISREG(status.st_mode)) {
    return true;
  }
  if (S_ISCHR(status.st_mode) && ::major(status.st_rdev) == kScreenMajor) {
    unsigned minor = ::minor(status.st_rdev);
    if (minor >= kCellsWithHeader && minor <= kCellsWithHeader + kLastConsole) {
      return true;
    }
    reason = "not a console memory device with attributes (/dev/vcsaN)";
    return false;
  }
  reason =
      S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a console memory device (/dev/vcsaN) or a saved screen";
  return false;
}

bool is_console_memory(const struct stat& status) {
  return S_ISCHR(status.st_mode) && ::major(status.st_rdev) == kScreenMajor;
}

// The bytes from the start of the screen to its end: a console memory device
// gives its size by a seek to the end, as a file does. Leaves the descriptor
// at the start; false only when it cannot be put back there.
bool screen_length(int fd, std::optional<std::uint64_t>& length) {
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end >= 0) {
    length = static_cast<std::uint64_t>(end);
  }
  return ::lseek(fd, 0, SEEK_SET) == 0;
}

class ConsoleScreen final : public ImageScreenSource {
public:
  explicit ConsoleScreen(std::string path) : path_(std::move(path)) {}

  bool read(ScreenImage& image, ScreenFailure& failure) override {
    failure.screen = path_;
    // The kind is known before the open, since opening a terminal or a FIFO
    // may itself wait or change the line.
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) {
      failure.reason = std::strerror(errno);
      return false;
    }
    if (!is_screen(named, failure.reason)) {
      return false;
    }
    Descriptor screen(::open(path_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!screen.valid() || ::fstat(screen.get(), &status) != 0) {
      failure.reason = std::strerror(errno);
      return false;
    }
    // The name may lead somewhere else by the time it is opened.
    if (!is_screen(status, failure.reason)) {
      return false;
    }
    // A console's memory device is read together with its terminal's mode
    // and size; a saved image is taken as it is.
    ConsoleState state;
    if (is_console_memory(status)) {
      state = console_state(::minor(status.st_rdev) - kCellsWithHeader);
    }
    std::optional<std::uint64_t> length;
    if (!screen_length(screen.get(), length)) {
      failure.reason = std::strerror(errno);
      return false;
    }
    DescriptorSource source(screen.get());
    ImageFault fault = read_screen_image(source, image, state.size, length);
    if (fault == ImageFault::kReadFailed) {
      failure.reason = std::strerror(source.error());
      return false;
    }
    if (fault != ImageFault::kNone) {
      failure.reason = describe(fault);
      return false;
    }
    // The program that owns a console in graphics mode keeps it: the text
    // memory behind it is not what is shown, so every cell reads as a space.
    if (state.graphics) {
      image.blank();
    }
    return true;
  }

private:
  std::string path_;
};

} // namespace

std::unique_ptr<ScreenSource> host_screen(std::optional<std::string> chosen) {
  return std::make_unique<ConsoleScreen>(chosen ? std::move(*chosen) : console_screen());
}

} // namespace platform
