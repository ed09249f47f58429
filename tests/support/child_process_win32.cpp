#include "platform_testing/bytes.h"
#include "test_support/child_process.h"

#include <windows.h>

namespace platform_testing {

namespace {

std::wstring widen(const std::string& text) {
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

std::string temporary_file() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"chp", 0, name) == 0) {
    return {};
  }
  return narrow(name);
}

// The child's whole environment block, its entries as given.
std::wstring environment_block(const std::vector<std::string>& entries) {
  std::wstring block;
  for (const std::string& entry : entries) {
    block += widen(entry);
    block += L'\0';
  }
  // An empty block still needs its two terminators.
  block += L'\0';
  if (entries.empty()) {
    block += L'\0';
  }
  return block;
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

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

std::string folded(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

} // namespace

std::vector<std::string> own_environment_with(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, bool> changed;
  for (const auto& change : changes) {
    changed[folded(change.first)] = true;
  }
  std::vector<std::string> entries;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    std::string text = narrow(entry);
    // A name may begin with '=', as the per-drive entries do.
    if (!changed.contains(folded(text.substr(0, text.find('=', 1))))) {
      entries.push_back(std::move(text));
    }
  }
  ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : changes) {
    if (value) {
      entries.push_back(name + "=" + *value);
    }
  }
  return entries;
}

ChildOutcome run_child(const ChildSetup& setup) {
  ChildOutcome outcome;
  outcome.exit_code = kChildNotStarted;
  if (setup.new_session || !setup.controlling_terminal.empty() || setup.file_size_limit || setup.unprivileged ||
      !setup.descent.empty() || setup.remove_start_directory || setup.descriptor_limit || setup.memory_limit) {
    outcome.failure = "sessions, terminals, users, descents and resource limits are POSIX only";
    return outcome;
  }
  std::optional<std::string> line = command_line_for(setup.program, setup.arguments);
  if (!line) {
    outcome.failure = "the arguments cannot be written as one command line";
    return outcome;
  }
  std::string out_path = setup.output_path.empty() ? temporary_file() : setup.output_path;
  std::string err_path = temporary_file();
  {
    Handle in(inheritable("NUL", GENERIC_READ, OPEN_EXISTING));
    // Appending is writing at the end only, as the shell's ">>" opens a file.
    Handle out(setup.append_output ? inheritable(out_path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS)
                                   : inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS));
    Handle err(inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS));
    if (!in.valid() || !out.valid() || !err.valid()) {
      outcome.failure = "cannot open the standard streams of the child";
      return outcome;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    std::wstring command = widen(*line);
    std::wstring environment = environment_block(setup.environment);
    std::wstring directory = widen(setup.directory);
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | (setup.own_console ? CREATE_NO_WINDOW : 0) |
                  (setup.no_console ? DETACHED_PROCESS : 0) | (setup.new_process_group ? CREATE_NEW_PROCESS_GROUP : 0);
    if (::CreateProcessW(widen(setup.program).c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                         environment.data(), directory.empty() ? nullptr : directory.c_str(), &startup,
                         &process) == 0) {
      outcome.failure = "cannot start, error " + std::to_string(::GetLastError());
    } else {
      Handle thread(process.hThread);
      Handle child(process.hProcess);
      if (setup.while_running) {
        setup.while_running(static_cast<int>(process.dwProcessId));
      }
      DWORD waited = ::WaitForSingleObject(child.get(), setup.time_limit_seconds * 1000U);
      if (waited == WAIT_TIMEOUT) {
        ::TerminateProcess(child.get(), kChildNotStarted);
        ::WaitForSingleObject(child.get(), INFINITE);
        outcome.timed_out = true;
        outcome.exit_code = -1;
      } else {
        DWORD code = 0;
        outcome.exit_code = ::GetExitCodeProcess(child.get(), &code) != 0 ? static_cast<int>(code) : -1;
      }
    }
  }
  if (setup.output_path.empty()) {
    outcome.out = read_file(out_path);
    ::DeleteFileW(widen(out_path).c_str());
  }
  outcome.err = read_file(err_path);
  ::DeleteFileW(widen(err_path).c_str());
  return outcome;
}

} // namespace platform_testing
