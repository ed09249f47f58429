// The built treelist run as a child process on real trees in a temporary
// directory: records, their order, and every error with what it leaves behind.
#include "platform_testing/bytes.h"
#include "platform_testing/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform_testing/temporary_folder.h"

#include <windows.h>

#include <chrono>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

const std::string kUsage = "\r\n"
                           "TREELIST   Ver: 1.3\r\n"
                           "A SURVEYOR companion program\r\n"
                           "Companion program to the Paradox application \"SURVEYOR\"\r\n"
                           "Compiled on Jun 18 1992 with a C++20 compiler\r\n"
                           "\r\n"
                           "Extract all files from given directory and any sub directories\r\n"
                           "\r\n"
                           "Usage:\tTREELIST  rda_mode  outfile  [pathname]\r\n"
                           "\r\n"
                           "\trda_mode = 0   Extract filenames from current directory only\r\n"
                           "\trda_mode = 1   Extract filenames from subdirectories also\r\n";

// 18 June 1992, 5 January 2000, 1 June 1970, 4 March 2010 and 2150, at noon UTC.
constexpr std::time_t k1992 = 708868800;
constexpr std::time_t k2000 = 947073600;
constexpr std::time_t k1970 = 13089600;
constexpr std::time_t k2010 = 1267704000;
constexpr std::time_t k2150 = 5680267200;

// Byte for byte, with a hex dump of both sides around the first difference.
void expect_bytes(const std::string& actual, const std::string& expected, const std::string& what) {
  std::string difference = platform_testing::byte_difference(actual, expected);
  if (!difference.empty()) {
    ADD_FAILURE() << what << ": " << difference;
  }
}

std::string read_file(const fs::path& path) { return platform_testing::read_file(path.string()); }

struct Result {
  std::string out;
  std::string err;
  int code = -1;
};

struct Child {
  Child(std::vector<std::string> argument_list, fs::path start_directory)
      : arguments(std::move(argument_list)), directory(std::move(start_directory)) {}

  std::vector<std::string> arguments;
  fs::path directory; // where it starts
#ifndef _WIN32
  std::vector<std::string> descent;       // then, one by one, relative steps further down
  bool remove_start_directory = false;    // and that directory removed under it
  std::optional<rlim_t> descriptor_limit; // open files allowed
  std::optional<rlim_t> memory_limit;     // bytes of address space allowed
  bool unprivileged = false;              // run as nobody, so permissions hold
#endif
  std::string binary; // the program to run, when not the one under test itself
};

#ifndef _WIN32

// Whether a child can become nobody, as the permission tests need when they
// run with privileges.
bool can_drop_privileges() {
  pid_t pid = fork();
  if (pid == 0) {
    _exit(setgid(65534) == 0 && setuid(65534) == 0 ? 0 : 1);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether nobody may execute `path`, the directories that lead to it included.
bool can_run_unprivileged(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    _exit(setgid(65534) == 0 && setuid(65534) == 0 && access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

// Directories in the records are written in the system's own form.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

class TreelistProgram : public ::testing::Test {
protected:
  void SetUp() override {
    const char* binary = std::getenv("TREELIST_BINARY");
    ASSERT_NE(binary, nullptr) << "TREELIST_BINARY names the program under test";
    binary_ = binary;
#ifdef _WIN32
    base_ = platform_testing::temporary_folder("treelist_test_");
#else
    char pattern[] = "/tmp/treelist_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = fs::canonical(pattern);
#endif
    root_ = base_ / "root";
    fs::create_directory(root_);
  }

#ifdef _WIN32
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  static void set_time(const fs::path& path, std::time_t when) {
    std::error_code error;
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when)), error);
    ASSERT_FALSE(error) << path << ": " << error.message();
  }
#else
  void TearDown() override { remove_tree(base_); }

  // Removes by descriptor, since some trees here are too deep for paths.
  static void remove_below(int fd) {
    DIR* stream = fdopendir(dup(fd));
    if (stream == nullptr) {
      return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(stream)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        names.emplace_back(entry->d_name);
      }
    }
    closedir(stream);
    for (const std::string& name : names) {
      struct stat status {};
      if (fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
        fchmodat(fd, name.c_str(), 0700, 0);
        int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (inner >= 0) {
          remove_below(inner);
          close(inner);
        }
        unlinkat(fd, name.c_str(), AT_REMOVEDIR);
      } else {
        unlinkat(fd, name.c_str(), 0);
      }
    }
  }
  static void remove_tree(const fs::path& path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      remove_below(fd);
      close(fd);
    }
    rmdir(path.c_str());
  }

  static void set_time(const fs::path& path, std::time_t when) {
    timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }
