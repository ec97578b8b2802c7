/*
 * Tests the readers and writers of the KEY=value settings format against real files in a temporary
 * folder. The first half fixes what a line means and how a store rewrites the file; the rest
 * covers special files, failed writes, several processes at once and damaged content. Two rules
 * run through the store tests: lines of other keys are kept, and a store that cannot succeed
 * leaves what was there. WriteSetting is checked by the file and the debug lines, StoreSetting
 * also by the reason it returns.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "support/headless_fixture.h"

namespace {

class SettingsTest : public HeadlessFixture {
 protected:
  // Uses the same path at each call, so a later call replaces the file of an earlier one; table
  // tests rely on this to start each case afresh.
  std::string Ini(const std::string& content) {
    const std::string path = dir_.File("Settings.ini");
    WriteWholeFile(path, content);
    return path;
  }
  TempDir dir_;
};

// Both readers are run on the same content and key: asInt is expected from ReadSettingInt,
// asString from ReadSettingString.
struct ReadCase {
  const char* name;
  std::string content;
  const char* key;
  int asInt;
  const char* asString;
};

TEST_F(SettingsTest, ReadsValuesAsTheFileFormatDefines) {
  // Some cases traced: dropping each CR turns the second half of SOU\rNDS=1\r2 into the value 12;
  // removing every SOUNDS= from SOUNDS=SOUNDS=1 leaves 1; $400 is 4 * 256 = 1024 and %101 is 4 + 1
  // = 5. The NUL case passes its length, 13, because a plain C string would end at the NUL and
  // lose the line after it.
  const std::vector<ReadCase> cases = {
      {"plain", "GRAPHICSWIDTH=1024\r\n", "GRAPHICSWIDTH", 1024, "1024"},
      {"no final line end", "A=1\r\nSOUNDS=1", "SOUNDS", 1, "1"},
      {"LF only", "A=1\nSOUNDS=7\nB=2\n", "SOUNDS", 7, "7"},
      {"CR anywhere is dropped", "SOU\rNDS=1\r2\r\n", "SOUNDS", 12, "12"},
      {"NUL ends a line", std::string("X=1\0SOUNDS=3\n", 13), "SOUNDS", 3, "3"},
      {"first of duplicates", "SOUNDS=1\r\nSOUNDS=0\r\n", "SOUNDS", 1, "1"},
      {"every key= removed", "SOUNDS=SOUNDS=1\r\n", "SOUNDS", 1, "1"},
      {"unit after number", "GRAPHICSWIDTH=1024px\r\n", "GRAPHICSWIDTH", 1024, "1024px"},
      {"not a number", "GRAPHICSWIDTH=abc\r\n", "GRAPHICSWIDTH", 0, "abc"},
      {"hexadecimal", "GRAPHICSWIDTH=$400\r\n", "GRAPHICSWIDTH", 1024, "$400"},
      {"binary", "X=%101\r\n", "X", 5, "%101"},
      {"sign and blanks", "X=  -42\r\n", "X", -42, "  -42"},
      {"space before = is another key", "SOUNDS =1\r\n", "SOUNDS", 0, ""},
      {"space before key is another line", " SOUNDS=1\r\n", "SOUNDS", 0, ""},
      {"case-sensitive key", "sounds=1\r\n", "SOUNDS", 0, ""},
      {"shorter key never matches longer", "Level10=55\r\n", "Level1", 0, ""},
      {"longer key found past shorter", "Level1=5\r\nLevel10=55\r\n", "Level10", 55, "55"},
      {"empty value", "StartText=\r\n", "StartText", 0, ""},
      {"line shorter than pattern", "SOUND\r\n", "SOUNDS", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Ini(c.content);
    EXPECT_EQ(ReadSettingInt(path, c.key), c.asInt);
    EXPECT_EQ(ReadSettingString(path, c.key), c.asString);
  }
}

TEST_F(SettingsTest, MissingFileReadsAsZeroWithTwoDebugLines) {
  const std::string path = dir_.File("absent.ini");
  EXPECT_EQ(ReadSettingInt(path, "SOUNDS"), 0);
  // The int read logs two lines, the file that failed to open and then the key that was wanted, so
  // the count is checked before the string read adds its own.
  ASSERT_EQ(backend().DebugLines().size(), 2u);
  EXPECT_EQ(backend().DebugLines()[0], "Failed to open requested ini-file from: " + path);
  EXPECT_EQ(backend().DebugLines()[1],
            "Returning NULL value from 'ReadSettingInt'-function, while searching for: SOUNDS");
  EXPECT_EQ(ReadSettingString(path, "MUSIC"), "");
  EXPECT_EQ(backend().DebugLines().back(),
            "Returning zero value from 'ReadSettingInt'-function, while searching for: MUSIC");
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The fields before and after hold the whole file, so a case also proves that the lines it does
// not name were kept.
struct WriteCase {
  const char* name;
  const char* before;
  const char* key;
  const char* value;
  const char* after;
};

TEST_F(SettingsTest, WritesEveryLineWithCrLf) {
  // A store rewrites the whole file, not just its own line: changing B in an LF file gives the
  // line of A a CR LF as well. The "=" counts as part of the match, which is why Level1 leaves
  // Level10 alone, and a key that is not found is added at the end.
  const std::vector<WriteCase> cases = {
      {"adds a missing key", "FULLSCREEN=0\r\n", "SOUNDS", "1", "FULLSCREEN=0\r\nSOUNDS=1\r\n"},
      {"replaces in place", "A=1\r\nSOUNDS=0\r\nB=2\r\n", "SOUNDS", "1", "A=1\r\nSOUNDS=1\r\nB=2\r\n"},
      {"replaces every duplicate", "SOUNDS=1\r\nX\r\nSOUNDS=0\r\n", "SOUNDS", "0",
       "SOUNDS=0\r\nX\r\nSOUNDS=0\r\n"},
      {"ends the last line", "A=1\r\nB=2", "A", "3", "A=3\r\nB=2\r\n"},
      {"LF file becomes CR LF", "A=1\nB=2\n", "B", "5", "A=1\r\nB=5\r\n"},
      {"other lines kept in order", "# comment\r\n\r\nSOUNDS=0\r\ntext line\r\n", "SOUNDS", "1",
       "# comment\r\n\r\nSOUNDS=1\r\ntext line\r\n"},
      {"prefix key untouched", "Level10=55\r\n", "Level1", "7", "Level10=55\r\nLevel1=7\r\n"},
      {"longer key untouched", "Level1=5\r\nLevel10=55\r\n", "Level1", "4", "Level1=4\r\nLevel10=55\r\n"},
      {"empty file", "", "SOUNDS", "1", "SOUNDS=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Ini(c.before);
    EXPECT_EQ(WriteSetting(path, c.key, c.value), 0);
    EXPECT_EQ(ReadFileText(path), c.after);
  }
}

TEST_F(SettingsTest, WriteCreatesAMissingFileWithTheOneLine) {
  const std::string path = dir_.File("Settings.ini");
  WriteSetting(path, "SOUNDS", "1");
  EXPECT_EQ(ReadFileText(path), "SOUNDS=1\r\n");
  // The failed open is logged even though the store goes on and creates the file.
  ASSERT_EQ(backend().DebugLines().size(), 1u);
  EXPECT_EQ(backend().DebugLines()[0], "Failed to open file from: " + path);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(SettingsTest, WriteReportsAnAddedKey) {
  const std::string path = Ini("A=1\r\n");
  WriteSetting(path, "SOUNDS", "1");
  // The file exists here, so the report of the added key is the only line.
  ASSERT_EQ(backend().DebugLines().size(), 1u);
  EXPECT_EQ(backend().DebugLines()[0], "Requested data wasnt founded, so its added: SOUNDS");
}

// Settings.ini, INFO.txt or a hiscore file replaced by a folder, a FIFO or a
// device link reads as missing at once and is never written over: what is
// there could not be kept.
TEST_F(SettingsTest, SpecialFilesReadAsMissingAndAreNeverReplaced) {
  // Nothing writes to this FIFO, so a reader that opened it in the ordinary blocking way would
  // wait forever and hang the test.
  const std::string fifo = dir_.File("fifo.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string folder = dir_.File("folder.ini");
  std::filesystem::create_directory(folder);
  // Reading /dev/zero never reaches an end, so the link has to be refused by the type of what it
  // points to, before any content is read.
  const std::string zero = dir_.File("zero.ini");
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const auto& path : {fifo, folder, zero}) {
    EXPECT_EQ(ReadSettingInt(path, "SOUNDS"), 0) << path;
    EXPECT_EQ(ReadSettingString(path, "AUTHOR"), "") << path;
    EXPECT_EQ(CountRows(path), 0) << path;
    // StoreSetting is used here because its result carries the reason and the message.
    const auto stored = StoreSetting(path, "SOUNDS", "1", KeyMatch::Prefix);
    EXPECT_FALSE(stored) << path;
    EXPECT_EQ(stored.reason(), FailReason::NotAFile);
    EXPECT_EQ(stored.message(), path + " cannot be read: not a regular file");
  }
  // A replacement would show as a changed type. is_symlink looks at the link itself, so a regular
  // file put in its place would be noticed.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_symlink(zero));
}

// The exact match of the best scores, beside the prefix match of the rest.
TEST_F(SettingsTest, ExactMatchSkipsLinesOfLongerKeysWithAnEqualsSign) {
  // The line a=b=12 can be read in two ways: as key a with the value b=12, which the prefix match
  // takes, or as key a=b with the value 12. The exact match accepts only the second, so for key a
  // it goes on to the line a=3.
  const std::string path = Ini("a=b=12\r\nSOUNDS=SOUNDS=1\r\na=3\r\n");
  EXPECT_EQ(ReadSettingString(path, "a"), "b=12");
  EXPECT_EQ(ReadSettingString(path, "a", KeyMatch::Exact), "3");
  EXPECT_EQ(ReadSettingInt(path, "a=b", KeyMatch::Exact), 12);
  EXPECT_EQ(ReadSettingInt(path, "SOUNDS", KeyMatch::Exact), 1) << "every key= is removed first";
  // Only the last line may change: a prefix match for a would also fit the line a=b=12.
  ASSERT_TRUE(StoreSetting(path, "a", "4", KeyMatch::Exact));
  EXPECT_EQ(ReadFileText(path), "a=b=12\r\nSOUNDS=SOUNDS=1\r\na=4\r\n");
}

TEST_F(SettingsTest, FailedWriteKeepsTheOldFile) {
  const std::string original = "GRAPHICSWIDTH=1024\r\nSOUNDS=1\r\n";
  const std::string path = Ini(original);
  // Cap the size of files this process may write, as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit capped = old;
  // The new content, with a value of 200 digits, is far beyond 16 bytes. As SIGXFSZ is ignored,
  // the write fails with an error instead of ending the process. Only the soft limit is lowered,
  // so the old one can be set again without privileges.
  capped.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
  const auto stored = StoreSetting(path, "SOUNDS", std::string(200, '0'), KeyMatch::Prefix);
  WriteSetting(path, "SOUNDS", std::string(200, '0'));
  // The limit holds for the whole process, so it is lifted before the checks and before later
  // tests write files.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);

  EXPECT_FALSE(stored);
  EXPECT_EQ(stored.reason(), FailReason::Unwritable);
  EXPECT_EQ(stored.message(), "File too large");
  ASSERT_FALSE(backend().DebugLines().empty());
  EXPECT_EQ(backend().DebugLines().back(), "Failed to write file: " + path + " (File too large)");
  // The old content must be complete, and the folder must hold one entry: neither a cut-off file
  // nor a temporary one may remain.
  EXPECT_EQ(ReadFileText(path), original);
  EXPECT_EQ(ReadSettingInt(path, "SOUNDS"), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(SettingsTest, WriteIntoAMissingFolderLosesNothingAndDoesNotThrow) {
  const std::string path = dir_.File("no/such/folder/Settings.ini");
  // The result is 0 here as well, although no file was written, so 0 does not tell a caller that
  // the value was stored.
  EXPECT_EQ(WriteSetting(path, "SOUNDS", "1"), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SettingsTest, WriteKeepsTheFilesPermissions) {
  const std::string path = Ini("A=1\r\n");
  // Mode 0604 is not what a new file gets under the usual umask of 022 (0644), so finding it
  // afterwards shows that the mode was carried over.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::others_read);
  WriteSetting(path, "A", "2");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::others_read);
}

TEST_F(SettingsTest, CountRowsCountsLinesLikeTheReaders) {
  EXPECT_EQ(CountRows(dir_.File("absent")), 0);
  // Checked before the other calls, because counting the rows of a file that exists logs a line,
  // as the end of this test shows.
  EXPECT_TRUE(backend().DebugLines().empty());
  EXPECT_EQ(CountRows(Ini("")), 0);
  EXPECT_EQ(CountRows(Ini("A=1\r\nB=2\r\n")), 2);
  // A last line without a line end counts as a row, and so does the blank line in the next case.
  EXPECT_EQ(CountRows(Ini("A=1\nB=2")), 2);
  EXPECT_EQ(CountRows(Ini("A\n\nB\n")), 3);
  EXPECT_EQ(backend().DebugLines().back(), "Counting Rows");
}

TEST(SettingTextToIntTest, ConvertsLikeTheGame) {
  // The sign comes before the base mark, so -$10 is -16. A digit outside the base ends the number,
  // which leaves %2 at 0, and so does a blank after the sign. 4294967297 is 2^32 + 1 and wraps to
  // 1.
  const std::vector<std::pair<std::string, int>> cases = {
      {"0", 0},     {"12", 12},    {"+7", 7},         {"-3", -3},    {" \t9", 9}, {"$ff", 255},
      {"$FF", 255}, {"%1010", 10}, {"-$10", -16},     {"12abc", 12}, {"", 0},     {"abc", 0},
      {"$", 0},     {"%2", 0},     {"4294967297", 1}, {"- 5", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(SettingTextToInt(text), value) << text;
}

}  // namespace

namespace {

// Several processes (two games, or a game and the tool) storing into one file
// at the same moment: each read, change and replacement is one step, so no
// process's update is lost and the file is never torn.
TEST_F(SettingsTest, ConcurrentStoresFromSeveralProcessesLoseNoUpdate) {
  const std::string path = Ini("# kept comment\r\n");
  constexpr int kProcesses = 4;
  constexpr int kKeysEach = 60;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Real processes rather than threads, so whatever keeps the stores apart has to work across
    // process borders.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool all = true;
      for (int k = 0; k < kKeysEach; ++k) {
        const std::string key = "L" + std::to_string(p) + "_" + std::to_string(k);
        // The store stands before "&& all", so it runs even after an earlier one has failed. The
        // value names its writer: process 2 stores 2005 under L2_5, and as k stays below 1000 no
        // two processes share a value.
        all = StoreSetting(path, key, std::to_string(p * 1000 + k), KeyMatch::Exact) && all;
        // A key every process changes: the last value stored is one of theirs.
        all = StoreSetting(path, "FULLSCREEN", std::to_string(p), KeyMatch::Prefix) && all;
      }
      // _exit ends the child at once, without the destructors and the test teardown, which belong
      // to the parent.
      _exit(all ? 0 : 1);
    }
    children.push_back(child);
  }
  // All children are waited for before the file is read, so the checks see its final content.
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every store reported success";
  }
  const std::string content = ReadFileText(path);
  // rfind with position 0 can match only at the start, so the comment must still be the first
  // line.
  EXPECT_EQ(content.rfind("# kept comment\r\n", 0), 0u) << content.substr(0, 80);
  for (int p = 0; p < kProcesses; ++p) {
    for (int k = 0; k < kKeysEach; ++k) {
      const std::string key = "L" + std::to_string(p) + "_" + std::to_string(k);
      EXPECT_EQ(ReadSettingString(path, key, KeyMatch::Exact), std::to_string(p * 1000 + k)) << key;
    }
  }
  // A missing key also reads as 0, which is a valid value from process 0, so the text is searched
  // for the key as well.
  const int fullScreen = ReadSettingInt(path, "FULLSCREEN");
  EXPECT_TRUE(fullScreen >= 0 && fullScreen < kProcesses && content.find("FULLSCREEN=") != std::string::npos);
  EXPECT_EQ(content.find("FULLSCREEN="), content.rfind("FULLSCREEN=")) << "one line for the shared key";
}

}  // namespace

namespace {

// Settings and best-score files a player (or a broken disk) left strange:
// each reads safely, and storing a value keeps every line the player had.
TEST_F(SettingsTest, StrangeFilesReadSafelyAndKeepTheirLinesOnWrite) {
  // Ten megabytes lie below the size limit tested at the end, so this line must be read and
  // written back in full.
  const std::string tenMegabytes(10u << 20, 'z');
  // The key being read is never the one stored, so its value must be the same before and after the
  // store. In the NUL case the length 24 keeps the bytes after the NUL, and the store writes junk
  // back as a line of its own.
  const struct {
    const char* name;
    std::string content;
    const char* key;
    const char* read;               // the value the readers give
    std::vector<std::string> kept;  // lines that a store of another key keeps
  } cases[] = {
      {"binary garbage",
       std::string("\xff\xfe\x01\x02SOUNDS=1\r\n\x80\x81garbage\x7f\r\nMUSIC=1\r\n"),
       "MUSIC",
       "1",
       {"MUSIC=1", std::string("\x80\x81garbage\x7f")}},
      {"NUL bytes end lines",
       std::string("SOUNDS=1\0junk\r\nMUSIC=0\r\n", 24),
       "SOUNDS",
       "1",
       {"SOUNDS=1", "junk", "MUSIC=0"}},
      {"a line of 10 MB",
       "SOUNDS=1\r\n" + tenMegabytes + "\r\nMUSIC=1\r\n",
       "MUSIC",
       "1",
       {"SOUNDS=1", tenMegabytes, "MUSIC=1"}},
      {"duplicate keys: the first wins",
       "MUSIC=1\r\nMUSIC=0\r\nSOUNDS=1\r\n",
       "MUSIC",
       "1",
       {"MUSIC=1", "MUSIC=0", "SOUNDS=1"}},
      {"numbers out of range",
       "GRAPHICSWIDTH=99999999999999999999\r\nSOUNDS=-4294967297\r\n",
       "GRAPHICSWIDTH",
       "99999999999999999999",
       {"GRAPHICSWIDTH=99999999999999999999", "SOUNDS=-4294967297"}},
  };
  for (const auto& c : cases) {
    const std::string path = Ini(c.content);
    EXPECT_EQ(ReadSettingString(path, c.key), c.read) << c.name;
    ReadSettingInt(path, c.key);  // any number at all, without overflow (the sanitised run checks)
    const auto stored = StoreSetting(path, "FULLSCREEN", "1", KeyMatch::Prefix);
    ASSERT_TRUE(stored) << c.name << ": " << stored.message();
    const std::string after = ReadFileText(path);
    // Each kept line is searched for together with its CR LF, so a line cut short at its end
    // counts as lost.
    for (const auto& line : c.kept)
      EXPECT_NE(after.find(line + "\r\n"), std::string::npos) << c.name << ": lost " << line.substr(0, 30);
    EXPECT_NE(after.find("FULLSCREEN=1\r\n"), std::string::npos) << c.name;
    EXPECT_EQ(ReadSettingString(path, c.key), c.read) << c.name << ", after the store";
  }
  // A file too large to be settings is never replaced: its lines could not be kept.
  const std::string huge = Ini("SOUNDS=1\r\n" + std::string(17u << 20, 'y'));
  // The limit is 16 << 20 = 16777216 bytes, and this file has 17 << 20 plus the 10 bytes of its
  // first line. The size is compared again below to show that the refused store changed nothing.
  const auto stored = StoreSetting(huge, "FULLSCREEN", "1", KeyMatch::Prefix);
  EXPECT_FALSE(stored);
  EXPECT_EQ(stored.reason(), FailReason::TooLarge);
  EXPECT_EQ(stored.message(), huge + " cannot be read: larger than 16777216 bytes");
  EXPECT_EQ(std::filesystem::file_size(huge), 10u + (17u << 20));
}

}  // namespace
