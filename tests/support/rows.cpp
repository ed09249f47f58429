/*
 * Reads a rows file into rows for the runner, or into an error that names the line. read_rows
 * first joins continuation lines, then cuts each line into words and acts on the first one,
 * filling the row or shared block opened last. Order matters: a shared block must stand above the
 * rows that take it in, and entries and arguments add up as written. The helpers refuse bad input
 * by throwing Failure, which read_rows turns into the error text. Tokens such as {dir} are left
 * for later; {n} is replaced here.
 */
#include "rows.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace program_rows {

namespace {

struct Word {
  Text text;
  bool bare = true; // no quotes and no fixture: may be a keyword
  // The word as written, quotes and escapes included. Keywords, variable names and numbers are
  // read from here, so quotes around them would become part of them.
  std::string raw;
};

// The message names neither file nor line; read_rows puts both in front when it catches this.
struct Failure {
  std::string message;
};

// The digit's value, or -1 for any other character: b and B both give 11.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Literal bytes join a literal piece before them; a fixture stays a piece of its own. Bare words
// arrive one character at a time, so without the joining {n} would lie in three pieces, and
// entries, which searches piece by piece, would not find it.
void append(Text& text, bool fixture, const std::string& bytes) {
  if (!fixture && !text.pieces.empty() && !text.pieces.back().fixture) {
    text.pieces.back().bytes += bytes;
  } else {
    text.pieces.push_back({fixture, bytes});
  }
}

// Words split at white space outside quotes; a quoted piece takes C's
// escapes and may be repeated with *N; a word that begins with @ names a
// fixture file.
std::vector<Word> split_words(const std::string& line) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[at]))) {
      ++at;
      continue;
    }
    Word word;
    std::size_t begin = at;
    // The fixture's name runs to the next white space, with no quotes or escapes in it. An @
    // further inside a word is an ordinary character.
    if (line[at] == '@') {
      std::size_t end = at;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) {
        ++end;
      }
      append(word.text, true, line.substr(at + 1, end - at - 1));
      word.bare = false;
      word.raw = line.substr(begin, end - begin);
      words.push_back(std::move(word));
      at = end;
      continue;
    }
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) {
      if (line[at] != '"') {
        append(word.text, false, std::string(1, line[at++]));
        continue;
      }
      // One quoted part makes the whole word not bare, so "hidden" in quotes is content and not
      // the option.
      word.bare = false;
      std::string piece;
      ++at;
      while (at < line.size() && line[at] != '"') {
        char c = line[at++];
        if (c != '\\' || at >= line.size()) {
          piece += c;
          continue;
        }
        char e = line[at++];
        switch (e) {
        case 'r':
          piece += '\r';
          break;
        case 'n':
          piece += '\n';
          break;
        case 't':
          piece += '\t';
          break;
        case 'a':
          piece += '\a';
          break;
        case 'f':
          piece += '\f';
          break;
        // This is a single 0 and not an octal number: \012 gives a zero byte followed by 12.
        case '0':
          piece += '\0';
          break;
        case 'x': {
          // Exactly two digits are taken, where C would read on: \x413 gives the byte 4 * 16 + 1 =
          // 65 and then the character 3.
          int high = at < line.size() ? hex_digit(line[at]) : -1;
          int low = at + 1 < line.size() ? hex_digit(line[at + 1]) : -1;
          if (high < 0 || low < 0) {
            throw Failure{"\\x needs two hex digits"};
          }
          piece += static_cast<char>(high * 16 + low);
          at += 2;
          break;
        }
        default:
          piece += e;
          break;
        }
      }
      if (at >= line.size()) {
        throw Failure{"a quoted text does not end"};
      }
      ++at;
      // The count must follow the closing quote directly: "ab"*3 gives ababab, and *0 gives an
      // empty text that is still a word.
      std::size_t times = 1;
      if (at < line.size() && line[at] == '*') {
        std::size_t end = ++at;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
          ++end;
        }
        if (std::from_chars(line.data() + at, line.data() + end, times).ec != std::errc()) {
          throw Failure{"* needs a count"};
        }
        at = end;
      }
      std::string repeated;
      for (std::size_t i = 0; i < times; ++i) {
        repeated += piece;
      }
      append(word.text, false, repeated);
    }
    word.raw = line.substr(begin, at - begin);
    if (word.text.pieces.empty()) {
      word.text.pieces.push_back({false, ""});
    }
    words.push_back(std::move(word));
  }
  return words;
}

