// A level pack a player downloads and drops into the Levels folder: every
// byte and every name in it is hostile. One table of such packs, each shown
// through the real list screens: which entries are listed as levels, how
// their names are drawn, the author the pack panel shows, and what choosing
// an entry does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"
#include "support/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLevel = "#PK#\n";

struct PackCase {
  const char* name;
  // Fills the pack folder; outside is a folder beside Media/ for link targets.
  std::function<void(const fs::path& pack, const fs::path& outside)> make;
  std::vector<std::string> levels;  // the entries listed, in order
  std::vector<std::string> labels;  // their row labels as drawn ("" for any that fits with "...")
  std::string author;               // the pack panel's value ("" for one cut with "...")
  int choose;                       // the listed entry to choose, -1 none
  std::string notice;               // what choosing it tells ("" when the level starts)
};

void Write(const fs::path& file, const std::string& bytes) { WriteWholeFile(file.string(), bytes); }

// A small level with its key, as a level file holds it.
std::string LevelBytes() {
  LevelTextError error;
  return LevelFileBytes(*ParseLevelText(kLevel, &error));
}

class UntrustedPackTest : public ScreenFixture, public ::testing::WithParamInterface<PackCase> {
 protected:
  std::vector<std::string> RowLabels() {
    std::vector<std::string> rows;
    for (const auto& call : Texts()) {
      if (call.text == "Exit") continue;
      const float centre = call.x + static_cast<float>(TextWidth(call.text) / 2);
      if (centre == 200.0f && call.y < 500.0f) rows.push_back(call.text);
    }
    return rows;
  }
  std::string PanelValue() {
    for (const auto& call : Texts())
      if (call.y == 185.0f && call.x >= 545.0f) return call.text;
    return "<none>";
  }
};

// A text cut to fit: it ends in "..." and is no wider than the room given.
void ExpectCut(const std::string& drawn, int room, const std::string& what) {
  ASSERT_GE(drawn.size(), 3u) << what;
  EXPECT_EQ(drawn.substr(drawn.size() - 3), "...") << what << ": " << drawn.substr(0, 40);
  EXPECT_LE(TextWidth(drawn), room) << what;
}

TEST_P(UntrustedPackTest, ListedDrawnAndChosenSafely) {
  const PackCase& c = GetParam();
  const fs::path pack = fs::absolute("Media/Levels/Downloaded");
  const fs::path outside = fs::absolute("elsewhere");
  fs::create_directories(pack);
  fs::create_directories(outside);
  Write(outside / "passwd", "root:x:0:0:root:/root:/bin/bash\nAUTHOR=root\n");
  c.make(pack, outside);
  Write("Settings.ini", "LASTPACK=Downloaded\r\n");
  CreateStates();

  ASSERT_EQ(strCurrentPack, "Downloaded");
  std::vector<std::string> listed(strLevelFiles.begin(), strLevelFiles.begin() + iLevelCount);
  EXPECT_EQ(listed, c.levels);

  strActiveState = "LEVELSELECTION";
  backend().MoveMouse(10, 10);
  Frame();
  const std::vector<std::string> labels = RowLabels();
  ASSERT_EQ(labels.size(), c.labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (c.labels[i].empty()) {
      ExpectCut(labels[i], kRowLabelWidth, "row " + std::to_string(i));
    } else {
      EXPECT_EQ(labels[i], c.labels[i]) << "row " << i;
    }
  }
  // The panel's name is drawn the same safe way.
  if (!c.levels.empty()) {
    Hover(200, 160);
    for (const auto& call : Texts()) {
      if (call.y == 150.0f) {
        EXPECT_LE(TextWidth(call.text), kPanelTextWidth);
      }
    }
  }

  if (c.choose >= 0) {
    backend().MoveMouse(10, 10);
    Frame();
    ClickAt(200, 160 + 42 * c.choose);
    if (c.notice.empty()) {
      EXPECT_EQ(strActiveState, "TESTSTATE");
      EXPECT_TRUE(backend().Notices().empty());
    } else {
      EXPECT_EQ(strActiveState, "LEVELSELECTION");
      EXPECT_EQ(backend().Notices(), std::vector<std::string>{c.notice});
    }
  }

  strActiveState = "LEVELPACKSELECTION";
  SettleFade();
  Hover(200, 160);  // "Downloaded" comes before "Tibbit Glenrow 2"
  ASSERT_EQ(ListEntry(strPackNames, 0), "Downloaded");
  const std::string author = PanelValue();
  if (c.author.empty()) {
    ExpectCut(author, 760 - 545, "author");
  } else {
    EXPECT_EQ(author, c.author);
  }
  EXPECT_EQ(ReadFileText((outside / "passwd").string()), "root:x:0:0:root:/root:/bin/bash\nAUTHOR=root\n")
      << "nothing outside the pack was changed";
}

