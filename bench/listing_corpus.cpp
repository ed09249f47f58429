// Writes about N bytes that look like printed program listings to standard
// output: indented lines of mixed length, tabs, comments running past 80
// columns, blank lines, a form feed now and then, and some files in CR LF.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BYTES\n", argv[0]);
    return 2;
  }
  const unsigned long long target = std::strtoull(argv[1], nullptr, 10);
  static const char* const kWords[] = {
      "SCAN",    "FOR",      "ENDSCAN",   "IF",         "THEN",    "ELSE",
      "ENDIF",   "MOVETO",   "[Account]", "[Amount]",   "total",   "=",
      "+",       "period",   "MESSAGE",   "\"Done\"",   "RETURN",  "PROC",
      "ENDPROC", "PRIVATE",  "n",         "COEDIT",     "DO_IT!",  "LOCATE",
      "WHILE",   "ENDWHILE", "QUERY",     "Ledger",     "Journal", "FORMAT(\"W12.2\",",
      "balance", "SWITCH",   "CASE",      "OTHERWISE:", "0",       "1",
      "100",
  };
  constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
  std::mt19937 random(1992);
  std::string out;
  out.reserve(1 << 20);
  unsigned long long written = 0;
  bool crlf = false;
  int lines_in_file = 0;
  while (written < target) {
    if (lines_in_file == 0) {
      // A new listing: one in four uses CR LF line ends.
      crlf = random() % 4 == 0;
      lines_in_file = 200 + static_cast<int>(random() % 2000);
    }
    --lines_in_file;
    unsigned kind = random() % 100;
    std::string line;
    if (kind < 10) {
      // blank line
    } else {
      int depth = static_cast<int>(random() % 4);
      line.append(static_cast<std::size_t>(depth), '\t');
      std::size_t length = kind < 92 ? 10 + random() % 55 : 80 + random() % 90;
      while (line.size() < length) {
        line += kWords[random() % kWordCount];
        line += random() % 9 == 0 ? '\t' : ' ';
      }
      if (kind >= 92) {
        line += "; a comment that carries the line well past the right margin of the page";
      }
    }
    if (random() % 400 == 0) {
      line.insert(0, 1, '\f');
    }
    line += crlf ? "\r\n" : "\n";
    out += line;
    if (out.size() >= (1 << 20) - 512) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      written += out.size();
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