#endif

  void make_file(const fs::path& relative, std::uint64_t size, std::time_t when = k1992) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        << std::string(static_cast<std::size_t>(std::min<std::uint64_t>(size, 64)), 'x');
    if (size > 64) {
      fs::resize_file(path, size); // sparse, so 3 GiB costs nothing
    }
    set_time(path, when);
  }

#ifndef _WIN32
  // `depth` directories named `name`, one inside the other, below `top`, with
  // one file at the bottom; built by descriptor, as the path may outgrow PATH_MAX.
  static void make_chain(const fs::path& top, int depth, const std::string& name) {
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
      ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
      int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
      close(fd);
      ASSERT_GE(inner, 0);
      fd = inner;
    }
    int file = openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    close(file);
    timespec times[2] = {{k1992, 0}, { k1992, 0 }};
    utimensat(fd, "bottom.txt", times, 0);
    close(fd);
  }
#endif

  Result run(const Child& child) {
    platform_testing::ChildSetup setup;
    setup.program = child.binary.empty() ? binary_ : child.binary;
    setup.arguments = child.arguments;
    setup.directory = child.directory.string();
#ifndef _WIN32
    setup.descent = child.descent;
    setup.remove_start_directory = child.remove_start_directory;
    setup.descriptor_limit = child.descriptor_limit;
    setup.memory_limit = child.memory_limit;
    setup.unprivileged = child.unprivileged;
#endif
    platform_testing::ChildOutcome outcome = platform_testing::run_child(setup);
    EXPECT_EQ(outcome.signal, 0) << "the program must not crash";
    EXPECT_NE(outcome.exit_code, platform_testing::kChildNotStarted) << "the child could not be set up";
    return Result{outcome.out, outcome.err, outcome.exit_code};
  }

  Result run_in_root(std::vector<std::string> arguments) { return run(Child{std::move(arguments), root_}); }

  std::string binary_;
  fs::path base_; // the root and the captured streams
  fs::path root_; // the tree under test
};

