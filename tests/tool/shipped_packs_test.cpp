// Every shipped level can be finished with every crystal: `glenrow check`
// over each pack under Media/Levels/ (the editor's "User Levels" excepted)
// must pass, and each solution it reports, replayed by the real replay core,
// must complete the level with every crystal in exactly its par. Along the
// way, command by command, the solver's rules model must stand exactly where
// the real objects stand. Each pack's pars and best solutions
// (Media/Pars/<pack>.txt, Media/Solutions/<pack>.txt, written by
// scripts/write_pars.sh) must agree with the check.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "support/headless_fixture.h"
#include "support/model_compare.h"
#include "tool/commands.h"
#include "tool/replay.h"
#include "tool/solve_command.h"

namespace {

// Enough for any shipped level to solve within its time on this machine; a
// level that needs more is too wide a search to ship.
constexpr const char* kStateLimit = "4000000";

std::vector<std::string> ShippedPacks() {
  std::vector<std::string> packs;
  const std::filesystem::path root = SourceDir() / "Media" / "Levels";
  const auto names = ReadDir(root.string());
  if (!names) return packs;
  for (const auto& name : *names) {
    if (name == "User Levels") continue;
    if (std::filesystem::is_directory(root / name)) packs.push_back((root / name).string());
  }
  return packs;
}

// Plays the solution one command at a time on the real objects and in the
// model, comparing everything after each command.
void FollowSolution(HeadlessBackend& backend, const std::string& path, const std::string& solution) {
  const auto data = ReadLevelFile(path, LevelFileKind::Binary);
  ASSERT_TRUE(data.has_value()) << data.message();
  const solver::Level level(SolverGridOf(*data));
  solver::Sim sim(level);
  TGAMEOBJECT::RemoveAll();
  LevelDataToGrid(*data);
  TMAPEDITORSTATE::PlayCurrentMap();
  for (std::size_t i = 0; i < solution.size(); ++i) {
    const char command = solution[i];
    // A single command replays as a whole replay would, but for the one frame
    // replay adds after a refused last command; the model does the same.
    const RealState real = ReadReal(ReplayBuiltLevel(backend, std::string(1, command)));
    const solver::RestState before = sim.Save();
    const solver::StepResult step = sim.Apply(static_cast<int>(std::string("URDL").find(command)));
    long frames = step.frames;
    const bool completed = step.outcome == solver::Outcome::Completed;
    if (!completed && step.frames == 1) frames += sim.Settle().frames;
    const std::string diff = Compare(level, sim.Save(), frames, completed, real, true, true);
    ASSERT_TRUE(diff.empty()) << path << " after " << solution.substr(0, i + 1) << ":" << diff
                              << "\nmodel before: " << Describe(before);
  }
  TGAMEOBJECT::RemoveAll();
}

class ShippedPacksTest : public HeadlessFixture {};

TEST_F(ShippedPacksTest, EveryLevelSolvesAndItsSolutionReplaysInItsPar) {
  const std::vector<std::string> packs = ShippedPacks();
  if (packs.empty()) GTEST_SKIP() << "no level packs under Media/Levels";
  double slowest = 0.0;
  std::string slowestLevel;
  for (const std::string& pack : packs) {
    testing::internal::CaptureStdout();
    const int code = RunTool({"check", "--json", "--max-states", kStateLimit, pack});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << pack;
    const auto rows = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(rows.is_array()) << pack << ": " << out;
    EXPECT_FALSE(rows.empty()) << pack;
    for (const auto& row : rows) {
      const std::string level = row["level"];
      EXPECT_TRUE(row["solvable"].get<bool>()) << pack << "/" << level;
      if (!row["solvable"].get<bool>()) continue;
      const int par = row["par"];
      const std::string solution = row["solution"];
      std::string error;
      auto* headless = dynamic_cast<HeadlessBackend*>(&Platform());
      ASSERT_NE(headless, nullptr);
      const auto replay = ReplayLevelFile(*headless, pack + "/" + level, solution, &error);
      ASSERT_TRUE(replay.has_value()) << error;
      EXPECT_TRUE(replay->completed) << pack << "/" << level << ": " << solution;
      EXPECT_TRUE(replay->allCrystals) << pack << "/" << level << ": " << solution;
      EXPECT_EQ(replay->moves, par) << pack << "/" << level << ": " << solution;
      FollowSolution(*headless, pack + "/" + level, solution);

      const std::string packName = std::filesystem::path(pack).filename().string();
      const std::filesystem::path media = SourceDir() / "Media";
      EXPECT_EQ(ReadSettingInt((media / "Pars" / (packName + ".txt")).string(), level), par)
          << packName << "/" << level << ": the pars are out of date (scripts/write_pars.sh)";
      const std::string shipped =
          ReadSettingString((media / "Solutions" / (packName + ".txt")).string(), level);
      const auto known = ReplayLevelFile(*headless, pack + "/" + level, shipped, &error);
      ASSERT_TRUE(known.has_value()) << error;
      EXPECT_TRUE(known->completed && known->allCrystals && known->moves == par)
          << packName << "/" << level << ": the shipped solution " << shipped << " does not finish in par";
      const double seconds = row["seconds"];
      if (seconds >= slowest) {
        slowest = seconds;
        slowestLevel = std::filesystem::path(pack).filename().string() + "/" + level;
      }
      std::cout << std::filesystem::path(pack).filename().string() << "/" << level << ": par " << par << ", "
                << row["states"] << " states, " << seconds << " s\n";
    }
  }
  std::cout << "slowest: " << slowestLevel << " (" << slowest << " s)\n";
  RecordProperty("slowest_level", slowestLevel);
}

}  // namespace
