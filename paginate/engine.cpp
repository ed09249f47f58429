#include "engine.h"

#include "layout_scan.h"
#include "line_number_field.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace paginate {

namespace {

static_assert(is_stop_byte(platform::TextReader::kDropped) && is_stop_byte(platform::TextReader::kEndMark));

constexpr int kPageLines = 63;
constexpr int kTabWidth = 8;
constexpr int kTextColumn = 6; // where text begins behind a line number or the continuation indent
constexpr std::string_view kContinuationIndent = "      ";
// The most a tab gives is 8; the rest lets its spaces be copied in one
// fixed-size move whatever their count.
constexpr std::string_view kTabSpaces = "                        ";
constexpr std::size_t kShortPiece = 16;

constexpr char kBackspace = 0x08;
constexpr char kTab = 0x09;
constexpr char kLineFeed = 0x0A;
constexpr char kFormFeed = 0x0C;

// Spaces a tab met at `column` gives. Numbered lines count their stops from the
// text column, once the text has begun behind the number field.
constexpr int tab_spaces(bool numbered, int column) {
  // Columns are never negative: the remainder is the low bits.
  constexpr unsigned kStopBits = kTabWidth - 1;
  static_assert((kTabWidth & kStopBits) == 0);
  // In arithmetic rather than a choice: whether a tab is the first thing
  // on its line is as good as random, and a mispredicted branch costs more.
  unsigned behind_number = static_cast<unsigned>(numbered) & static_cast<unsigned>(column > kTextColumn);
  unsigned from = static_cast<unsigned>(column) - behind_number * kTextColumn;
  return kTabWidth - static_cast<int>(from & kStopBits);
}

// Where the placed bytes go: a window of the writer's own buffer, written
// ahead and handed over when full, so that a byte costs a store and not a
// call. A writer whose buffer cannot hold a window takes the bytes from a
// window of ours. Page headers are placed in it too; only the form feed
// after the last page goes through the writer itself.
class Output {
public:
  // The most that one step of the layout writes: the line end and
  // continuation indent of a wrap, a line number field moved at its fixed
  // size, and a line's text.
  static constexpr std::size_t kMostPerStep = 160;
  static constexpr std::size_t kWindowSize = 8192;

  struct Window {
    platform::TextRoom room;
    const char* limit; // a step may begin at or before it
  };

  explicit Output(platform::TextWriter& out) : out_(out) {}

  platform::TextWriter& writer() { return out_; }

  Window open() {
    platform::TextRoom room = out_.reserve(kWindowSize, own_);
    return {room, room.start() + (kWindowSize - kMostPerStep)};
  }

  // Hands over what the window holds.
  void hand_over(const Window& window) { out_.commit(window.room); }

private:
  platform::TextWriter& out_;
  std::array<char, kWindowSize> own_{};
};

// The layout rules, each written once: page start, emit, wrap check and the
// character step. Ordinary bytes arrive in runs and the layout bytes one at
// a time; both go through the same steps, and the only shortcut is the copy
// of the text that a byte placed by the steps lets through unchanged.
class Layout {
public:
  Layout(const PageHeader& header, bool numbered, Output& output, LineNumberField& number)
      : header_(header), numbered_(numbered), output_(output), number_(number) {}

