#include "engine.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace paginate {

namespace {

constexpr int kPageLines = 63;
constexpr int kTabWidth = 8;
constexpr int kTextColumn = 6;                   // where text begins behind a line number or an indent
constexpr std::size_t kContinuationIndent = 6;   // spaces
constexpr std::string_view kSpaces = "        "; // the most a tab gives

constexpr char kBackspace = 0x08;
constexpr char kTab = 0x09;
constexpr char kLineFeed = 0x0A;
constexpr char kFormFeed = 0x0C;

// Backspace, tab, line feed and form feed are the bytes that do more than
// take one column.
constexpr bool is_layout_byte(unsigned char c) { return c < 13 && ((0x1700u >> c) & 1u) != 0; }

// How many of the first `size` bytes are ordinary text. Eight bytes at a time:
// the lowest byte flagged below 13 is the first such byte, and only those can
// be layout bytes.
std::size_t ordinary_prefix(const char* data, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      std::uint64_t low = (word - kOnes * 13) & ~word & kHighBits;
      if (low == 0) {
        i += 8;
        continue;
      }
      std::size_t at = i + static_cast<std::size_t>(std::countr_zero(low)) / 8;
      if (is_layout_byte(static_cast<unsigned char>(data[at]))) {
        return at;
      }
      i = at + 1;
    }
  }
  while (i < size && !is_layout_byte(static_cast<unsigned char>(data[i]))) {
    ++i;
  }
  return i;
}

// The source line number as the text of its field: at least five digits'
// room right-aligned, then a space. Counted up in place, so no line pays for a
// conversion; a number of more digits takes the columns it needs.
class LineNumberField {
public:
  LineNumberField() {
    std::memset(text_, ' ', sizeof text_);
    text_[kLast] = '1';
  }

  void advance() {
    std::size_t i = kLast;
    while (text_[i] == '9') {
      text_[i--] = '0';
    }
    text_[i] = text_[i] == ' ' ? '1' : static_cast<char>(text_[i] + 1);
    if (i < start_) {
      start_ = i;
    }
  }

  std::string_view text() const { return std::string_view(text_ + start_, kSize - start_); }

  // Copies the field to `to`, which has room for kCopySize bytes, in one
  // fixed-size move; gives its length.
  static constexpr std::size_t kCopySize = 24;
  std::size_t copy_to(char* to) const {
    std::memcpy(to, text_ + start_, kCopySize);
    return kSize - start_;
  }

private:
  // 22 digit places hold every count of bytes a file can have.
  static constexpr std::size_t kSize = 23;
  static constexpr std::size_t kLast = kSize - 2;
  char text_[kSize + kCopySize]; // the tail lets copy_to move a fixed size
  std::size_t start_ = kSize - 6;
};

// Copies a short piece with a few fixed-size moves, which beat a call of
// memcpy for the pieces a listing is made of; reads and writes only the
// `size` bytes of either side.
inline void copy_short(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
      std::memcpy(to + i, from + i, 16);
    }
    if (i < size) {
      std::memcpy(to + size - 16, from + size - 16, 16);
    }
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) {
      to[i] = from[i];
    }
  }
}

// Spaces a tab met at `column` gives. Numbered lines count their stops from the
// text column, once the text has begun behind the number field.
constexpr int tab_spaces(bool numbered, int column) {
  return numbered && column > kTextColumn ? kTabWidth - (column - kTextColumn) % kTabWidth
                                          : kTabWidth - column % kTabWidth;
}

class Engine {
public:
  Engine(const PageHeader& header, bool numbered, platform::TextWriter& out)
      : header_(header), numbered_(numbered), out_(out) {}

  void run(platform::TextReader& input) {
    start_page();
    // By block of the input; within it by stretch of settled lines, and by
    // byte through the steps for whatever those leave.
    while (out_.ok()) {
      std::string_view block = input.read_run();
      if (block.empty()) {
        break;
      }
      const char* p = block.data();
      const char* end = p + block.size();
      while (p < end) {
        p = place_settled(p, end);
        if (p == end) {
          break;
        }
        auto c = static_cast<unsigned char>(*p++);
        step(c);
        if (!is_layout_byte(c)) {
          // The byte just emitted leaves no break pending and the page not
          // full, so the bytes up to the wrap column need no further check.
          auto room = static_cast<std::size_t>(kLineWidth - column_);
          auto left = static_cast<std::size_t>(end - p);
          std::size_t run = ordinary_prefix(p, room < left ? room : left);
          write_text(p, run);
          column_ += static_cast<int>(run);
          p += run;
        }
      }
    }
    // A break still pending is dropped: no header follows the last byte.
    out_.put(kFormFeed);
  }

private:
  // No page break is due and the line has room: a byte placed now is only
  // written, after the line number when the line has none yet.
  bool settled() const { return !break_pending_ && page_lines_ < kPageLines && column_ < kLineWidth; }

  // Output room taken at once for a stretch of settled lines, and what one
  // input byte or run may add to it at most: a number field, then a line's
  // text or a tab's spaces or CR LF.
  static constexpr std::size_t kStretchRoom = 4096;
  static constexpr std::size_t kMostPerStep = 128;