// Nothing is put between the words, so blanks belong inside the quotes: "a" "b" gives ab. With no
// words left the result is one empty piece, so a stdout line without a text expects empty output.
Text joined(const std::vector<Word>& words, std::size_t from) {
  Text text;
  for (std::size_t i = from; i < words.size(); ++i) {
    for (const Text::Piece& piece : words[i].text.pieces) {
      append(text, piece.fixture, piece.bytes);
    }
  }
  if (text.pieces.empty()) {
    text.pieces.push_back({false, ""});
  }
  return text;
}

std::int64_t number(const std::string& text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end is checked too: 12x is
  // refused, as are an empty text, a leading plus and a value beyond 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) {
    throw Failure{"not a number: " + text};
  }
  return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // The year is taken to start in March, which puts the leap day at its end; January and February
  // count to the year before.
  y -= m <= 2;
  // Division rounds towards zero, so a negative year is shifted first to land in the era below.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // For 1992-06-18 the era is 4 and yoe is 392; doy is 92 + 17 = 109 and doe 143284, which makes
  // 584388 + 143284 - 719468 = 8204 days.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Seconds since 1970, or a UTC moment written 1992-06-18T12:00:00Z.
std::int64_t moment(const std::string& text) {
  if (text.size() == 20 && text[4] == '-' && text[10] == 'T' && text[19] == 'Z') {
    std::int64_t days = days_from_civil(number(text.substr(0, 4)), static_cast<unsigned>(number(text.substr(5, 2))),
                                        static_cast<unsigned>(number(text.substr(8, 2))));
    // With those 8204 days, 1992-06-18T12:00:00Z gives 708825600 + 43200 = 708868800.
    return days * 86400 + number(text.substr(11, 2)) * 3600 + number(text.substr(14, 2)) * 60 +
           number(text.substr(17, 2));
  }
  return number(text);
}

// file NAME [TEXT...] [size=N] [mtime=WHEN] [hidden] [system] [read-only]
// [times=N]; dir, link NAME TARGET and fifo take the same words where they
// apply. times=N gives N entries, {n} in the name counting from 1.
std::vector<Entry> entries(const std::vector<Word>& words) {
  if (words.size() < 2) {
    throw Failure{words[0].raw + " needs a name"};
  }
  Entry e;
  std::size_t times = 1;
  const std::string& key = words[0].raw;
  // read_rows calls this for four keywords alone, so what is not file, dir or link is fifo.
  e.kind = key == "file"   ? Entry::Kind::kFile
           : key == "dir"  ? Entry::Kind::kDirectory
           : key == "link" ? Entry::Kind::kLink
                           : Entry::Kind::kFifo;
  e.name = words[1].text;
  std::size_t at = 2;
  if (e.kind == Entry::Kind::kLink) {
    if (words.size() < 3) {
      throw Failure{"link needs a target"};
    }
    e.target = words[2].text;
    at = 3;
  }
  for (; at < words.size(); ++at) {
    const Word& w = words[at];
    // Quoted and fixture words add up to the content wherever they stand among the options.
    if (!w.bare) {
      for (const Text::Piece& piece : w.text.pieces) {
        append(e.content, piece.fixture, piece.bytes);
      }
    } else if (w.raw.rfind("size=", 0) == 0) {
      e.size = static_cast<std::uint64_t>(number(w.raw.substr(5)));
    } else if (w.raw.rfind("mtime=", 0) == 0) {
      e.mtime = moment(w.raw.substr(6));
    } else if (w.raw == "hidden") {
      e.hidden = true;
    } else if (w.raw.rfind("times=", 0) == 0) {
      times = static_cast<std::size_t>(number(w.raw.substr(6)));
    } else if (w.raw == "system") {
      e.system = true;
    } else if (w.raw == "read-only") {
      e.read_only = true;
    } else {
      throw Failure{"unknown word " + w.raw + " (texts are quoted)"};
    }
  }
  if (times == 1) {
    return {e};
  }
  std::vector<Entry> counted;
  // times=3 with the name f{n} gives f1, f2 and f3, all with the same content; times=0 gives no
  // entry.
  for (std::size_t n = 1; n <= times; ++n) {
    Entry copy = e;
    for (Text::Piece& piece : copy.name.pieces) {
      for (std::size_t found = piece.bytes.find("{n}"); found != std::string::npos;
           found = piece.bytes.find("{n}", found)) {
        piece.bytes.replace(found, 3, std::to_string(n));
      }
    }
    counted.push_back(std::move(copy));
  }
  return counted;
}