// A whole listing file, its records sorted, so that the set of records can be
// compared whatever order the file system gives.
std::vector<std::string> records_of(const std::string& listing) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the listing does not end with CR LF";
      break;
    }
    records.push_back(listing.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

std::string sorted_text(std::vector<std::string> records) {
  std::sort(records.begin(), records.end());
  std::string text;
  for (const std::string& record : records) {
    text += record + "\n";
  }
  return text;
}

// The directory field of a record: between the first pair of quotes.
std::string directory_field(const std::string& record) {
  std::size_t end = record.find("\",\"", 2);
  return end == std::string::npos ? std::string() : record.substr(2, end - 2);
}

// A directory's own files come first, then each subdirectory's whole subtree,
// one after the other: once the walk has left a directory it never comes back.
void expect_depth_first_order(const std::vector<std::string>& records) {
  std::vector<std::string> finished;
  std::string current;
  for (const std::string& record : records) {
    std::string directory = directory_field(record);
    if (directory == current) {
      continue;
    }
    // Leaving `current` for `directory`: every directory of `current` that is
    // not an ancestor of `directory` is done for good.
    std::string ancestor = current;
    while (!ancestor.empty() && directory.rfind(ancestor, 0) != 0) {
      finished.push_back(ancestor);
      std::size_t cut = ancestor.find_last_of(kSeparator, ancestor.size() - 2);
      ancestor = cut == std::string::npos ? "" : ancestor.substr(0, cut + 1);
    }
    EXPECT_TRUE(std::find(finished.begin(), finished.end(), directory) == finished.end())
        << "records of " << directory << " come after the walk had left it";
    EXPECT_FALSE(current.rfind(directory, 0) == 0 && directory != current)
        << "files of " << directory << " come after those of its subdirectory " << current;
    current = directory;
  }
}

class ListingTree : public TreelistProgram {
protected:
  void SetUp() override {
    TreelistProgram::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    make_file("README.TXT", 5);
    make_file("archive.tar.gz", 20, k2010);
    make_file("noext", 0, k1970);
    make_file(".bashrc", 3);
    make_file("big.bin", 3221225472u, k2010);
    make_file("future.dat", 1, k2150);
#ifdef _WIN32
    // Names there cannot hold a double quote; they compare without regard to
    // case, so LIST.CSV would be the listing itself; FIFOs and links are POSIX's.
    make_file("sub/a.c", 10);
    make_file("sub/list.csv", 2);
    make_file("sub/deep/notes", 0, k2000);
    make_file("OLD.DIR/f.txt", 4);
    make_file(".git/config", 8);
    ASSERT_NE(::SetFileAttributesW((root_ / ".git").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    fs::create_directory(root_ / "empty");
#else
    make_file("say \"hi\", ok.txt", 1);
    make_file("LIST.CSV", 9);
    ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);
    set_time(root_ / "pipe", k1992);
    fs::create_symlink("README.TXT", root_ / "to_readme");
    fs::create_symlink("nowhere", root_ / "dangling");
    set_time(root_ / "dangling", k1992);
    fs::create_symlink("loop", root_ / "loop");
    set_time(root_ / "loop", k1992);
    make_file("sub/a.c", 10);
    make_file("sub/list.csv", 2);
    make_file("sub/deep/notes", 0, k2000);
    fs::create_directory_symlink("..", root_ / "sub" / "up");
    make_file("OLD.DIR/f.txt", 4);
    make_file(".git/config", 8);
    fs::create_directory(root_ / "empty");
    fs::create_directory_symlink("sub", root_ / "lsub");
#endif
  }

  // The records of the search root's own files in a listing named list.csv.
#ifdef _WIN32
  const std::vector<std::string> root_records_ = {
      R"(,"","Readme","txt",06/18/92,5)",
      R"(,"","Archive","tar.gz",03/04/110,20)",
      R"(,"","Noext","",01/01/80,0)",
      R"(,"",".bashrc","",06/18/92,3)",
      R"(,"","Big","bin",03/04/110,3221225472)",
      R"(,"","Future","dat",12/31/207,1)",
  };
  // The hidden .git is not entered.
  const std::vector<std::string> tree_records_ = {
      R"(,"sub\","A","c",06/18/92,10)",
      R"(,"sub\","List","csv",06/18/92,2)",
      R"(,"sub\deep\","Notes","",01/05/100,0)",
      R"(,"OLD.DIR\","F","txt",06/18/92,4)",
  };
#else
  const std::vector<std::string> root_records_ = {
      R"(,"","Readme","txt",06/18/92,5)",
      R"(,"","Archive","tar.gz",03/04/110,20)",
      R"(,"","Noext","",01/01/80,0)",
      R"(,"",".bashrc","",06/18/92,3)",
      R"(,"","Say ""hi"", ok","txt",06/18/92,1)",
      R"(,"","Big","bin",03/04/110,3221225472)",
      R"(,"","Future","dat",12/31/207,1)",
      R"(,"","List","csv",06/18/92,9)",
      R"(,"","Pipe","",06/18/92,0)",
      R"(,"","To_readme","",06/18/92,5)",
      R"(,"","Dangling","",06/18/92,7)",
      R"(,"","Loop","",06/18/92,4)",
  };
  const std::vector<std::string> tree_records_ = {
      R"(,"sub/","A","c",06/18/92,10)",
      R"(,"sub/","List","csv",06/18/92,2)",
      R"(,"sub/deep/","Notes","",01/05/100,0)",
      R"(,"OLD.DIR/","F","txt",06/18/92,4)",
  };
#endif
};

TEST_F(ListingTree, WholeTreeListsEveryFileOnceInDepthFirstOrder) {
  Result result = run_in_root({"1", "list.csv"});
  EXPECT_EQ(result.code, 0);
  expect_bytes(result.err, "", "stderr");
  expect_bytes(result.out, "", "stdout");
  std::string listing = read_file(root_ / "list.csv");
  std::vector<std::string> records = records_of(listing);
  std::vector<std::string> expected = root_records_;
  expected.insert(expected.end(), tree_records_.begin(), tree_records_.end());
  expect_bytes(sorted_text(records), sorted_text(expected), "the records, sorted");
  expect_depth_first_order(records);
}

TEST_F(ListingTree, RootOnlyListsTheSearchRootsOwnFiles) {
  Result result = run_in_root({"0", "list.csv"});
  EXPECT_EQ(result.code, 0);
  expect_bytes(result.err, "", "stderr");
  expect_bytes(sorted_text(records_of(read_file(root_ / "list.csv"))), sorted_text(root_records_), "the records");
}

TEST_F(ListingTree, TheModeIsTheArgumentsLeadingNumber) {
  struct Case {
    const char* mode;
    bool whole_tree;
  };
  for (const Case& c : {Case{"x", false}, Case{"0abc", false}, Case{" +1", true}, Case{"1x", true}}) {
    Result result = run_in_root({c.mode, "list.csv"});
    EXPECT_EQ(result.code, 0) << c.mode;
    std::size_t records = records_of(read_file(root_ / "list.csv")).size();
    EXPECT_EQ(records, root_records_.size() + (c.whole_tree ? tree_records_.size() : 0)) << c.mode;
  }
}

TEST_F(ListingTree, EveryFormOfTheSearchPathGivesTheSameRoot) {
  Result reference = run_in_root({"1", (base_ / "expected.csv").string(), "sub"});
  ASSERT_EQ(reference.code, 0);
  std::string expected = read_file(base_ / "expected.csv");
#ifdef _WIN32
  expect_bytes(sorted_text(records_of(expected)),
               sorted_text({R"(,"","A","c",06/18/92,10)", R"(,"","List","csv",06/18/92,2)",
                            R"(,"deep\","Notes","",01/05/100,0)"}),
               "the records of sub");
  const std::string forms[] = {"sub/",           "./sub//", "sub/deep/..",           "sub\\deep\\..\\",
                               "OLD.DIR/../sub", "SUB",     (root_ / "sub").string()};
#else
  expect_bytes(sorted_text(records_of(expected)),
               sorted_text({R"(,"","A","c",06/18/92,10)", R"(,"","List","csv",06/18/92,2)",
                            R"(,"deep/","Notes","",01/05/100,0)"}),
               "the records of sub");
  const std::string forms[] = {"sub/", "./sub//", "sub/deep/..", "lsub", (root_ / "lsub").string(), "OLD.DIR/../sub"};
#endif
  for (const std::string& form : forms) {
    Result result = run_in_root({"1", (base_ / "again.csv").string(), form});
    EXPECT_EQ(result.code, 0) << form;
    expect_bytes(read_file(base_ / "again.csv"), expected, "search path " + form);
  }
  Result from_below = run(Child{{"1", (base_ / "again.csv").string(), ".."}, root_ / "sub" / "deep"});
  EXPECT_EQ(from_below.code, 0);
  expect_bytes(read_file(base_ / "again.csv"), expected, "search path .. from sub/deep");
}

TEST_F(ListingTree, TheOutputFileIsLeftOutUnderAnyNameAndOnlyItself) {
  struct Case {
    const char* what;
    std::string outfile; // relative to the root, where the run starts
    std::string leftout; // how its record would begin
    std::size_t others;  // records of other files that begin so
  };
#ifdef _WIN32
  // Links and names that differ only in case: the attribute tests cover
  // the other names of one file there.
  const Case cases[] = {
      {"a long name that the path split would cut", "a_rather_long_listing_name.records",
       R"(,"","A_rather_long_listing_name","records",)", 0},
      {"in a subdirectory of the search root", "sub/deep/out.csv", R"(,"sub\deep\","Out","csv",)", 0},
  };
#else
  const Case cases[] = {
      {"a long name that the path split would cut", "a_rather_long_listing_name.records",
       R"(,"","A_rather_long_listing_name","records",)", 0},
      {"in a subdirectory of the search root", "sub/deep/out.csv", R"(,"sub/deep/","Out","csv",)", 0},
      {"reached through a link to its directory", "lsub/out.csv", R"(,"sub/","Out","csv",)", 0},
      {"beside a file whose name differs only in case", "list.csv", R"(,"","List","csv",)", 1},
  };
#endif
  for (const Case& c : cases) {
    Result result = run_in_root({"1", c.outfile, root_.string()});
    EXPECT_EQ(result.code, 0) << c.what;
    std::string listing = read_file(root_ / c.outfile);
    std::vector<std::string> records = records_of(listing);
    auto begins = [&](const std::string& record) { return record.rfind(c.leftout, 0) == 0; };
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(records.begin(), records.end(), begins)), c.others)
        << c.what << "\n"
        << listing;
    // Everything else is there, LIST.CSV and sub/list.csv among them.
    EXPECT_EQ(records.size(), root_records_.size() + tree_records_.size()) << c.what << "\n" << listing;
    fs::remove(root_ / c.outfile);
  }
}