  void run(platform::TextReader& input) {
    window_ = output_.open();
    page_start();
    // By raw block of the input; within it by run of ordinary bytes and by
    // stop byte. The scan that finds the layout bytes finds the reader's CRs
    // and its end mark as well, so the blocks need no searches of their own.
    while (output_.writer().ok()) {
      std::string_view block = input.read_raw();
      if (block.empty()) {
        break;
      }
      const char* p = block.data();
      const char* const end = p + block.size();
      scan_.start(p);
      while (p < end) {
        if (!break_pending_ && page_lines_ < kPageLines) {
          p = quick_steps(p, end);
          if (p == end) {
            break;
          }
        }
        if (is_stop_byte(static_cast<unsigned char>(*p))) {
          char c = *p++;
          if (c == platform::TextReader::kDropped) {
            continue;
          }
          if (c == platform::TextReader::kEndMark) {
            input.end_at_mark();
            break;
          }
          make_room();
          layout_byte(c);
          continue;
        }
        auto run = static_cast<std::size_t>(scan_.next(p, end) - p);
        place_text(p, run, static_cast<std::size_t>(end - p));
        p += run;
      }
    }
    // A break still pending is dropped: no header follows the last byte.
    output_.hand_over(window_);
    output_.writer().put(kFormFeed);
  }

private:
  // The steps of text, tabs, CRs and line feeds while none of them ends the
  // page or the line's room and no break is pending: each writes what its
  // step writes, but with the state in locals, which the stores into the
  // window cannot touch, and without the checks that cannot fire. Stops
  // before the first byte that needs more, and gives where.
  //
  // A line's number is placed as soon as the line begins, so that no step
  // asks whether it is the first of its line; a line that has no byte yet
  // when the steps stop has it taken back. Column 0 stays the mark of a line
  // with nothing but its number, since a tab there is counted from before it.
  const char* quick_steps(const char* p, const char* const end) {
    // One turn of the loop: a line's text, then a tab's move or
    // a line end with the next line's number.
    static_assert(Output::kMostPerStep >= kLineWidth + 2 + LineNumberField::kCopySize);
    static_assert(Output::kMostPerStep >= kLineWidth + 2 + kShortPiece);
    platform::TextRoom room = window_.room;
    StopScan scan = scan_;
    const char* const limit = window_.limit;
    int column = column_;
    int lines = page_lines_;
    int number_columns = numbered_ ? static_cast<int>(number_.length()) : 0;
    int line_margin = column == 0 ? number_columns : margin_; // the margin once the line has text
    if (column == 0 && numbered_) {
      number_.place(room);
    }
    // Where the next text goes: behind the number of a line that has none yet.
    auto text_column = [&] { return column == 0 ? number_columns : column; };
    const char* stop = scan.next(p, end);
    while (p < end && room.position() <= limit) {
      auto run = static_cast<int>(stop - p);
      int start = text_column();
      if (start + run > kLineWidth) {
        // A wrap: the line is filled, and the rest of the run goes through
        // the loop again on the next line, behind the continuation indent.
        // The wrap that fills a page is the slow steps'.
        if (lines + 1 >= kPageLines) {
          break;
        }
        int filled = kLineWidth - start;
        move_text<kLineWidth>(room, p, static_cast<std::size_t>(filled), static_cast<std::size_t>(end - p));
        p += filled;
        room.end_line();
        ++lines;
        if (numbered_) {
          room.copy_fixed<kShortPiece>(kTabSpaces.data(), kContinuationIndent.size());
          column = kTextColumn;
        } else {
          column = 0;
        }
        line_margin = column;
        continue;
      }
      move_text<kLineWidth>(room, p, static_cast<std::size_t>(run), static_cast<std::size_t>(end - p));
      int moved = start + run;
      column = run != 0 ? moved : column;
      p = stop;
      if (p == end) {
        break;
      }
      if (char c = *p; c == kTab) {
        // The tab's stop is counted from the column before the number.
        int spaces = tab_spaces(numbered_, column);
        int from = text_column();
        if (from + spaces > kLineWidth) {
          break;
        }
        room.copy_fixed<kShortPiece>(kTabSpaces.data(), static_cast<std::size_t>(spaces));
        column = from + spaces;
        ++p;
        stop = scan.after(stop, end);
      } else if (c == kLineFeed) {
        room.end_line();
        column = 0;
        number_.advance();
        ++p;
        scan.start(p);
        stop = scan.next(p, end);
        if (numbered_) {
          number_columns = static_cast<int>(number_.length());
          number_.place(room);
        }
        line_margin = number_columns;
        if (++lines >= kPageLines) {
          break;
        }
      } else if (c == platform::TextReader::kDropped) {
        ++p;
        stop = scan.after(stop, end);
      } else {
        break;
      }
    }
    if (column == 0 && numbered_) {
      room.take_back(static_cast<std::size_t>(number_columns));
    }
    window_.room = room;
    scan_ = scan;
    column_ = column;
    margin_ = column == 0 ? 0 : line_margin;
    page_lines_ = lines;
    return p;
  }

  void make_room() {
    if (window_.room.position() > window_.limit) {
      output_.hand_over(window_);
      window_ = output_.open();
    }
  }

  // The header goes in the window like the text, in the one it is in when
  // that has room for it and for the rest of the step.
  void page_start() {
    assert(header_.most_placed() + Output::kMostPerStep <= Output::kWindowSize && "a header that no window holds");
    auto left = static_cast<std::size_t>(window_.limit + Output::kMostPerStep - window_.room.position());
    if (left < header_.most_placed() + Output::kMostPerStep) {
      output_.hand_over(window_);
      window_ = output_.open();
    }
    header_.place(++page_, window_.room);
    page_lines_ = header_.line_count();
    column_ = 0;
    margin_ = 0;
  }

  void write_number_field() {
    column_ = static_cast<int>(number_.place(window_.room));
    margin_ = column_;
  }