// `SYSTEM[,SYSTEM...]: why` into the map.
void systems(const std::string& line, std::size_t from, std::map<std::string, std::string>& into) {
  // The first colon ends the list, so the reason may hold more of them. "dos, windows: no links"
  // gives both systems the reason "no links".
  std::size_t colon = line.find(':', from);
  if (colon == std::string::npos) {
    throw Failure{"systems need a reason after a colon"};
  }
  std::string why = line.substr(colon + 1);
  why.erase(0, why.find_first_not_of(' '));
  std::stringstream names(line.substr(from, colon - from));
  std::string name;
  while (std::getline(names, name, ',')) {
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    into[name] = why;
  }
}

// What a shared block gives the row that takes it in; the row's own lines
// after it add to it or override it.
void take_in(Row& row, const Row& block) {
  row.tree.insert(row.tree.end(), block.tree.begin(), block.tree.end());
  for (const auto& [name, value] : block.environment) {
    // This replaces a value the row set above its with line; to win, the row's own value has to
    // stand below it.
    row.environment.insert_or_assign(name, value);
  }
  if (!block.start.pieces.empty()) {
    row.start = block.start;
  }
  // insert leaves a system the row already names with its own reason, unlike the variables above.
  row.skip.insert(block.skip.begin(), block.skip.end());
  row.only.insert(block.only.begin(), block.only.end());
  row.needs.insert(row.needs.end(), block.needs.begin(), block.needs.end());
}

} // namespace

