#pragma once

// The rows of a program's whole-program tests, as read from its rows file:
// what each run is given, and what it must give back.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace program_rows {

// A text of a row: literal bytes, where {dir} and {/} stand for the run's
// folder and the path separator as the program's system spells them, or the
// bytes of fixture files (@name), in the order they were written.
struct Text {
  struct Piece {
    bool fixture = false;
    std::string bytes; // or the fixture's name
  };
  std::vector<Piece> pieces;
};

// One entry of the tree a run starts in, below its folder.
struct Entry {
  enum class Kind { kFile, kDirectory, kLink, kFifo };
  Kind kind = Kind::kFile;
  Text name;
  Text content;                      // a file's bytes
  std::optional<std::uint64_t> size; // instead: this many bytes, sparse past the first 64
  Text target;                       // a link's
  std::optional<std::int64_t> mtime; // seconds since 1970 UTC
  bool hidden = false;               // where the system keeps the attribute
  bool system = false;               // only on a FAT image
  bool read_only = false;
};

// A folder below the run's mounted as a drive of its own (DOS), with its
// current directory there when the program starts.
struct Drive {
  char letter = 'D';
  Text folder;
  std::string current; // \PATH, empty for the root
};

// What is left in the folder after the run.
struct After {
  enum class Kind { kBytes, kRecords, kDepthFirst, kAbsent, kPresent, kRecordCount };
  Kind kind = Kind::kBytes;
  std::size_t count = 0; // kRecordCount
  Text name;
  Text expected;
};

struct Row {
  std::string id;
  std::string sentence;
  int line = 0;
  std::vector<Text> arguments;
  std::vector<Entry> tree;
  std::map<std::string, std::optional<Text>> environment; // nullopt: removed
  Text start;                                             // the folder it starts in, below the run's
  std::optional<std::string> output_path;                 // standard output onto this file
  std::optional<Text> out;
  std::optional<Text> err;
  int exit_code = 0;
  std::vector<After> after;
  std::map<std::string, std::string> skip; // system -> why
  std::map<std::string, std::string> only; // systems it holds on -> why not elsewhere
  std::vector<std::string> needs;          // host paths it cannot run without
  bool image = false;                      // DOS: the tree on a FAT image, not a mounted folder
  std::vector<Drive> drives;               // DOS: further drives
};

// Every row of `path`, or an error naming the line.
struct RowsFile {
  std::vector<Row> rows;
  std::string error;
};
RowsFile read_rows(const std::string& path);

} // namespace program_rows