TEST_F(TreelistProgram, ArgumentChecksAndTheirSideEffects) {
  std::ofstream(root_ / "existing.csv") << "what was here before";
  std::ofstream(root_ / "file.txt") << "x";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string err;
    int code;
    const char* file;  // the output file's name in the root
    bool file_remains; // after the run
  };
  const Case cases[] = {
      {"no arguments: the usage text", {}, kUsage, 0, "out.csv", false},
      {"one argument: a bell, and no usage text", {"1"}, "*ERROR* Insufficient arguments!\a\r\n", 1, "out.csv", false},
      {"mode 2: nothing created", {"2", "out.csv"}, "*ERROR* Invalid RDA mode\r\n", 1, "out.csv", false},
      {"mode -1: nothing created", {"-1", "out.csv"}, "*ERROR* Invalid RDA mode\r\n", 1, "out.csv", false},
      {"mode 65537 saturates instead of wrapping to 1",
       {"65537", "out.csv"},
       "*ERROR* Invalid RDA mode\r\n",
       1,
       "out.csv",
       false},
      {"an output file in a missing directory: usage text, then its name as typed",
       {"1", "./missing//out.csv"},
       kUsage + "*ERROR* Could not open output file <./missing//out.csv>\r\n",
       1,
       "out.csv",
       false},
      {"an output file that is a directory",
       {"1", "."},
       kUsage + "*ERROR* Could not open output file <.>\r\n",
       1,
       "out.csv",
       false},
      {"an unknown search path empties the old file, then deletes it",
       {"1", "existing.csv", "no-such-dir"},
       "*ERROR* Search path unknown\r\n",
       1,
       "existing.csv",
       false},
      {"a search path that is a file",
       {"1", "out.csv", "file.txt"},
       "*ERROR* Search path unknown\r\n",
       1,
       "out.csv",
       false},
      {"a search path too long for the system",
       {"1", "out.csv", std::string(5000, 'a')},
       "*ERROR* Search path unknown\r\n",
       1,
       "out.csv",
       false},
      {"arguments past the third are ignored", {"0", "out.csv", ".", "extra", "more"}, "", 0, "out.csv", true},
  };
  for (const Case& c : cases) {
    Result result = run_in_root(c.arguments);
    EXPECT_EQ(result.code, c.code) << c.what;
    expect_bytes(result.out, "", std::string(c.what) + ": stdout");
    expect_bytes(result.err, c.err, std::string(c.what) + ": stderr");
    EXPECT_EQ(fs::exists(root_ / c.file), c.file_remains) << c.what;
  }
}

