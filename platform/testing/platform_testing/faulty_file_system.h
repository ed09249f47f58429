#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform_testing {

// Wraps a file system and makes one of its calls fail, the way a disk, a
// network share or a full process table would: the Nth call counted over the
// file system, the directories and the files it opened, that call alone or
// every call from it on; or the Nth call of one operation alone, such as the
// Nth "next" of any directory. Run the code once with no fault to learn how
// many calls it makes, then once with a fault at each of them, and every
// error path has been taken. Writes can also stop at a byte limit, as on a
// full disk.
//
// A call that fails gives what the interface says a failure gives: no stream
// or directory (with the reason set by open_failure), no path, false,
// SearchStep::kError, or -1 from a read.
class FaultyFileSystem final : public platform::FileSystem {
public:
  static constexpr std::size_t kNever = 0;
  static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

  explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner), state_(std::make_shared<State>()) {}

  // The `call`th call (1 for the first) fails; with `from_then_on` every later one too.
  void fail_call(std::size_t call, bool from_then_on = false) {
    state_->fail_at = call;
    state_->from_then_on = from_then_on;
    state_->operation.clear();
  }
  // The `call`th call of `operation` (its name in the call log, e.g. "next"
  // or "open_subdirectory") fails; calls of other operations are not counted.
  void fail_operation(std::string operation, std::size_t call, bool from_then_on = false) {
    fail_call(call, from_then_on);
    state_->operation = std::move(operation);
  }
  // Written bytes beyond `bytes`, over all files, are refused.
  void limit_output(std::size_t bytes) { state_->output_left = bytes; }
  // How a failed open_write, resolve_directory, open_directory or
  // open_subdirectory explains itself.
  void open_failure(platform::OpenFailure failure) { state_->open_failure = failure; }

  std::size_t calls() const { return state_->calls.size(); }
  // Each call, in order: its operation and argument, e.g. "open_write out.txt".
  const std::vector<std::string>& call_log() const { return state_->calls; }
  bool failed_any() const { return state_->failures > 0; }

  std::unique_ptr<platform::InputFile> open_read(const std::string& path) override {
    if (state_->fails("open_read " + path)) {
      return nullptr;
    }
    auto file = inner_.open_read(path);
    return file == nullptr ? nullptr : std::make_unique<Input>(std::move(file), state_);
  }
  platform::OutputOpening open_write(const std::string& path) override {
    if (state_->fails("open_write " + path)) {
      return {nullptr, state_->open_failure};
    }
    platform::OutputOpening opening = inner_.open_write(path);
    if (opening.file != nullptr) {
      opening.file = std::make_unique<Output>(std::move(opening.file), state_);
    }
    return opening;
  }
  std::optional<platform::FileId> standard_output_file() override { return inner_.standard_output_file(); }
  std::optional<std::string> current_directory() override {
    if (state_->fails("current_directory")) {
      return std::nullopt;
    }
    return inner_.current_directory();
  }
  platform::DirectoryResolution resolve_directory(const std::string& path) override {
    if (state_->fails("resolve_directory " + path)) {
      return {std::nullopt, state_->open_failure, {}};
    }
    platform::DirectoryResolution resolution = inner_.resolve_directory(path);
    if (resolution.opened.directory != nullptr) {
      resolution.opened.directory = std::make_unique<Dir>(std::move(resolution.opened.directory), state_);
    }
    return resolution;
  }
  platform::DirectoryOpening open_directory(const std::string& path) override {
    if (state_->fails("open_directory " + path)) {
      return {nullptr, state_->open_failure};
    }
    platform::DirectoryOpening opening = inner_.open_directory(path);
    if (opening.directory != nullptr) {
      opening.directory = std::make_unique<Dir>(std::move(opening.directory), state_);
    }
    return opening;
  }
  platform::PathStyle style() const override { return inner_.style(); }

private:
  struct State {
    std::vector<std::string> calls;
    std::size_t fail_at = kNever;
    bool from_then_on = false;
    std::string operation;   // when not empty, only its calls count towards fail_at
    std::size_t counted = 0; // calls of `operation`
    std::size_t failures = 0;
    std::size_t output_left = kUnlimited;
    platform::OpenFailure open_failure = platform::OpenFailure::kUnavailable;

    // Counts the call and tells whether it is to fail.
    bool fails(std::string call) {
      calls.push_back(std::move(call));
      std::size_t number = calls.size();
      if (!operation.empty()) {
        const std::string& made = calls.back();
        if (made.compare(0, operation.size(), operation) != 0 ||
            (made.size() > operation.size() && made[operation.size()] != ' ')) {
          return false;
        }
        number = ++counted;
      }
      bool fail = fail_at != kNever && (number == fail_at || (from_then_on && number > fail_at));
      failures += fail ? 1 : 0;
      return fail;
    }
  };

  class Input final : public platform::InputFile {
  public:
    Input(std::unique_ptr<platform::InputFile> inner, std::shared_ptr<State> state)
        : inner_(std::move(inner)), state_(std::move(state)) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
      return state_->fails("read") ? -1 : inner_->read(buffer, size);
    }
    platform::DosDate date() const override { return inner_->date(); }
    platform::FileId id() const override { return inner_->id(); }

  private:
    std::unique_ptr<platform::InputFile> inner_;
    std::shared_ptr<State> state_;
  };

  class Output final : public platform::OutputFile {
  public:
    Output(std::unique_ptr<platform::OutputFile> inner, std::shared_ptr<State> state)
        : inner_(std::move(inner)), state_(std::move(state)) {}
    bool write(const char* data, std::size_t size) override {
      if (state_->fails("write")) {
        return false;
      }
      if (size > state_->output_left) {
        state_->output_left = 0; // a full disk stays full
        return false;
      }
      if (state_->output_left != kUnlimited) {
        state_->output_left -= size;
      }
      return inner_->write(data, size);
    }
    bool close() override {
      bool failed = state_->fails("close");
      return inner_->close() && !failed;
    }
    platform::FileId id() const override { return inner_->id(); }
    // Failing, it leaves the file as it stands, as a discard that could neither
    // empty nor remove it would.
    void discard() noexcept override {
      if (!state_->fails("discard")) {
        inner_->discard();
      }
    }

  private:
    std::unique_ptr<platform::OutputFile> inner_;
    std::shared_ptr<State> state_;
  };

  class Dir final : public platform::Directory {
  public:
    Dir(std::unique_ptr<platform::Directory> inner, std::shared_ptr<State> state)
        : inner_(std::move(inner)), state_(std::move(state)) {}
    platform::SearchStep next(std::uint8_t mask, platform::FindEntry& entry) override {
      return state_->fails("next") ? platform::SearchStep::kError : inner_->next(mask, entry);
    }
    void restart() override { inner_->restart(); }
    bool passed_over_subdirectory() const override { return inner_->passed_over_subdirectory(); }
    platform::FileId id() const override { return inner_->id(); }
    platform::DirectoryOpening open_subdirectory(std::string_view name) override {
      if (state_->fails("open_subdirectory " + std::string(name))) {
        return {nullptr, state_->open_failure};
      }
      platform::DirectoryOpening opening = inner_->open_subdirectory(name);
      if (opening.directory != nullptr) {
        opening.directory = std::make_unique<Dir>(std::move(opening.directory), state_);
      }
      return opening;
    }

  private:
    std::unique_ptr<platform::Directory> inner_;
    std::shared_ptr<State> state_;
  };

  platform::FileSystem& inner_;
  std::shared_ptr<State> state_;
};

} // namespace platform_testing
