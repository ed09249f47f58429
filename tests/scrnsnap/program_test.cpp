// The whole program against saved screens: arguments, fixture, and the
// bytes expected on standard output and standard error with the exit code.
#include "run_program.h"

#include "platform_testing/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace scrnsnap_testing;
using platform_testing::byte_difference;

// Expected on standard error, with exit code 0. The comparison is byte for byte, so the CR LF
// ends, blank lines and doubled spaces count, and a change to the program's usage text must be
// made here too.
const std::string kUsage = "\r\n"
                           "SCRNSNAP  Ver: 1.3\r\n"
                           "A SURVEYOR companion program\r\n"
                           "Companion program to the Paradox application \"SURVEYOR\"\r\n"
                           "Compiled on Jun 18 1992 with a C++20 compiler\r\n"
                           "\r\n"
                           "Get the options for the Graph Definition from the text screen\r\n"
                           "\r\n"
                           "Usage:  SCRNSNAP opt [opt ...]  [ > output ]\r\n"
                           "\r\n"
                           "WARNING! Only use this program via the SURVEYOR application\r\n";

// Rows of the ruler screens: the last digit of the column, and in every tenth
// column the letter of the row.
const std::string kOption0 = "\r\nMain type of graph\r\n    6789H123456789H123456789H123456789H12\r\n";
// Row 22, hence the letter V, columns 5 to 53: 56789V covers columns 5 to 10, four runs of ten
// reach column 50 and 123 ends on 53, 49 characters in all. The block has no title and no blank
// line, so in options_4_to_7 it follows directly on option 6's rows.
const std::string kOption7 = "    56789V123456789V123456789V123456789V123456789V123\r\n";
// Ten spaces stand before the cells: six that end the title and four that open the row line. The
// cells are row 5, columns 6 to 23, so 18 characters.
const std::string kOption11 = "\r\nGraph layout for printing\r\n          6789E123456789E123\r\n";
const std::string kOption12 = "    6789G123456789G123\r\n    6789H123456789H123\r\n";
// Of the five spaces after the colon, one belongs to the title and four open the row line. 56789B
// is columns 15 to 20, and five runs of ten end on column 70, 56 characters in all.
const std::string kOption23 = "     Print device:     56789B123456789B123456789B123456789B123456789B123456789B\r\n";
const std::string kOption5 = "\r\n    56789O123456789O123456789O123456789O123456789O123\r\n"
                             "    56789P123456789P123456789P123456789P123456789P123\r\n";

// Expected lines for rows that read as spaces, whether the cells are blank or the region does not
// fit the screen. The four leading spaces come on top of `width`: blank_rows(1, 37) is one line of
// 41 spaces and CR LF.
std::string blank_rows(int count, int width) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    rows += "    " + std::string(static_cast<std::size_t>(width), ' ') + "\r\n";
  }
  return rows;
}

// One run of the program and what it must write. The rows fill the fields by position and leave
// off trailing ones, so a new field belongs at the end with a default. A row that expects an error
// but no output passes "" and {} to get to `err`, which may hold a %s for the screen's path.
struct Case {
  const char* id;
  const char* shows;
  std::vector<std::string> arguments;
  std::string screen;        // a fixture name, or an absolute path
  std::string out;           // the bytes expected on standard output...
  std::string out_file = {}; // ...or the fixture that holds them
  std::string err = {};
  int exit_code = 0;
};

// GoogleTest finds this overload through the argument's namespace and prints the id in place of a
// dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.id; }

// A leading slash marks a path used as it stands, such as / or /dev/null; other names are looked
// up among the fixtures. `screen` must not be empty, because front() needs a first character.
std::string screen_path(const std::string& screen) { return screen.front() == '/' ? screen : fixture(screen); }

#ifdef _WIN32
// Rows whose screen is a POSIX path, or whose cause is worded by the POSIX
// system, have no counterpart in these words on Windows.
bool posix_only(const Case& c) {
  // The first condition picks the rows for / and /dev/null, the second the two that expect the
  // cause of a missing fixture. usage_without_screen also names missing.img but expects the usage
  // text, so it still runs on Windows.
  return c.screen.front() == '/' || c.err.find("No such file or directory") != std::string::npos;
}
#endif