TEST_F(TreelistProgram, TheDeleteAfterAnErrorSparesWhatTheRunDidNotCreate) {
#ifdef _WIN32
  GTEST_SKIP() << "devices such as /dev/null are POSIX files";
#else
  Result result = run_in_root({"1", "/dev/null", "no-such-dir"});
  EXPECT_EQ(result.code, 1);
  expect_bytes(result.err, "*ERROR* Search path unknown\r\n", "stderr");
  struct stat status {};
  ASSERT_EQ(lstat("/dev/null", &status), 0) << "/dev/null is still there";
  EXPECT_TRUE(S_ISCHR(status.st_mode));
#endif
}

TEST_F(TreelistProgram, AFailedWriteIsAnError) {
#ifdef _WIN32
  GTEST_SKIP() << "a device that is always full is POSIX's /dev/full";
#else
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this machine";
  }
  std::ofstream(root_ / "file.txt") << "x";
  Result result = run_in_root({"0", "/dev/full"});
  EXPECT_EQ(result.code, 1);
  expect_bytes(result.err, "*ERROR* Could not write output file </dev/full>\r\n", "stderr");
  struct stat status {};
  ASSERT_EQ(lstat("/dev/full", &status), 0) << "/dev/full is still there";
  EXPECT_TRUE(S_ISCHR(status.st_mode));
