// Windows side of screen.h: the screen image from CONOUT$ in code page 437, with Win32 calls only.
#include "platform/screen.h"

#include "handle_stream.h"
#include "unicode.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

constexpr const char* kConsoleName = "CONOUT$";
// The PC character set, as the system converts to it.
constexpr UINT kPcCodePage = 437;

// Reads a handle and keeps the cause of a failed read for the message.
class HandleSource final : public ByteSource {
public:
  explicit HandleSource(HANDLE handle) : handle_(handle) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    std::ptrdiff_t count = win32::read_handle(handle_, buffer, size);
    if (count < 0) {
      error_ = ::GetLastError();
    }
    return count;
  }
  DWORD error() const { return error_; }

private:
  HANDLE handle_;
  DWORD error_ = 0;
};

// A screen saved in the console memory layout, as on the other system, so
// that the same saved screens serve on both.
class SavedScreen final : public ImageScreenSource {
public:
  explicit SavedScreen(std::string path) : path_(std::move(path)) {}

  bool read(ScreenImage& image, ScreenFailure& failure) override {
    failure.screen = path_;
    win32::OwnedHandle file(::CreateFileW(win32::widen(path_).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      failure.reason = win32::error_text(::GetLastError());
      return false;
    }
    // Only a file on a disk is a saved screen: a device, a pipe or a console
    // might wait for ever or take the keys typed at it.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || ::GetFileInformationByHandle(file.get(), &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      failure.reason = "not a saved screen";
      return false;
    }
    std::uint64_t length = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    HandleSource source(file.get());
    ImageFault fault = read_screen_image(source, image, std::nullopt, length);
    if (fault == ImageFault::kReadFailed) {
      failure.reason = win32::error_text(source.error());
      return false;
    }
    if (fault != ImageFault::kNone) {
      failure.reason = describe(fault);
      return false;
    }
    return true;
  }

private:
  std::string path_;
};

// The PC code of one character the console holds. The console's own code
// page is left as it is: the conversion is asked for the PC set outright, and
// a character that has no code there reads as a space rather than as a
// look-alike.
std::uint8_t pc_code(wchar_t character) {
  char code = ' ';
  BOOL lost = FALSE;
  if (::WideCharToMultiByte(kPcCodePage, WC_NO_BEST_FIT_CHARS, &character, 1, &code, 1, " ", &lost) != 1) {
    return ' ';
  }
  return static_cast<std::uint8_t>(code);
}

// The console this process is attached to, read through CONOUT$, which names
// it even when the standard streams are redirected: the visible window of its
// active screen buffer, 25 rows from the window's top and the window's width.
class ConsoleScreen final : public ImageScreenSource {
public:
  bool read(ScreenImage& image, ScreenFailure& failure) override {
    failure.screen = kConsoleName;
    win32::OwnedHandle console(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!console.valid() || ::GetConsoleScreenBufferInfo(console.get(), &info) == 0) {
      failure.reason = win32::error_text(::GetLastError());
      return false;
    }
    const SMALL_RECT& window = info.srWindow;
    int columns = std::min(window.Right - window.Left + 1, kScreenColumnLimit);
    int rows = std::min(kScreenRows, info.dwSize.Y - window.Top);
    if (columns <= 0 || rows <= 0) {
      failure.reason = describe(ImageFault::kEmptyScreen);
      return false;
    }
    image.reset(rows, columns);
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns));
    // Row by row, since a console refuses a read of too many cells at once.
    for (int y = 0; y < rows; ++y) {
      auto top = static_cast<SHORT>(window.Top + y);
      SMALL_RECT region{window.Left, top, static_cast<SHORT>(window.Left + columns - 1), top};
      if (::ReadConsoleOutputW(console.get(), cells.data(), COORD{static_cast<SHORT>(columns), 1}, COORD{0, 0},
                               &region) == 0) {
        failure.reason = win32::error_text(::GetLastError());
        return false;
      }
      for (int x = 0; x < columns; ++x) {
        const CHAR_INFO& cell = cells[static_cast<std::size_t>(x)];
        image.at(x + 1, y + 1) = ScreenCell{pc_code(cell.Char.UnicodeChar), static_cast<std::uint8_t>(cell.Attributes)};
      }
    }
    return true;
  }
};

} // namespace

std::unique_ptr<ScreenSource> host_screen(std::optional<std::string> chosen) {
  if (chosen) {
    return std::make_unique<SavedScreen>(std::move(*chosen));
  }
  return std::make_unique<ConsoleScreen>();
}

} // namespace platform