  // Places the bytes of settled lines from `p` on, which is what most of a
  // listing is: text up to the wrap column, tabs whose spaces fit, and line
  // feeds that do not fill the page. The output position and the counters
  // live in locals meanwhile. Stops at the first byte that needs the steps
  // above, or when the room is used; gives where it stopped.
  const char* place_settled(const char* p, const char* end) {
    if (!settled()) {
      return p;
    }
    char* const start = out_.reserve(kStretchRoom);
    if (start == nullptr) {
      return p;
    }
    char* o = start;
    char* const limit = start + (kStretchRoom - kMostPerStep);
    int column = column_;
    int margin = margin_;
    int page_lines = page_lines_;
    const bool numbered = numbered_;
    while (p < end && o <= limit) {
      auto c = static_cast<unsigned char>(*p);
      if (is_layout_byte(c) && c != kLineFeed && c != kTab) {
        break; // backspace, form feed
      }
      if (c == kLineFeed) {
        if (column == 0 && numbered) {
          column = static_cast<int>(number_.copy_to(o));
          o += column;
        }
        *o++ = '\r';
        *o++ = '\n';
        ++p;
        column = 0;
        margin = 0;
        number_.advance();
        if (++page_lines >= kPageLines) {
          break;
        }
        continue;
      }
      if (column >= kLineWidth) {
        break; // the wrap
      }
      if (c == kTab) {
        int n = tab_spaces(numbered, column);
        int at = column == 0 && numbered ? static_cast<int>(number_.text().size()) : column;
        if (at + n > kLineWidth) {
          break; // spaces that cross the wrap
        }
        if (column == 0 && numbered) {
          o += number_.copy_to(o);
          margin = at;
        }
        std::memcpy(o, kSpaces.data(), kSpaces.size());
        o += n;
        column = at + n;
        ++p;
        continue;
      }
      if (column == 0 && numbered) {
        column = static_cast<int>(number_.copy_to(o));
        o += column;
        margin = column;
      }
      auto room = static_cast<std::size_t>(kLineWidth - column);
      auto left = static_cast<std::size_t>(end - p);
      std::size_t run = ordinary_prefix(p, room < left ? room : left);
      copy_short(o, p, run);
      o += run;
      column += static_cast<int>(run);
      p += run;
    }
    out_.commit(static_cast<std::size_t>(o - start));
    column_ = column;
    margin_ = margin;
    page_lines_ = page_lines;
    return p;
  }

  // Room that every small piece fits: a line's worth of text, a number field.
  static constexpr std::size_t kPieceRoom = 96;

  void write_text(const char* data, std::size_t size) {
    if (char* to = out_.reserve(kPieceRoom)) {
      copy_short(to, data, size);
      out_.commit(size);
    } else {
      out_.write_plain(data, size);
    }
  }

  void write_spaces(std::size_t count) {
    if (char* to = out_.reserve(kSpaces.size())) {
      std::memcpy(to, kSpaces.data(), kSpaces.size());
      out_.commit(count);
    } else {
      out_.write_plain(kSpaces.data(), count);
    }
  }

  void write_number_field() {
    if (char* to = out_.reserve(LineNumberField::kCopySize)) {
      column_ = static_cast<int>(number_.copy_to(to));
      out_.commit(static_cast<std::size_t>(column_));
    } else {
      std::string_view field = number_.text();
      out_.write_plain(field.data(), field.size());
      column_ = static_cast<int>(field.size());
    }
    margin_ = column_;
  }

  void start_page() {
    ++page_;
    out_.write(header_.line(page_));
    out_.write(header_.description_line());
    out_.put('\n');
    page_lines_ = header_.line_count();
    column_ = 0;
    margin_ = 0;
  }

  void emit(char c) {
    if (break_pending_) {
      out_.put(kFormFeed);
      start_page();
      break_pending_ = false;
    }
    if (column_ == 0 && numbered_) {
      write_number_field();
    }
    out_.put(c);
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
      write_spaces(kContinuationIndent);
      column_ = kTextColumn;
      margin_ = kTextColumn;
    } else {
      // On a new page the line goes on behind its line number, which the
      // next emit writes; the continuation indent would push it too far.
      column_ = 0;
      margin_ = 0;
    }
  }

  void step(unsigned char c) {
    if (page_lines_ >= kPageLines) {
      break_pending_ = true;
      column_ = 0;
    }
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
      break_pending_ = true;
      break;
    case kTab: {
      if (settled()) {
        // The common tab: its spaces all fit before the wrap, behind the line
        // number that its first space would bring.
        int n = tab_spaces(numbered_, column_);
        if (column_ == 0 && numbered_) {
          write_number_field();
        }
        if (column_ + n <= kLineWidth) {
          write_spaces(static_cast<std::size_t>(n));
          column_ += n;
          break;
        }
        for (int i = 0; i < n; ++i) {
          wrap_check();
          emit(' ');
          ++column_;
        }
        break;
      }
      wrap_check();
      int n = tab_spaces(numbered_, column_);
      // The first space settles a pending break and the line number; the
      // rest go out in one piece when they all stay before the wrap.
      wrap_check();
      emit(' ');
      ++column_;
      if (column_ + n - 1 <= kLineWidth) {
        write_spaces(static_cast<std::size_t>(n - 1));
        column_ += n - 1;
        break;
      }
      for (int i = 1; i < n; ++i) {
        wrap_check();
        emit(' ');
        ++column_;
      }
      break;
    }
    default:
      wrap_check();
      emit(static_cast<char>(c));
      ++column_;
      break;
    }
  }

  const PageHeader& header_;
  const bool numbered_;
  platform::TextWriter& out_;

  int column_ = 0;
  int margin_ = 0; // the column a backspace may not pass: where the text of the output line begins
  int page_lines_ = 0;
  std::uint64_t page_ = 0;
  bool break_pending_ = false;
  LineNumberField number_;
};

} // namespace

void paginate_text(platform::TextReader& input, const PageHeader& header, bool numbered, platform::TextWriter& out) {
  Engine engine(header, numbered, out);
  engine.run(input);
}

} // namespace paginate