#endif
}

TEST_F(TreelistProgram, AnEmptyDirectoryGivesAnEmptyListing) {
  fs::create_directory(root_ / "empty");
  Result result = run_in_root({"1", (base_ / "out.csv").string(), "empty"});
  EXPECT_EQ(result.code, 0);
  expect_bytes(result.err, "", "stderr");
  EXPECT_TRUE(fs::exists(base_ / "out.csv"));
  EXPECT_EQ(fs::file_size(base_ / "out.csv"), 0u);
}

// A line feed in a file or directory name is data of its quoted field, not
// the end of a record, so it is not turned into CR LF.
TEST_F(TreelistProgram, LineBreaksInNamesStayTheBytesTheyAre) {
#ifdef _WIN32
  GTEST_SKIP() << "names there cannot hold a line feed";
#else
  make_file("two\nlines/a\nb.t\nt", 2);
  Result result = run_in_root({"1", (base_ / "out.csv").string()});
  EXPECT_EQ(result.code, 0);
  expect_bytes(read_file(base_ / "out.csv"), ",\"two\nlines/\",\"A\nb\",\"t\nt\",06/18/92,2\r\n", "listing");
#endif
}

TEST_F(TreelistProgram, PathsPastTheSystemsLimitAreRefusedAndTheListingDeleted) {
#ifdef _WIN32
  // The limit there is 259 bytes of path; a process cannot start in a
  // directory past it, so only the walk meets it.
  std::string name(150, 'd');
  make_file(fs::path(name) / name / "bottom.txt", 0);
#else
  std::string name(200, 'd');
  make_chain(root_, 25, name); // 25 levels of 201 characters: past 4096
#endif
  make_file("top.txt", 1);

  Result deep = run_in_root({"1", "out.csv"});
  EXPECT_EQ(deep.code, 1);
  expect_bytes(deep.err, "*ERROR* Path too long\r\n", "a tree too deep for its paths");
  EXPECT_FALSE(fs::exists(root_ / "out.csv"));

  Result shallow = run_in_root({"0", "out.csv"});
  EXPECT_EQ(shallow.code, 0) << "the root's own files have short paths";
  expect_bytes(read_file(root_ / "out.csv"), ",\"\",\"Top\",\"txt\",06/18/92,1\r\n", "mode 0 listing");

#ifndef _WIN32
  Child started_deep{{"0", (base_ / "deep.csv").string()}, root_};
  started_deep.descent.assign(25, name);
  Result below = run(started_deep);
  EXPECT_EQ(below.code, 1);
  expect_bytes(below.err, "*ERROR* Path too long\r\n", "a start directory past the limit");
  EXPECT_FALSE(fs::exists(base_ / "deep.csv"));
#endif
}

#ifndef _WIN32
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// `depth` directories "d", one inside the other, below the root; at every
// level a directory "e<level>" beside the next "d" holds one file. The names
// differ and the two are made in turns in either order, so that whatever
// order the file system gives (by creation, reversed or by a hash of the
// name), the walk comes back to some levels after the deep side, which it
// may have closed to spare descriptors.
std::vector<std::string> make_forked_chain(const fs::path& top, int depth) {
  std::vector<std::string> records;
  fs::path level = top;
  std::string relative;
  for (int i = 0; i < depth; ++i) {
    std::string side = "e" + std::to_string(i);
    fs::create_directories(level / (i % 2 == 0 ? "d" : side));
    fs::create_directories(level / side);
    fs::create_directories(level / "d");
    std::ofstream(level / side / "e.txt").flush();
    timespec times[2] = {{k1992, 0}, {k1992, 0}};
    utimensat(AT_FDCWD, (level / side / "e.txt").c_str(), times, 0);
    records.push_back(",\"" + relative);
    records.back() += side + "/\",\"E\",\"txt\",06/18/92,0";
    level /= "d";
    relative += "d/";
  }
  return records;
}
#endif