// When error is set, rows may still hold what was read before the bad line, so callers have to
// test error first.
RowsFile read_rows(const std::string& path) {
  RowsFile file;
  std::ifstream in(path);
  if (!in) {
    file.error = path + ": cannot be read";
    return file;
  }
  // Lines first, continuations (indented past two spaces) joined to theirs.
  std::vector<std::pair<int, std::string>> lines;
  std::string line;
  // Blank lines and comments are counted too, so that the number in an error matches the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') {
      continue;
    }
    // The parts are joined before words are split, so even a quoted text can run on, its
    // indentation shrunk to one blank. A comment between the parts is dropped above and does not
    // end the line.
    if (first > 2 && !lines.empty()) {
      lines.back().second.append(1, ' ').append(line, first, std::string::npos);
    } else {
      lines.emplace_back(number, line);
    }
  }
  // Shared blocks are rows that no test runs: what a row takes in with
  // `with NAME`, entries, settings and where it holds alike.
  std::map<std::string, Row> shared;
  // Where indented lines go. Adding a row may move the earlier ones, but the pointer is set anew
  // at that moment, and entries of the map do not move.
  Row* row = nullptr;
  bool in_shared = false;
  int at_line = 0;
  try {
    for (const auto& [line_number, text] : lines) {
      at_line = line_number;
      // Each line is split, a row's sentence and a skip's reason included, so double quotes there
      // have to be closed as well.
      std::vector<Word> words = split_words(text);
      const std::string& key = words[0].raw;
      if (text[0] != ' ') {
        row = nullptr;
        if (key == "shared" && words.size() == 2) {
          if (shared.contains(words[1].raw)) {
            throw Failure{"shared " + words[1].raw + " is defined twice"};
          }
          row = &shared[words[1].raw];
          in_shared = true;
        } else if (key == "row" && words.size() >= 2 && words[1].raw.back() == ':') {
          Row& added = file.rows.emplace_back();
          added.id = words[1].raw.substr(0, words[1].raw.size() - 1);
          // The sentence starts after the line's first colon. That has to be the one that ends the
          // ID, so an ID holds no other.
          added.sentence = text.substr(text.find(':') + 1);
          added.sentence.erase(0, added.sentence.find_first_not_of(' '));
          added.line = line_number;
          row = &added;
          in_shared = false;
        } else {
          throw Failure{"a block begins with \"row ID: sentence\" or \"shared NAME\""};
        }
        continue;
      }
      if (row == nullptr) {
        throw Failure{"an indented line outside a block"};
      }
      // These match what take_in copies. A keyword added here but not there would be accepted in a
      // block and then lost.
      static const std::set<std::string> kSharable = {"file",  "dir",   "link", "fifo", "with", "env",
                                                      "unset", "start", "skip", "only", "needs"};
      if (in_shared && !kSharable.contains(key)) {
        throw Failure{"a shared block holds entries, settings and where it holds, not " + key};
      }
      if (key == "file" || key == "dir" || key == "link" || key == "fifo") {
        std::vector<Entry> made = entries(words);
        row->tree.insert(row->tree.end(), made.begin(), made.end());
      } else if (key == "with" && words.size() == 2) {
        auto found = shared.find(words[1].raw);
        if (found == shared.end()) {
          throw Failure{"no shared " + words[1].raw + " above this line"};
        }
        take_in(*row, found->second);
      } else if (key == "args") {
        for (std::size_t i = 1; i < words.size(); ++i) {
          row->arguments.push_back(words[i].text);
        }
      } else if (key == "env" && words.size() >= 3) {
        row->environment[words[1].raw] = joined(words, 2);
      } else if (key == "unset" && words.size() == 2) {
        // No value means that the variable is removed for the run, which is not the same as an
        // empty one.
        row->environment[words[1].raw] = std::nullopt;
      } else if (key == "start" && words.size() == 2) {
        row->start = words[1].text;
      } else if (key == "stdout-to" && words.size() == 2) {
        row->output_path = words[1].raw;
      } else if (key == "stdout") {
        row->out = joined(words, 1);
      } else if (key == "stderr") {
        row->err = joined(words, 1);
      } else if (key == "exit" && words.size() == 2) {
        row->exit_code = static_cast<int>(number(words[1].raw));
      } else if (key == "after" && words.size() >= 3) {
        After after;
        after.name = words[1].text;
        const Word& how = words[2];
        // Without one of the bare keywords below, everything from the third word on is the exact
        // content expected; a file that should hold the text records needs it in quotes.
        std::size_t from = 2;
        if (how.bare && how.raw == "records") {
          after.kind = After::Kind::kRecords;
          from = 3;
        } else if (how.bare && how.raw == "depth-first") {
          after.kind = After::Kind::kDepthFirst;
          from = words.size();
        } else if (how.bare && how.raw == "absent") {
          after.kind = After::Kind::kAbsent;
          from = words.size();
        } else if (how.bare && how.raw == "present") {
          after.kind = After::Kind::kPresent;
          from = words.size();
        } else if (how.bare && how.raw == "record-count" && words.size() == 4) {
          after.kind = After::Kind::kRecordCount;
          after.count = static_cast<std::size_t>(number(words[3].raw));
          from = words.size();
        }
        after.expected = joined(words, from);
        row->after.push_back(std::move(after));
      } else if (key == "skip") {
        // The line itself is passed and not its words, because the reason is free text that keeps
        // its blanks.
        systems(text, text.find("skip") + 4, row->skip);
      } else if (key == "only") {
        systems(text, text.find("only") + 4, row->only);
      } else if (key == "needs" && words.size() == 2) {
        row->needs.push_back(words[1].raw);
      } else if (key == "image" && words.size() == 1) {
        row->image = true;
      } else if (key == "drive" && (words.size() == 3 || words.size() == 4) && words[1].raw.size() == 2 &&
                 words[1].raw[1] == ':' && std::isupper(static_cast<unsigned char>(words[1].raw[0]))) {
        // An example is "drive E: DATA \WORK". Outside quotes a backslash is an ordinary
        // character, so the path is kept as written.
        Drive& drive = row->drives.emplace_back();
        drive.letter = words[1].raw[0];
        drive.folder = words[2].text;
        drive.current = words.size() == 4 ? words[3].raw : "";
      } else {
        // A known keyword with the wrong number of words ends here too, such as exit without a
        // code.
        throw Failure{"unknown line: " + key};
      }
    }
  } catch (const Failure& failure) {
    file.error = path + ":" + std::to_string(at_line) + ": " + failure.message;
  }
  return file;
}

} // namespace program_rows
