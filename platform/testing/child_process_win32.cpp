/*
 * Runs a program to its end through CreateProcessW and hands back its exit code and what it wrote.
 * The launch is turned into the system's forms: one command line, one UTF-16 environment block and
 * three inheritable file handles. The child writes to files, which are read back once it has ended
 * and the parent's handles are closed. Failures before or at the start leave a reason in the
 * result instead of throwing one.
 */
#include "platform_testing/bytes.h"
#include "platform_testing/child_process.h"

#include <windows.h>

#include <cwctype>

namespace platform_testing {

namespace {

std::wstring widen(const std::string& text) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  // Otherwise the first call measures and the second fills.
  if (text.empty()) {
    return {};
  }
  int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
  return result;
}

// Windows ignores case in variable names, so both sides are folded before they are compared: a
// launch's "Path" replaces an inherited "PATH".
std::wstring folded(std::wstring text) {
  for (wchar_t& c : text) {
    c = static_cast<wchar_t>(std::towupper(c));
  }
  return text;
}

std::string temporary_file() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  // With 0 as its number, GetTempFileNameW picks a free name and creates the file, which keeps the
  // name taken until run_child deletes it.
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"chp", 0, name) == 0) {
    return {};
  }
  return narrow(name);
}

// The test's environment block with the launch's changes: the =X: entries
// of the per-drive directories pass on as they are, unless changed.
std::wstring child_environment(const Launch& launch) {
  std::map<std::wstring, std::optional<std::wstring>> changes;
  for (const auto& [name, value] : launch.environment) {
    // A null value stays in the map as a removal: the inherited entry is skipped below and nothing
    // is added for it.
    changes[folded(widen(name))] = value ? std::optional<std::wstring>(widen(*value)) : std::nullopt;
  }
  std::wstring block;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    std::wstring text(entry);
    // A name may begin with '=', as the per-drive entries do.
    std::size_t equals = text.find(L'=', 1);
    // For "=C:=C:\work" the search from index 1 finds the '=' at 3, so the name is "=C:"; a search
    // from 0 would give an empty name.
    std::wstring name = folded(text.substr(0, equals));
    if (!changes.contains(name)) {
      block += text;
      block += L'\0';
    }
  }
  ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : launch.environment) {
    if (value) {
      block += widen(name) + L"=" + widen(*value);
      block += L'\0';
    }
  }
  // Each entry ends in a null and one more ends the block: "A=1", null, "B=2", null, null.
  block += L'\0';
  return block;
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
  // TRUE marks the handle inheritable; without it the child would not receive the handle even
  // though CreateProcessW is told to pass handles on.
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Sole owner of a handle, closed at the end of its scope. Null and INVALID_HANDLE_VALUE both count
// as no handle, since Win32 calls use either to report failure.
class Handle {
public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) {
      ::CloseHandle(handle_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

private:
  HANDLE handle_;
};

} // namespace

ChildResult run_child(const std::string& program, const Launch& launch) {
  ChildResult result;
  // Refused before any temporary file is made, so there is nothing to remove.
  if (launch.new_session || !launch.controlling_terminal.empty()) {
    result.failure = "sessions and controlling terminals are POSIX only";
    return result;
  }
  std::optional<std::string> line = command_line_for(program, launch.arguments);
  if (!line) {
    result.failure = "the arguments cannot be written as one command line";
    return result;
  }
  std::string out_path = launch.output_path.empty() ? temporary_file() : launch.output_path;
  std::string err_path = temporary_file();
  {
    // This block's end closes the parent's handles before the files are read back and deleted.
    Handle in(inheritable("NUL", GENERIC_READ, OPEN_EXISTING));
    Handle out(inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS));
    Handle err(inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS));
    if (!in.valid() || !out.valid() || !err.valid()) {
      result.failure = "cannot open the standard streams of the child";
      return result;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles set below would be ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a buffer of its own that can be
    // changed.
    std::wstring command = widen(*line);
    std::wstring environment = child_environment(launch);
    std::wstring directory = widen(launch.directory);
    // CREATE_NO_WINDOW gives the child a console without a window, DETACHED_PROCESS none at all.
    // The system ignores the first when both are set.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | (launch.own_console ? CREATE_NO_WINDOW : 0) |
                  (launch.no_console ? DETACHED_PROCESS : 0);
    if (::CreateProcessW(widen(program).c_str(), command.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                         directory.empty() ? nullptr : directory.c_str(), &startup, &process) == 0) {
      result.failure = "cannot start, error " + std::to_string(::GetLastError());
    } else {
      // The thread handle is not used, but the caller of CreateProcessW owns it and must close it
      // as well as the process handle.
      Handle thread(process.hThread);
      Handle child(process.hProcess);
      DWORD code = 0;
      if (::WaitForSingleObject(child.get(), INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(child.get(), &code)) {
        // Codes from 0x80000000 up turn negative: 0xC000013A becomes -1073741510.
        result.exit_code = static_cast<int>(code);
      }
      result.started = true;
    }
  }
  if (launch.output_path.empty()) {
    result.out = read_file(out_path);
    ::DeleteFileW(widen(out_path).c_str());
  }
  result.err = read_file(err_path);
  ::DeleteFileW(widen(err_path).c_str());
  return result;
}

} // namespace platform_testing
