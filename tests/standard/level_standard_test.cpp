// The standard every shipped level is held to, read from `glenrow analyse`
// over the shipped packs. A level may fall short of a check only where its
// pack's design notes (assets/levels/<pack>/NOTES.md) say so in a line
//   exempt <level> | <check>[, <check>...] | <why>
//   shortfall <level> | <check>[, <check>...] | <what is still to do>
// and a line that names a check the level now meets is stale and fails too.
// The checks:
//   room    overlap below 0.9 with every other shipped level
//   core    finishing at all takes at least half the par and two pushes
//   commit  at least 2 trap steps or 80% of reachable positions dead (the
//           first three levels of a pack: 1 trap step or 50%)
//   crystal par at least 4 above the moves without crystals, or a crystal
//           stops a block on the par path (levels without crystals pass)
//   idle    at most one block that never moves nor stops anything
//   order   positions searched at least a tenth of the median of the three
//           levels before

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_fixture.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kChecks = {"room", "core", "commit", "crystal", "idle", "order"};

std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, by)) parts.push_back(Trim(part));
  return parts;
}

// One exemption or shortfall line of a pack's notes.
struct NoteLine {
  std::string kind;  // "exempt" or "shortfall"
  std::string level;
  std::set<std::string> checks;
  std::string why;
  std::string text;  // as written, for messages
};

std::vector<NoteLine> ReadNotes(const fs::path& path) {
  std::vector<NoteLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    std::string line = Trim(text);
    if (line.rfind("- ", 0) == 0) line = Trim(line.substr(2));
    for (const char* kind : {"exempt ", "shortfall "}) {
      if (line.rfind(kind, 0) != 0) continue;
      const auto parts = Split(line.substr(std::string(kind).size()), '|');
      NoteLine note;
      note.kind = Trim(kind);
      note.text = line;
      if (parts.size() >= 1) note.level = parts[0];
      if (parts.size() >= 2)
        for (const auto& check : Split(parts[1], ',')) note.checks.insert(check);
      if (parts.size() >= 3) note.why = parts[2];
      lines.push_back(note);
    }
  }
  return lines;
}

double Median3(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The checks a level fails; `first` for the first three levels of a pack,
// `before` the positions searched of up to three levels before it.
std::set<std::string> FailedChecks(const nlohmann::json& row, bool first, const std::vector<double>& before) {
  std::set<std::string> failed;
  if (row["overlap"].get<double>() >= 0.9) failed.insert("room");
  const int par = row["par"];
  const int any = row["any"];
  if (2 * any < par || row["any_pushes"].get<int>() < 2) failed.insert("core");
  const int traps = row["trap_steps"];
  const double dead = row["dead_share"].is_number() ? row["dead_share"].get<double>() : 0.0;
  if (first ? !(traps >= 1 || dead >= 0.5) : !(traps >= 2 || dead >= 0.8)) failed.insert("commit");
  const auto& mechanics = row["mechanics"];
  const bool crystals = std::find(mechanics.begin(), mechanics.end(), "crystal") != mechanics.end();
  if (crystals && par - any < 4 && !row["crystal_stops_block"].get<bool>()) failed.insert("crystal");
  if (row["idle_blocks"].get<int>() > 1) failed.insert("idle");
  if (!before.empty() && row["states"].get<double>() * 10.0 < Median3(before)) failed.insert("order");
  return failed;
}

class LevelStandardTest : public HeadlessFixture {};

TEST_F(LevelStandardTest, EveryShippedLevelMeetsItOrItsNotesSayWhy) {
  const ToolRun run = RunGlenrow({"analyse", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(rows.is_array() && !rows.empty()) << run.out;

  // Rows by pack, in the order the level selection lists them.
  std::map<std::string, std::vector<nlohmann::json>> packs;
  for (const auto& row : rows) {
    const std::string name = row["level"];
    ASSERT_TRUE(row.value("solvable", false)) << name << ": " << row.dump();
    packs[name.substr(0, name.find('/'))].push_back(row);
  }
  int levels = 0, clean = 0;
  for (const auto& [pack, packRows] : packs) {
    const auto notes = ReadNotes(SourceDir() / "assets/levels" / pack / "NOTES.md");
    std::set<std::string> names;
    std::vector<double> states;
    for (std::size_t i = 0; i < packRows.size(); ++i) {
      const auto& row = packRows[i];
      const std::string full = row["level"];
      const std::string level = full.substr(full.find('/') + 1);
      names.insert(level);
      const std::vector<double> before(
          states.end() - static_cast<long>(std::min<std::size_t>(3, states.size())), states.end());
      const auto failed = FailedChecks(row, i < 3, before);
      states.push_back(row["states"].get<double>());
      ++levels;
      if (failed.empty()) ++clean;
      std::set<std::string> excused;
      for (const auto& note : notes) {
        if (note.level != level) continue;
        for (const auto& check : note.checks) {
          EXPECT_NE(std::find(kChecks.begin(), kChecks.end(), check), kChecks.end())
              << pack << "/NOTES.md names no check '" << check << "': " << note.text;
          EXPECT_TRUE(failed.count(check) != 0)
              << full << " now meets '" << check << "': take it out of the notes: " << note.text;
          excused.insert(check);
        }
        EXPECT_FALSE(note.why.empty()) << pack << "/NOTES.md gives no reason: " << note.text;
      }
      for (const auto& check : failed) {
        EXPECT_TRUE(excused.count(check) != 0)
            << full << " fails '" << check << "' and its pack's notes say nothing of it: par " << row["par"]
            << ", any " << row["any"] << ", states " << row["states"] << ", dead " << row["dead_share"]
            << ", trap steps " << row["trap_steps"] << ", pushes without crystals " << row["any_pushes"]
            << ", idle " << row["idle_blocks"] << ", overlap " << row["overlap"] << " with "
            << row["overlap_with"];
      }
    }
    for (const auto& note : notes)
      EXPECT_TRUE(names.count(note.level) != 0)
          << pack << "/NOTES.md names no level of the pack: " << note.text;
  }
  std::cout << clean << " of " << levels << " shipped levels meet every check without a note\n";
}

}  // namespace