const std::string kMegabyte(1u << 20, 'A');

INSTANTIATE_TEST_SUITE_P(
    Packs, UntrustedPackTest,
    ::testing::Values(
        PackCase{"LevelLinkedToASystemFile",
                 [](const fs::path& p, const fs::path& o) {
                   fs::create_symlink(o / "passwd", p / "Passwd");
                   fs::create_symlink("/etc/hostname", p / "Hostname");
                   Write(p / "Good", "x");
                 },
                 {"Good"},
                 {"Good"},
                 "None",
                 -1,
                 ""},
        PackCase{"LevelLinkedWithinThePack",
                 [](const fs::path& p, const fs::path&) {
                   Write(p / "Good", LevelBytes());
                   fs::create_symlink("Good", p / "Alias");
                 },
                 {"Alias", "Good"},
                 {"Alias", "Good"},
                 "None",
                 0,
                 ""},
        PackCase{
            "InfoLinkedToASystemFile",
            [](const fs::path& p, const fs::path& o) { fs::create_symlink(o / "passwd", p / "INFO.txt"); },
            {},
            {},
            "None",
            -1,
            ""},
        PackCase{"EmptyFileAndFifoAreNoLevels",
                 [](const fs::path& p, const fs::path&) {
                   Write(p / "Empty", "");
                   mkfifo((p / "Pipe").c_str(), 0644);
                 },
                 {},
                 {},
                 "None",
                 -1,
                 ""},
        PackCase{
            "FileHoldingNoLevel",
            [](const fs::path& p, const fs::path&) { Write(p / "README", "Have fun with these levels!\n"); },
            {"README"},
            {"README"},
            "None",
            0,
            "The file 'Media/Levels/Downloaded/README' holds no level: it has no key to collect"},
        PackCase{"NameOf255Bytes",
                 [](const fs::path& p, const fs::path&) { Write(p / std::string(255, 'W'), "x"); },
                 {std::string(255, 'W')},
                 {""},
                 "None",
                 -1,
                 ""},
        PackCase{"NamesWithControlCharactersAndBrokenUtf8",
                 [](const fs::path& p, const fs::path&) {
                   Write(p / "A\x01\x1b[2J", "x");
                   Write(p / "B\xe9\xff\xc3", "x");
                   Write(p / "C\xe2\x82\xac", "x");  // the euro sign: not in the font
                 },
                 {"A\x01\x1b[2J", "B\xe9\xff\xc3", "C\xe2\x82\xac"},
                 {"A??[2J", "B???", "C?"},
                 "None",
                 -1,
                 ""},
        PackCase{"PlainUtf8NameIsDrawnAsItReads",
                 [](const fs::path& p, const fs::path&) { Write(p / "\xc3\xbcn\xc3\xaf", "x"); },
                 {"\xc3\xbcn\xc3\xaf"},
                 {"\xfcn\xef"},
                 "None",
                 -1,
                 ""},
        PackCase{"HugeInfoIsReadOnlyAtItsStart",
                 [](const fs::path& p, const fs::path&) {
                   Write(p / "INFO.txt", "AUTHOR=M\xc3\xbcller\r\n" + std::string(20u << 20, '#'));
                 },
                 {},
                 {},
                 "M\xfcller",
                 -1,
                 ""},
        PackCase{
            "AuthorOfAMegabyteIsCut",
            [](const fs::path& p, const fs::path&) { Write(p / "INFO.txt", "AUTHOR=" + kMegabyte + "\n"); },
            {},
            {},
            "",
            -1,
            ""},
        PackCase{
            "AuthorBehindAMegabyteIsBeyondTheRead",
            [](const fs::path& p, const fs::path&) { Write(p / "INFO.txt", kMegabyte + "\nAUTHOR=Late\n"); },
            {},
            {},
            "None",
            -1,
            ""},
        PackCase{"AuthorWithControlCharacters",
                 [](const fs::path& p, const fs::path&) { Write(p / "INFO.txt", "AUTHOR=Eve\x07\x1b\n"); },
                 {},
                 {},
                 "Eve??",
                 -1,
                 ""}),
    [](const ::testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

}  // namespace