TEST_F(TreelistProgram, RunningShortOfDescriptorsCostsNoRecords) {
#ifdef _WIN32
  GTEST_SKIP() << "descriptor limits are POSIX resource limits";
#else
  std::vector<std::string> expected = make_forked_chain(root_, 40);
  // The lowest limits leave no descriptor for the walk at all, or none for
  // one level below the root: those runs end with the one error that says
  // so, wherever they run short; from a few more on, every run is complete.
  bool completed = false;
  // The sanitizers' own checks need spare descriptors of their own and report
  // false faults when the program has none left: those limits are left to
  // the plain build.
  for (rlim_t limit = kAddressSanitizer ? 7 : 4; limit <= 12; ++limit) {
    Child child{{"1", (base_ / "out.csv").string(), root_.string()}, root_};
    child.descriptor_limit = limit;
    Result result = run(child);
    std::string what = "descriptor limit " + std::to_string(limit);
    if (result.code == 0) {
      completed = true;
      expect_bytes(result.err, "", what + ": stderr");
      expect_bytes(sorted_text(records_of(read_file(base_ / "out.csv"))), sorted_text(expected), what + ": records");
    } else {
      EXPECT_FALSE(completed) << what << ": a run with fewer descriptors completed";
      EXPECT_EQ(result.code, 1) << what;
      expect_bytes(result.err, "*ERROR* Directory tree too deep\r\n", what + ": stderr");
      EXPECT_FALSE(fs::exists(base_ / "out.csv")) << what;
    }
    EXPECT_TRUE(limit > 4 || result.code == 1) << "four descriptors leave none for the walk";
    fs::remove(base_ / "out.csv");
  }
  EXPECT_TRUE(completed) << "forty levels need no descriptor each";
#endif
}

TEST_F(TreelistProgram, AChainAsDeepAsPathsAllowIsListedWithFewDescriptorsAndLittleMemory) {
#ifdef _WIN32
  GTEST_SKIP() << "descriptor and memory limits are POSIX resource limits";
#else
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the 64 MiB this run allows";
  }
  // Building and removing the chain takes one descriptor per level here.
  rlimit descriptors{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &descriptors), 0);
  if (descriptors.rlim_max != RLIM_INFINITY && descriptors.rlim_max < 2200) {
    GTEST_SKIP() << "this process may open only " << descriptors.rlim_max << " files, too few to remove the chain";
  }
  descriptors.rlim_cur = descriptors.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &descriptors), 0);

  // One-letter names, as deep as the path of the file at the bottom may go.
  const int depth = static_cast<int>((4095 - root_.string().size() - std::string("/bottom.txt").size()) / 2);
  ASSERT_GE(depth, 2000);
  make_chain(root_, depth, "d");
  std::string deepest;
  for (int i = 0; i < depth; ++i) {
    deepest += "d/";
  }
  Child child{{"1", (base_ / "out.csv").string(), root_.string()}, root_};
  child.descriptor_limit = 1024;
  child.memory_limit = rlim_t{64} << 20;
  Result result = run(child);
  EXPECT_EQ(result.code, 0);
  expect_bytes(result.err, "", "stderr");
  expect_bytes(read_file(base_ / "out.csv"), ",\"" + deepest + "\",\"Bottom\",\"txt\",06/18/92,0\r\n",
               std::to_string(depth) + " levels, no part of the path cut");
#endif
}

