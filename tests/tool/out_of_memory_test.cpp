// A search that cannot get the memory it asks for: the solver answers "too
// large to decide here" instead of ending the program, and the tool refuses
// state caps no search could hold.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "solver/hint.h"
#include "solver/solver.h"
#include "support/level_fixture.h"
#include "support/tool_run.h"
#include "tool/solve_command.h"

namespace {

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

class OutOfMemoryTest : public HeadlessFixture {
 protected:
  TempDir dir_;
};

// The room a search asks for is what its state cap needs: with a cap of a
// billion states and an address space little larger than the program's, the
// search, the hint and the tool all answer, and the process goes on.
TEST_F(OutOfMemoryTest, SearchWithoutMemoryAnswersTooLargeAndTheProgramGoesOn) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
  const std::string path = dir_.File("level.txt");
  WriteWholeFile(path, "#######\n#P...K#\n#.###.#\n#..*..#\n#######\n");
  const LevelData level = ParseTestLevel("#######\n#P...K#\n#.###.#\n#..*..#\n#######\n");
  const solver::Grid grid = SolverGridOf(level);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // What this process maps now, and 256 MiB more.
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
    rlimit old{};
    if (getrlimit(RLIMIT_AS, &old) != 0) _exit(90);
    const rlimit capped{limit, old.rlim_max};
    if (setrlimit(RLIMIT_AS, &capped) != 0) _exit(90);
    int failed = 0;
    solver::SolveOptions options;
    options.maxStates = kMaxStatesLimit;
    const solver::SolveResult result = solver::Solve(grid, options);
    if (!result.outOfMemory || !result.gaveUp || result.solvable) failed |= 1;
    solver::HintOptions hintOptions;
    hintOptions.maxStates = kMaxStatesLimit;
    const solver::Level model(grid);
    const solver::Hint hint = solver::FindHint(grid, model.InitialState(), hintOptions);
    if (hint.verdict != solver::Hint::Verdict::TooLarge) failed |= 2;
    const ToolRun run = RunGlenrow({"solve", path, "--max-states", std::to_string(kMaxStatesLimit)});
    if (run.status != 1 ||
        run.err != "glenrow solve: the search ran out of memory: too large to decide here\n")
      failed |= 4;
    // With the memory back, the same process solves the level (every crystal:
    // 8 moves): nothing was lost.
    if (setrlimit(RLIMIT_AS, &old) != 0) _exit(91);
    const solver::SolveResult usual = solver::Solve(grid);
    if (!usual.solvable || usual.moves != 8) failed |= 8;
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 solve, 2 hint, 4 tool, 8 the usual search afterwards";
}

TEST_F(OutOfMemoryTest, ToolRefusesStateCapsNoSearchCanHold) {
  const std::string path = dir_.File("level.txt");
  WriteWholeFile(path, "#####\n#P.K#\n#####\n");
  const struct {
    const char* given;
    const char* said;
  } cases[] = {
      {"100000000000000", "is more than a search can hold here; at most 1000000000"},
      {"99999999999999999999", "is more than a search can hold here; at most 1000000000"},
      {"1000000001", "is more than a search can hold here; at most 1000000000"},
      {"-5", "wants a positive whole number, not '-5'"},
      {"0", "wants a positive whole number, not '0'"},
      {"12x", "wants a positive whole number, not '12x'"},
      {" 7", "wants a positive whole number, not ' 7'"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"solve", "hint"}) {
      const ToolRun run = RunGlenrow({command, path, "--max-states", c.given});
      EXPECT_EQ(run.status, 2) << command << " " << c.given;
      EXPECT_NE(run.err.find(std::string("glenrow ") + command + ": --max-states"), std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty()) << run.out;
    }
  }
  const ToolRun fine = RunGlenrow({"solve", path, "--max-states", "1000"});
  EXPECT_EQ(fine.status, 0) << fine.err;
}

}  // namespace
