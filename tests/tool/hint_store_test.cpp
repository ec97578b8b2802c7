// A level's learning kept on disk between plays: it reads back as it was
// learnt and answers as it did, a damaged or foreign file is refused (and
// learnt again), and the folder keeps only the levels played last.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/file_io.h"
#include "levels/level_file.h"
#include "solver/hint.h"
#include "support/headless_fixture.h"
#include "support/level_fixture.h"
#include "tool/solve_command.h"

namespace {

namespace fs = std::filesystem;

// Pits, a crate that fills one, ice, a boulder, a stone, tiles and a door.
constexpr const char* kBusyLevel = "##########\n#P.C._..o#\n#.~~~~B..#\n#*.S..D..#\n#.C_...oK#\n##########\n";
constexpr const char* kDoorLevel = "#######\n#..#.K#\n#.C#D##\n#P...o#\n#.....#\n#######\n";

solver::HintMemory Learn(const solver::Grid& grid) {
  solver::HintMemory memory;
  solver::HintOptions options;
  options.memory = &memory;
  options.learnThoroughly = true;
  options.learnBeyond = solver::kPrepareBeyond;
  options.maxStates = 200'000;
  const solver::Level model(grid);
  (void)solver::FindHint(grid, model.InitialState(), options);
  return memory;
}

// Positions a few random moves from the start.
std::vector<solver::RestState> Positions(const solver::Level& model, unsigned seed) {
  std::vector<solver::RestState> positions;
  solver::Sim sim(model);
  while (positions.size() < 6) {
    sim.Load(model.InitialState());
    bool resting = true;
    for (int k = 0; k < 1 + static_cast<int>(positions.size()) && resting; ++k) {
      seed = seed * 1103515245u + 12345u;
      resting = sim.Apply(static_cast<int>((seed >> 16) % 4)).outcome == solver::Outcome::Rest;
    }
    if (resting) positions.push_back(sim.Save());
  }
  return positions;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void WaitForLearning(const solver::HintWorker& worker) {
  for (int wait = 0; wait < 30000 && worker.Preparing(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(worker.Preparing());
}

class HintStoreTest : public HeadlessFixture {};

TEST_F(HintStoreTest, KeptLearningReadsBackAndAnswersAsLearnt) {
  TempDir dir;
  for (const char* text : {kBusyLevel, kDoorLevel}) {
    SCOPED_TRACE(text);
    const solver::Grid grid = SolverGridOf(ParseTestLevel(text));
    const solver::HintMemory learnt = Learn(grid);
    ASSERT_GT(learnt.all.size(), 20u);
    const std::string path = (dir.path() / solver::LearntFileName(grid)).string();
    ASSERT_TRUE(solver::SaveHintMemory(path, learnt, 123456).ok());

    long cap = -1;
    auto read = solver::LoadHintMemory(path, grid, &cap);
    ASSERT_TRUE(read.ok()) << read.message();
    const solver::HintMemory& back = **read;
    EXPECT_EQ(cap, 123456);
    EXPECT_TRUE(back.prepared);
    EXPECT_EQ(back.grid.code, grid.code);
    EXPECT_EQ(back.all.size(), learnt.all.size());
    EXPECT_EQ(back.all.Entries(), learnt.all.Entries());
    EXPECT_EQ(back.any.Entries(), learnt.any.Entries());

    // From positions off the start the table read back leads each search as
    // the one learnt did: the same answers in the same states.
    const solver::Level model(grid);
    for (const solver::RestState& from : Positions(model, 7)) {
      solver::HintMemory a = learnt, b = **read;
      solver::HintOptions withA, withB;
      withA.memory = &a;
      withB.memory = &b;
      const solver::Hint fromLearnt = solver::FindHint(grid, from, withA);
      const solver::Hint fromDisk = solver::FindHint(grid, from, withB);
      EXPECT_EQ(fromDisk.verdict, fromLearnt.verdict);
      EXPECT_EQ(fromDisk.remaining, fromLearnt.remaining);
      EXPECT_EQ(fromDisk.commands, fromLearnt.commands);
      EXPECT_EQ(fromDisk.states, fromLearnt.states);
    }
  }
}

TEST_F(HintStoreTest, DamagedOrForeignFilesAreRefused) {
  TempDir dir;
  const solver::Grid grid = SolverGridOf(ParseTestLevel(kBusyLevel));
  const solver::Grid other = SolverGridOf(ParseTestLevel(kDoorLevel));
  const fs::path good = dir.path() / "good.learnt";
  ASSERT_TRUE(solver::SaveHintMemory(good.string(), Learn(grid), 0).ok());
  const std::string bytes = ReadBytes(good);
  ASSERT_GT(bytes.size(), 100u);

  auto flipped = [&bytes](std::size_t at) {
    std::string b = bytes;
    b[at] = static_cast<char>(b[at] ^ 0x10);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"not ours", "hello, this is some other file entirely, long enough to hold a header"},
      {"magic changed", flipped(2)},
      {"another version", flipped(8)},
      {"checksum changed", flipped(13)},
      {"length changed", flipped(16)},
      {"length far beyond what the file can hold",
       [&bytes] {
         std::string b = bytes;
         b[20] = 0x7F;  // about 2^38 bytes: refused before any is made room for
         return b;
       }()},
      {"cut in the header", bytes.substr(0, 20)},
      {"cut in the body", bytes.substr(0, bytes.size() / 2)},
      {"a byte changed in the body", flipped(bytes.size() / 2)},
      {"the last byte changed", flipped(bytes.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir.path() / "damaged.learnt";
    WriteBytes(path, c.bytes);
    long cap = -1;
    const auto read = solver::LoadHintMemory(path.string(), grid, &cap);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.reason(), FailReason::Malformed);
    EXPECT_EQ(cap, -1);
  }
  // Whole, but learnt for another level.
  EXPECT_EQ(solver::LoadHintMemory(good.string(), other, nullptr).reason(), FailReason::Malformed);
  EXPECT_EQ(solver::LoadHintMemory((dir.path() / "none.learnt").string(), grid, nullptr).reason(),
            FailReason::Missing);
  EXPECT_EQ(solver::LoadHintMemory(dir.path().string(), grid, nullptr).reason(), FailReason::NotAFile);
  EXPECT_TRUE(solver::LoadHintMemory(good.string(), grid, nullptr).ok());
}

// The worker writes a long learning, and the next play reads it instead of
// learning again; a damaged file is learnt again and written anew.
TEST_F(HintStoreTest, WorkerKeepsALevelsLearningBetweenPlays) {
  TempDir dir;
  const solver::Grid grid = SolverGridOf(ParseTestLevel(kBusyLevel));
  const solver::Level model(grid);
  const fs::path file = dir.path() / solver::LearntFileName(grid);
  // A play of the level: a worker that keeps its learnings in the folder
  // learns the level as it starts, or reads it (the worker is handed back).
  auto play = [&grid, &model](const fs::path& folder, long keepFrom, int learnt, int read) {
    auto worker = std::make_unique<solver::HintWorker>(false);
    worker->KeepLearningIn(folder.string(), keepFrom);
    worker->Prepare(grid, model.InitialState(), 200'000);
    WaitForLearning(*worker);
    EXPECT_EQ(worker->Preparations(), learnt);
    EXPECT_EQ(worker->LearningsRead(), read);
    return worker;
  };
  play(dir.path(), 1, 1, 0);
  ASSERT_TRUE(fs::exists(file));

  const auto next = play(dir.path(), 1, 0, 1);
  int ticket = 0;
  for (const solver::RestState& from : Positions(model, 11)) {
    next->Ask(grid, from, ++ticket);
    std::optional<solver::Hint> taken;
    int answered = 0;
    for (int wait = 0; wait < 10000 && !taken; ++wait) {
      taken = next->Take(&answered);
      if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(taken.has_value());
    const solver::Hint cold = solver::FindHint(grid, from);
    EXPECT_EQ(taken->verdict, cold.verdict);
    EXPECT_EQ(taken->remaining, cold.remaining);
    EXPECT_EQ(taken->allCrystals, cold.allCrystals);
  }

  WriteBytes(file, "TG2LEARN but not really");
  play(dir.path(), 1, 1, 0);
  EXPECT_TRUE(solver::LoadHintMemory(file.string(), grid, nullptr).ok()) << "written anew";

  // A learning shorter than the worker keeps is not written.
  TempDir quick;
  play(quick.path(), 1'000'000, 1, 0);
  EXPECT_TRUE(fs::is_empty(quick.path()));
}

TEST_F(HintStoreTest, FolderKeepsTheLevelsPlayedLast) {
  TempDir dir;
  solver::HintWorker worker(false);
  worker.KeepLearningIn(dir.path().string(), 1);
  // A corridor with the player one cell further along each time: as many
  // levels as the folder keeps, and two more.
  solver::Grid last;
  for (int i = 0; i < solver::kLearntFilesKept + 2; ++i) {
    std::string row = "#...........K#";
    row[static_cast<std::size_t>(1 + i)] = 'P';
    last = SolverGridOf(ParseTestLevel(("##############\n" + row + "\n##############\n").c_str()));
    worker.Prepare(last, solver::Level(last).InitialState(), 10'000);
    WaitForLearning(worker);
  }
  EXPECT_EQ(worker.Preparations(), solver::kLearntFilesKept + 2);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.path().extension() == ".learnt";
  EXPECT_EQ(files, solver::kLearntFilesKept);
  EXPECT_TRUE(fs::exists(dir.path() / solver::LearntFileName(last)));
}

}  // namespace

namespace {

// The learnings the game ships (Media/Hints, written by `glenrow learn`):
// each belongs to a shipped level and reads back whole, and they are what the
// learning gives today (the smallest learnt again).
class ShippedLearningTest : public HeadlessFixture {};

TEST_F(ShippedLearningTest, EachBelongsToAShippedLevelAndIsWhatTheLearningGives) {
  const fs::path folder = SourceDir() / "Media" / "Hints";
  const auto packs = ShippedPackFolders();
  ASSERT_TRUE(packs.has_value());
  std::map<std::string, solver::Grid> levels;  // by the name of their learning's file
  for (const std::string& pack : *packs) {
    const auto names = PackLevelNames(pack);
    ASSERT_TRUE(names.has_value()) << pack;
    for (const auto& name : *names) {
      const auto data = ReadLevelFile(pack + "/" + name, LevelFileKind::Binary);
      ASSERT_TRUE(data.has_value()) << data.message();
      const solver::Grid grid = SolverGridOf(*data);
      levels[solver::LearntFileName(grid)] = grid;
    }
  }
  fs::path smallest;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const auto level = levels.find(name);
    ASSERT_NE(level, levels.end()) << "learnt for no shipped level: run scripts/write_pars.sh";
    long cap = -1;
    const auto read = solver::LoadHintMemory(entry.path().string(), level->second, &cap);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(cap == 0 || cap >= solver::kPrepareStateCap) << "level play learns further";
    EXPECT_GT((*read)->all.size(), 0u);
    if (smallest.empty() || fs::file_size(entry.path()) < fs::file_size(smallest)) smallest = entry.path();
  }
  ASSERT_FALSE(smallest.empty()) << "no learnings shipped";

  const solver::Grid& grid = levels[smallest.filename().string()];
  bool whole = false;
  long states = 0;
  const auto learnt = solver::LearnAhead(grid, solver::Level(grid).InitialState(), solver::kPrepareStateCap,
                                         nullptr, whole, states);
  ASSERT_NE(learnt, nullptr);
  EXPECT_GE(states, solver::kKeepLearningFromStates);
  const auto shipped = solver::LoadHintMemory(smallest.string(), grid, nullptr);
  ASSERT_TRUE(shipped.ok());
  EXPECT_EQ((*shipped)->all.Entries(), learnt->all.Entries())
      << "learnt otherwise today: run scripts/write_pars.sh";
  EXPECT_EQ((*shipped)->any.Entries(), learnt->any.Entries());
}

}  // namespace