// The table is a local static, built at the first call and then shared, so the reference stays
// valid while the tests run. Ids become part of test names: GoogleTest wants them unique and made
// of letters, digits and underscores.
const std::vector<Case>& cases() {
  // Some expected values follow from numbers. every_code shows 42 codes to a row, so the lone
  // hyphen after 28 spaces in the fifth row is code 4 x 42 + 28 = 196, or 0xC4. In
  // outside_the_table 65536 must not wrap to 0, as it would in 16 bits, so kOption0 appears once.
  // On 40 columns option 0, columns 6 to 42, keeps its title and gives a row of 37 spaces, while
  // option 17 ends on column 40 and is read in full.
  static const std::vector<Case> table = {
      // The usage text.
      {"usage", "no arguments give the usage text on standard error and exit 0", {}, "ruler80.img", "", {}, kUsage},
      {"usage_empty_argument",
       "an empty argument is no argument, so the usage text comes",
       {""},
       "ruler80.img",
       "",
       {},
       kUsage},
      {"usage_without_screen",
       "the usage text comes even when the screen cannot be read",
       {},
       "missing.img",
       "",
       {},
       kUsage},

      // Single options and their layout.
      {"option_0", "title with its line feeds, four spaces, row 8 columns 6 to 42", {"0"}, "ruler80.img", kOption0},
      {"options_4_to_7",
       "option 4's title block, option 5's blank line, 6 and 7 straight after",
       {"4", "5", "6", "7"},
       "ruler80.img",
       "\r\nGraph Axes Scaling\r\n"
       "    56789E123456789E123456789E123456789E123456789E123\r\n"
       "    56789F123456789F123456789F123456789F123456789F123\r\n"
       "    56789G123456789G123456789G123456789G123456789G123\r\n"
       "    56789H123456789H123456789H123456789H123456789H123\r\n"
       "    56789I123456789I123456789I123456789I123456789I123\r\n"
       "    56789J123456789J123456789J123456789J123456789J123\r\n" +
           kOption5 +
           "    56789R123456789R123456789R123456789R123456789R123\r\n"
           "    56789S123456789S123456789S123456789S123456789S123\r\n" +
           kOption7},
      {"option_11", "the six spaces that end the title run into the row's four", {"11"}, "ruler80.img", kOption11},
      {"option_23",
       "one line with no line feed before it: title, four spaces, row 2 columns 15 to 70",
       {"23"},
       "ruler80.img",
       kOption23},
      {"every_option", "all 24 regions in order on an 80 x 25 screen", every_option(), "ruler80.img", "",
       "ruler80-all.out"},

      // Argument forms.
      {"repeated", "the same option twice gives the block twice", {"0", "0"}, "ruler80.img", kOption0 + kOption0},
      {"no_digits", "an argument without digits selects option 0", {"abc"}, "ruler80.img", kOption0},
      {"digits_then_letters", "the digits before the letters name the option", {"7xyz"}, "ruler80.img", kOption7},
      {"white_space_and_sign",
       "leading white space and a plus sign are taken; -0 is option 0",
       {" \t12", "+5", "-0"},
       "ruler80.img",
       kOption12 + kOption5 + kOption0},
      {"outside_the_table",
       "numbers without a region write nothing, the others are still handled",
       {"-1", "0", "24", "23", "32767", "65536", "-32768", "99999999999"},
       "ruler80.img",
       kOption0 + kOption23},
      {"only_outside_the_table",
       "nothing but numbers without a region: no output, exit 0",
       {"24", "-5"},
       "ruler80.img",
       ""},

      // What the screen holds.
      {"attributes_do_not_matter", "the same characters in other colours give the same text", every_option(),
       "ruler80-colour.img", "", "ruler80-all.out"},
      {"box_drawing", "0xC4 is a hyphen; frames, arrows, shades, control codes, 0x7F and high bytes are spaces",
       every_option(), "graph.img", "", "graph-all.out"},
      {"box_drawing_spot",
       "a frame's sides vanish and its horizontal lines stay",
       {"0", "22"},
       "graph.img",
       "\r\nMain type of graph\r\n" + row(" Type: Stacked Bar --", 37) + "\r\n" + row("  " + std::string(38, '-'), 42) +
           blank_rows(8, 42) + row("  Series 1  Bar", 42) + row("  Series 2  Line", 42) +
           row("  "
               "    "
               " Series 3",
               42) +
           row("  "
               "    "
               " fill",
               42) +
           row("  "
               "    -  ~!",
               42) +
           row("  "
               "    tab",
               42)},
      {"every_code",
       "all 256 character codes in order through the mapping",
       {"22"},
       "codes.img",
       "\r\n" + row(std::string(33, ' ') + "!\"#$%&'()", 42) + row("*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRS", 42) +
           row("TUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}", 42) + row("~", 42) + row(std::string(28, ' ') + "-", 42) +
           blank_rows(10, 42)},

      // Screens of other sizes.
      {"forty_columns", "on 40 columns the regions past column 40 give rows of spaces", every_option(), "ruler40.img",
       "", "ruler40-all.out"},
      {"forty_columns_spot",
       "option 0 does not fit; option 17 ends on column 40 and does",
       {"0", "17"},
       "ruler40.img",
       "\r\nMain type of graph\r\n" + blank_rows(1, 37) + "\r\nSeries legends and labels\r\n" +
           "    6789H123456789H123456789H123456789H\r\n    6789I123456789I123456789I123456789I\r\n"
           "    6789J123456789J123456789J123456789J\r\n    6789K123456789K123456789K123456789K\r\n"
           "    6789L123456789L123456789L123456789L\r\n    6789M123456789M123456789M123456789M\r\n"
           "    6789N123456789N123456789N123456789N\r\n"},
      {"wide_and_tall", "a 128 x 48 screen reads like an 80 x 25 one", every_option(), "ruler128x48.img", "",
       "ruler80-all.out"},
      {"ten_rows", "on a screen of 10 rows only regions ending by row 10 are read", every_option(), "ruler80x10.img",
       "", "ruler80x10-all.out"},
      {"ten_rows_spot",
       "option 8 ends on row 10 and is read, option 9 on row 11 is not",
       {"8", "9"},
       "ruler80x10.img",
       "\r\nGrid and Frame lines\r\n    456789J123456789J123456789\r\n" + blank_rows(1, 25)},

      // Screens that cannot be read.
      {"missing",
       "a screen that does not exist",
       {"0"},
       "missing.img",
       "",
       {},
       "ERROR! Cannot read the screen %s: No such file or directory\r\n",
       1},
      {"missing_only_outside",
       "the screen is checked whatever the options",
       {"24"},
       "missing.img",
       "",
       {},
       "ERROR! Cannot read the screen %s: No such file or directory\r\n",
       1},
      {"directory",
       "a directory is no screen",
       {"0"},
       "/",
       "",
       {},
       "ERROR! Cannot read the screen %s: Is a directory\r\n",
       1},
      {"empty",
       "an empty image",
       {"0"},
       "empty.img",
       "",
       {},
       "ERROR! Cannot read the screen %s: too short for a screen header\r\n",
       1},
      {"three_bytes",
       "an image cut inside its header",
       {"0"},
       "three-bytes.img",
       "",
       {},
       "ERROR! Cannot read the screen %s: too short for a screen header\r\n",
       1},
      {"null_device",
       "a device that is no console memory device",
       {"0"},
       "/dev/null",
       "",
       {},
       "ERROR! Cannot read the screen %s: not a console memory device (/dev/vcsaN) or a saved screen\r\n",
       1},
      {"header_only",
       "a header without cells",
       {"0"},
       "header-only.img",
       "",
       {},
       "ERROR! Cannot read the screen %s: shorter than its header says\r\n",
       1},
      {"short",
       "one byte missing",
       {"23"},
       "short.img",
       "",
       {},
       "ERROR! Cannot read the screen %s: shorter than its header says\r\n",
       1},
      {"long",
       "one byte too many",
       {"23"},
       "long.img",
       "",
       {},
       "ERROR! Cannot read the screen %s: longer than its header says\r\n",
       1},
      {"no_columns",
       "a header that gives no columns",
       {"0"},
       "no-columns.img",
       "",
       {},
       "ERROR! Cannot read the screen %s: the header gives no rows or no columns\r\n",
       1},
  };
  return table;
}