TEST_F(TreelistProgram, AnOutputFileThatAnotherRunHoldsIsLeftAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "the lock taken here is flock; the attribute tests hold one with LockFileEx";
#else
  struct Case {
    const char* what;
    std::string outfile;
    int code;
    std::string err;
  };
  const std::string held = (root_ / "held.csv").string();
  std::ofstream(held) << "another run's listing";
  make_file("file.txt", 1);
  const Case cases[] = {
      {"a regular file: refused, neither emptied nor deleted", held, 1,
       "*ERROR* Output file in use <" + held + ">\r\n"},
      {"a device is never locked: any number of runs may share it", "/dev/null", 0, ""},
  };
  for (const Case& c : cases) {
    int fd = open(c.outfile.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << c.outfile;
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << c.outfile;
    Result result = run_in_root({"0", c.outfile});
    close(fd);
    EXPECT_EQ(result.code, c.code) << c.what;
    expect_bytes(result.err, c.err, c.what);
  }
  expect_bytes(read_file(held), "another run's listing", "the held file");
#endif
}

TEST_F(TreelistProgram, AnOutputNameThatIsALinkGoesAfterAnErrorAndWhatItLeadsToStays) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links and devices are POSIX's here";
#else
  struct Case {
    const char* what;
    std::string target; // of the link out.csv
    bool link_remains;
  };
  fs::create_directory(root_ / "other");
  const Case cases[] = {
      {"a link to a regular file: the link goes, the file stays emptied", (root_ / "other" / "real.csv").string(),
       false},
      {"a link to a device: neither is removed", "/dev/null", true},
  };
  for (const Case& c : cases) {
    if (c.target != "/dev/null") {
      std::ofstream(c.target) << "what was here before";
    }
    fs::create_symlink(c.target, root_ / "out.csv");
    Result result = run_in_root({"1", "out.csv", "nowhere"});
    EXPECT_EQ(result.code, 1) << c.what;
    expect_bytes(result.err, "*ERROR* Search path unknown\r\n", c.what);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(root_ / "out.csv")), c.link_remains) << c.what;
    ASSERT_TRUE(fs::exists(c.target)) << c.what;
    if (c.target != "/dev/null") {
      EXPECT_EQ(fs::file_size(c.target), 0U) << c.what;
    }
    fs::remove(root_ / "out.csv");
  }
#endif
}

TEST_F(TreelistProgram, AStartDirectoryThatIsGoneIsAnError) {
#ifdef _WIN32
  GTEST_SKIP() << "the directory a process runs in cannot be removed there";
#else
  fs::create_directory(root_ / "gone");
  Child child{{"1", (base_ / "out.csv").string(), root_.string()}, root_ / "gone"};
  child.remove_start_directory = true;
  Result result = run(child);
  EXPECT_EQ(result.code, 1);
  expect_bytes(result.err, "*ERROR* Current directory unknown\r\n", "stderr");
  EXPECT_FALSE(fs::exists(base_ / "out.csv")) << "nothing is created";
#endif
}

TEST_F(TreelistProgram, UnreadableDirectories) {
#ifdef _WIN32
  GTEST_SKIP() << "permissions bind through dropped privileges, which are POSIX's";
#else
  // Permissions bind only a user without privileges; the child runs as one.
  fs::permissions(base_, fs::perms::all);
  fs::permissions(root_, fs::perms::all);
  make_file("seen.txt", 1);
  make_file("locked/hidden.txt", 1);
  fs::permissions(root_ / "locked", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);

  Child child{{"1", "out.csv"}, root_};
  child.unprivileged = geteuid() == 0;
  if (child.unprivileged && !can_drop_privileges()) {
    GTEST_SKIP() << "running with privileges that cannot be given up here";
  }
  if (child.unprivileged) {
    // The build directory may lie where nobody else may enter (a home
    // directory of mode 0700): the unprivileged child runs a copy in the
    // test's own directory, which everyone may enter.
    child.binary = (base_ / "treelist").string();
    fs::copy_file(binary_, child.binary);
    fs::permissions(child.binary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    if (!can_run_unprivileged(child.binary)) {
      GTEST_SKIP() << "an unprivileged user may not run the program from " << child.binary;
    }
  }
  Result walked = run(child);
  EXPECT_EQ(walked.code, 0);
  expect_bytes(read_file(root_ / "out.csv"), ",\"\",\"Seen\",\"txt\",06/18/92,1\r\n",
               "a subdirectory that cannot be read holds nothing to list");

  child.arguments = {"1", "out.csv", "locked"};
  Result refused = run(child);
  EXPECT_EQ(refused.code, 1);
  expect_bytes(refused.err, "*ERROR* Search path unreadable\r\n", "a search root that cannot be read");
  EXPECT_FALSE(fs::exists(root_ / "out.csv"));
#endif
}

} // namespace
