#include "files/file_io.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "files/data_paths.h"
#include "support/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".saving-") != std::string::npos) names.push_back(name);
    }
    return names;
  }
  TempDir dir_;
};

// Whatever a player puts where a file is expected, the read returns at once
// with a reason; a FIFO with no writer would block an ordinary open for ever.
TEST_F(FileIoTest, OnlyRegularFilesAreRead) {
  const std::string folder = dir_.File("folder");
  fs::create_directory(folder);
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string zeroLink = dir_.File("zero");
  fs::create_symlink("/dev/zero", zeroLink);
  const std::string fileLink = dir_.File("link");
  WriteWholeFile(dir_.File("plain"), "x=1\n");
  fs::create_symlink(dir_.File("plain"), fileLink);

  const struct {
    std::string path;
    std::string why;
    FailReason reason;
  } refused[] = {
      {dir_.File("missing"), "No such file or directory", FailReason::Missing},
      {folder, "not a regular file", FailReason::NotAFile},
      {fifo, "not a regular file", FailReason::NotAFile},
      {zeroLink, "not a regular file", FailReason::NotAFile},
      {"", "no file name", FailReason::Missing},
  };
  for (const auto& c : refused) {
    const auto read = ReadWholeFile(c.path, 1024);
    EXPECT_FALSE(read) << c.path;
    EXPECT_EQ(read.message(), c.why) << c.path;
    EXPECT_EQ(read.reason(), c.reason) << c.path;
  }
  EXPECT_EQ(ReadWholeFile(fileLink), "x=1\n") << "a link to a regular file is read";
}

TEST_F(FileIoTest, LimitRefusesLongerFilesAndAllowsExactlyTheLimit) {
  WriteWholeFile(dir_.File("ten"), "0123456789");
  EXPECT_EQ(ReadWholeFile(dir_.File("ten"), 10), "0123456789");
  const auto read = ReadWholeFile(dir_.File("ten"), 9);
  EXPECT_FALSE(read);
  EXPECT_EQ(read.reason(), FailReason::TooLarge);
  EXPECT_EQ(read.message(), "larger than 9 bytes");
  WriteWholeFile(dir_.File("empty"), "");
  EXPECT_EQ(ReadWholeFile(dir_.File("empty"), 0), "");
}

TEST_F(FileIoTest, FailedWriteSaysWhy) {
  WriteWholeFile(dir_.File("plain"), "keep");
  // Under a plain file no folder can be: refused even for root.
  const auto under = WriteFileAtomically(dir_.File("plain") + "/inner", "x");
  EXPECT_FALSE(under);
  EXPECT_EQ(under.reason(), FailReason::Unwritable);
  EXPECT_EQ(under.message(), "Not a directory");
  const auto folder = WriteFileAtomically(dir_.path().string(), "x");
  EXPECT_FALSE(folder);
  EXPECT_EQ(folder.reason(), FailReason::NotAFile);
  EXPECT_EQ(folder.message(), "it is a folder");
  EXPECT_EQ(ReadFileText(dir_.File("plain")), "keep");
}

// A save never writes through a link that leads out of the player's folders
// (a link a downloaded pack holds, named like the file the editor offers):
// it is refused with a reason and the file elsewhere is untouched. Links
// that stay inside the player's folders, and paths the player names outside
// them (the tool's output), are written through as before.
TEST_F(FileIoTest, LinksLeadingOutOfThePlayersFoldersAreNeverWrittenThrough) {
  const fs::path data = dir_.path() / "data";
  const fs::path config = dir_.path() / "config";
  const fs::path outside = dir_.path() / "elsewhere";
  for (const auto& folder : {data / "Levels" / "User Levels", config, outside})
    fs::create_directories(folder);
  OverrideDataPaths(
      DataPaths{true, (dir_.path() / "shipped/").string(), config.string() + "/", data.string() + "/", ""});
  WriteWholeFile((outside / "precious").string(), "keep me");
  WriteWholeFile((data / "real.ini").string(), "old");
  fs::create_directories(dir_.path() / "downloaded");
  fs::create_symlink(outside, dir_.path() / "downloaded" / "User Levels");

  enum class Then { Refused, WrittenThrough };
  const struct {
    const char* name;
    fs::path path;  // what the save is asked to write
    fs::path link;  // made a link first, when not empty
    fs::path to;    // where that link leads
    Then then;
    fs::path lands;  // where the bytes land when written
  } cases[] = {
      {"a level named as the editor offers, linked to a file outside",
       data / "Levels/User Levels/UNTITLED",
       data / "Levels/User Levels/UNTITLED",
       outside / "precious",
       Then::Refused,
       {}},
      {"a dangling link leading outside",
       data / "Levels/User Levels/dangling",
       data / "Levels/User Levels/dangling",
       outside / "new-file",
       Then::Refused,
       {}},
      {"a link to a link leading outside",
       config / "Settings.ini",
       config / "Settings.ini",
       data / "Levels/User Levels/UNTITLED",
       Then::Refused,
       {}},
      {"a pack folder that is a link to a folder outside",
       data / "Levels/Evil Pack/UNTITLED",
       data / "Levels/Evil Pack",
       outside,
       Then::Refused,
       {}},
      {"a relative link climbing out",
       data / "Hiscores.dat",
       data / "Hiscores.dat",
       "../elsewhere/precious",
       Then::Refused,
       {}},
      {"a link between the player's folders", config / "Options.ini", config / "Options.ini",
       data / "real.ini", Then::WrittenThrough, data / "real.ini"},
      {"a path named outside the player's folders",
       dir_.path() / "downloaded/User Levels/out.lvl",
       {},
       {},
       Then::WrittenThrough,
       outside / "out.lvl"},
  };
  for (const auto& c : cases) {
    if (!c.link.empty()) fs::create_symlink(c.to, c.link);
    const auto written = WriteFileAtomically(c.path.string(), "new bytes");
    if (c.then == Then::Refused) {
      EXPECT_FALSE(written) << c.name;
      EXPECT_EQ(written.reason(), FailReason::LeavesFolder) << c.name;
      EXPECT_EQ(written.message(), "it is a link leading outside the game's folders") << c.name;
      EXPECT_TRUE(fs::is_symlink(c.link)) << c.name << ": the link stays as it was";
    } else {
      EXPECT_TRUE(written) << c.name << ": " << written.message();
      EXPECT_EQ(ReadFileText(c.lands.string()), "new bytes") << c.name;
    }
    EXPECT_EQ(ReadFileText((outside / "precious").string()), "keep me") << c.name;
  }
  EXPECT_FALSE(fs::exists(outside / "new-file")) << "a dangling link made no file where it points";
  EXPECT_FALSE(fs::exists(outside / "UNTITLED"));
  OverrideDataPaths(std::nullopt);
}