  // Emit, up to the byte itself: a pending break starts the next page, and a
  // line gets its number before its first byte.
  void settle() {
    if (break_pending_) {
      window_.room.put(kFormFeed);
      page_start();
      break_pending_ = false;
    }
    if (column_ == 0 && numbered_) {
      write_number_field();
    }
  }

  // The only way a byte of the body is written. It does not count the byte
  // in the column; the step that calls it does.
  void emit(char c) {
    settle();
    if (c == kLineFeed) {
      window_.room.end_line();
    } else {
      window_.room.put(c);
    }
  }

  void wrap_check() {
    if (column_ < kLineWidth) {
      return;
    }
    emit(kLineFeed);
    if (++page_lines_ >= kPageLines) {
      break_pending_ = true;
    }
    if (numbered_ && !break_pending_) {
      window_.room.copy(kContinuationIndent.data(), kContinuationIndent.size());
      column_ = kTextColumn;
      margin_ = kTextColumn;
    } else {
      // On a new page the line goes on behind its line number, which the
      // next emit writes; the continuation indent would push it too far.
      column_ = 0;
      margin_ = 0;
    }
  }

  // The page check, the first thing every byte gets: a full page makes the
  // next byte written begin the next one.
  void check_page_full() {
    if (page_lines_ >= kPageLines) {
      break_pending_ = true;
      column_ = 0;
    }
  }

  // The character step for `size` ordinary bytes: each gets the page check
  // and the wrap check, is emitted and takes a column. Once the first of
  // them is settled, no break is pending, the page is not full and the line
  // has its number, so the bytes after it up to the wrap column pass every
  // check unchanged: they are copied with it. The source has `readable`
  // bytes from `p` on, at least `size`; when 16 are there a short piece is
  // copied in one fixed-size move, since the window always has that room.
  void place_text(const char* p, std::size_t size, std::size_t readable) {
    while (size > 0) {
      make_room();
      check_page_full();
      wrap_check();
      place_piece(p, size, readable);
    }
  }

  // The rest of the step for the first byte of a piece whose checks are
  // made, and the copy of the bytes behind it.
  void place_piece(const char*& p, std::size_t& size, std::size_t& readable) {
    settle();
    auto room = static_cast<std::size_t>(kLineWidth - column_);
    std::size_t copied = size < room ? size : room;
    if (copied <= kShortPiece && readable >= kShortPiece) {
      window_.room.copy_fixed<kShortPiece>(p, copied);
    } else {
      window_.room.copy(p, copied);
    }
    column_ += static_cast<int>(copied);
    p += copied;
    size -= copied;
    readable -= copied;
  }

  void layout_byte(char c) {
    check_page_full();
    switch (c) {
    case kBackspace:
      // There is nothing to step back over at the start of the text, and a
      // step into the line number field would misplace the line's number.
      if (!break_pending_ && column_ > margin_) {
        --column_;
        emit(kBackspace);
      }
      break;
    case kLineFeed:
      emit(kLineFeed);
      column_ = 0;
      margin_ = 0;
      ++page_lines_;
      number_.advance();
      break;
    case kFormFeed:
      // The text after a form feed begins the next page, so it is placed
      // from the start of a line, as after a full page.
      break_pending_ = true;
      column_ = 0;
      margin_ = 0;
      break;
    case kTab: {
      // Its spaces are text like any other, counted from where the wrap
      // check leaves the column. The page check that text makes before each
      // byte finds nothing to do: a full page has already turned the break
      // on, and the first space starts the page. So the first piece follows
      // the tab's own checks at once; the rest, if the spaces cross the wrap,
      // go through them again.
      wrap_check();
      const char* spaces = kTabSpaces.data();
      auto size = static_cast<std::size_t>(tab_spaces(numbered_, column_));
      std::size_t readable = kTabSpaces.size();
      place_piece(spaces, size, readable);
      place_text(spaces, size, readable);
      break;
    }
    }
  }

  const PageHeader& header_;
  const bool numbered_;
  Output& output_;
  Output::Window window_{};
  StopScan scan_; // where the stops of the block are, from one run to the next

  int column_ = 0;
  int margin_ = 0; // the column a backspace may not pass: where the text of the output line begins
  int page_lines_ = 0;
  std::uint64_t page_ = 0;
  bool break_pending_ = false;
  LineNumberField& number_;
};

} // namespace

void paginate_text(platform::TextReader& input, const PageHeader& header, bool numbered, platform::TextWriter& out) {
  Output output(out);
  // Kept beside the layout, not in it: a layout of counters and pointers
  // alone is one that the compiler keeps in registers more of the time.
  LineNumberField number;
  Layout layout(header, numbered, output, number);
  layout.run(input);
}

} // namespace paginate