class Program : public ::testing::TestWithParam<Case> {};

TEST_P(Program, WritesExactly) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.shows);
#ifdef _WIN32
  if (posix_only(c)) {
    GTEST_SKIP() << "the screen or the cause is worded by the POSIX system";
  }
#endif
  Launch launch;
  launch.arguments = c.arguments;
  launch.environment["SCRNSNAP_SCREEN"] = screen_path(c.screen);
  Outcome outcome = run_program(setting("SCRNSNAP"), launch);

  std::string out = c.out_file.empty() ? c.out : read_file(fixture(c.out_file));
  // Without this stop, an expected file that reads as empty would turn into the demand that the
  // program write nothing. A row that really means no output leaves `out_file` empty and is let
  // through.
  ASSERT_FALSE(!c.out_file.empty() && out.empty()) << "missing fixture " << c.out_file;
  std::string err = c.err;
  // Only the first %s is replaced; 2 is its length. For null_device the message then names
  // /dev/null, and for the empty image the full fixture path, the same string the program got in
  // SCRNSNAP_SCREEN.
  if (auto at = err.find("%s"); at != std::string::npos) {
    err.replace(at, 2, screen_path(c.screen));
  }
  EXPECT_EQ(byte_difference(outcome.out, out), "") << "standard output";
  EXPECT_EQ(byte_difference(outcome.err, err), "") << "standard error";
  EXPECT_EQ(outcome.exit_code, c.exit_code);
}

// The last argument names each test by its row's id, as in Table/Program.WritesExactly/option_0,
// so that a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, Program, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.id); });

// Standard output on a full device: the loss is reported and the exit code is 1,
// both when the output fits the stream's buffer and when it is written in parts.
TEST(ProgramOutput, FullDeviceIsAnError) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no full device like /dev/full";
#endif
  // One block of option 22 is a CR LF and 15 rows of 4 + 42 + 2 bytes, 722 in all; 200 copies make
  // 144,400, more than the 64 KiB that the file size limit test takes as the output buffer.
  for (std::size_t copies : {std::size_t{1}, std::size_t{200}}) {
    Launch launch;
    for (std::size_t i = 0; i < copies; ++i) {
      launch.arguments.push_back("22");
    }
    launch.environment["SCRNSNAP_SCREEN"] = fixture("ruler80.img");
    // Opening /dev/full succeeds and writes to it fail for lack of space, so the error can show up
    // only once buffered bytes are handed to the system.
    launch.output_path = "/dev/full";
    Outcome outcome = run_program(setting("SCRNSNAP"), launch);
    EXPECT_EQ(outcome.err, "ERROR! Cannot write output!\r\n") << copies << " copies";
    EXPECT_EQ(outcome.exit_code, 1) << copies << " copies";
  }
}

} // namespace