TEST_F(FileIoTest, StaleTemporariesAreRemovedAndLiveOnesKept) {
  const std::string target = dir_.File("Pack.dat");
  WriteWholeFile(target, "old");
  // Left by saves that died: of this file, of another file in the folder.
  WriteWholeFile(dir_.File(".Pack.dat.saving-a1B2c3"), "half");
  WriteWholeFile(dir_.File(".Other.dat.saving-zzzzzz"), "half");
  // A save in progress holds a lock on its temporary.
  const std::string live = dir_.File(".Other.dat.saving-LIVE00");
  WriteWholeFile(live, "writing");
  const int liveFd = open(live.c_str(), O_RDONLY);
  ASSERT_GE(liveFd, 0);
  ASSERT_EQ(flock(liveFd, LOCK_EX), 0);
  // Not of our pattern: never touched.
  WriteWholeFile(dir_.File(".Pack.dat.saving-toolong1"), "other");
  WriteWholeFile(dir_.File("Pack.dat.saving-abcdef"), "other");

  ASSERT_TRUE(WriteFileAtomically(target, "new"));
  close(liveFd);
  EXPECT_EQ(ReadFileText(target), "new");
  std::vector<std::string> left = Temporaries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".Other.dat.saving-LIVE00", ".Pack.dat.saving-toolong1",
                                            "Pack.dat.saving-abcdef"}));
}

// Saves killed at random moments leave at most their own temporaries, each
// of which the next save removes; the file is always one whole version.
TEST_F(FileIoTest, KilledSavesLeaveNothingBehindAfterTheNextSave) {
  const std::string target = dir_.File("Settings.ini");
  const std::string small(100, 'a');
  const std::string large(200000, 'b');
  WriteWholeFile(target, small);
  int interrupted = 0;  // rounds whose kill left a temporary behind
  for (int round = 0; round < 40; ++round) {
    // The child says when its first save is done, so that the kill falls
    // among its saves however slowly it starts (a loaded machine, a sanitizer).
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      for (int i = 0;; ++i) {
        (void)WriteFileAtomically(target, i % 2 == 0 ? large : small);
        if (i == 0) {
          const char byte = 1;
          if (write(ready[1], &byte, 1) != 1) _exit(1);
          close(ready[1]);
        }
      }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "round " << round << ": the child never saved";
    close(ready[0]);
    usleep(static_cast<useconds_t>(500 + (round * 997) % 5000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string content = ReadFileText(target);
    ASSERT_TRUE(content == small || content == large) << "round " << round << ": " << content.size();
    ASSERT_LE(Temporaries().size(), 1u) << "each save clears what the last killed one left";
    interrupted += Temporaries().empty() ? 0 : 1;
  }
  EXPECT_GT(interrupted, 0) << "no kill landed inside a save";
  ASSERT_TRUE(WriteFileAtomically(target, "done"));
  EXPECT_EQ(ReadFileText(target), "done");
  EXPECT_TRUE(Temporaries().empty()) << Temporaries().size() << " left, e.g. " << Temporaries().front();
}

}  // namespace
