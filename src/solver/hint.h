// Hints: the next step from a resting position and the fewest moves still
// needed, with every crystal when that can still be done. A known solution
// (a pack's shipped best) answers at once for every position along it; other
// positions are searched, in level play on a worker thread so that no frame
// waits for the search.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/common/outcome.h"
#include "platform/platform.h"
#include "solver/solver.h"
#include "solver/solver_model.h"

namespace solver {

// States a hint search expands at most: every shipped level solves from its
// start within it, and it bounds the memory of a search (about 50 bytes a state).
inline constexpr long kHintStateCap = 3'000'000;
// A level's search ahead of the requests settles its best way from the start,
// then goes on through the positions up to this many moves longer, as far as
// this many states: what it learns there answers most positions a player
// reaches off the best way (a few moves from the start or from the way) in a
// few dozen states.
inline constexpr int kPrepareBeyond = 30;
inline constexpr long kPrepareStateCap = 5'000'000;
// The learning a level starts with as it is played: enough to learn most
// levels whole, while on the largest it stays near 100 MB; the full learning
// follows the first request off the known solution.
inline constexpr long kPrepareAtStartStateCap = 1'000'000;
// How much nicer than the game the thread that learns ahead runs (where the
// system keeps a niceness per thread).
inline constexpr int kPrepareNice = 10;

struct Hint {
  enum class Verdict {
    Finish,     // a way to the end was found
    DeadEnd,    // the level can no longer be completed from here
    GaveUp,     // the search reached its state cap before it was settled
    TooLarge,   // the search could not get the memory it needed
    Cancelled,  // another request ended the search
  };
  Verdict verdict = Verdict::DeadEnd;
  bool allCrystals = false;        // the way found collects every crystal
  bool crystalsUnsettled = false;  // the search for a way with every crystal gave up
  int next = -1;                   // direction code of the next command; -1 when none is needed
  int remaining = 0;               // fewest moves still needed
  std::string commands;            // the whole way from here (U R D L)
  bool known = false;              // answered by a known solution, without a search
  long states = 0;                 // states the search expanded
  std::size_t peakBytes = 0;       // the most memory a search held
  double seconds = 0.0;
};

// What the searches of one level learnt, kept between its hint requests: a
// search from a position near one searched before, or near the level's start
// once that was searched, then settles in a fraction of the states.
struct HintMemory {
  Grid grid;
  LearntBounds all;       // for a way with every crystal
  LearntBounds any;       // for any way at all
  bool prepared = false;  // the level's start was searched ahead of the requests
  std::size_t bytes() const { return all.bytes() + any.bytes(); }
};

// What a long learning taught, kept on disk between plays: a learning of at
// least this many states (a few seconds of work) is written to a file of its
// own, named for the level (LearntFileName), and read back the next time the
// level is played instead of being learnt again. The folder keeps the files
// of the levels played last.
inline constexpr long kKeepLearningFromStates = 1'000'000;
inline constexpr int kLearntFilesKept = 8;
std::string LearntFileName(const Grid& grid);
// cap: the state cap the learning ran with, 0 when it learnt the level whole.
::Outcome<void> SaveHintMemory(const std::string& path, const HintMemory& memory, long cap);
// Malformed for a file that is not a learning of this level by this version
// of the game, or damaged; TooLarge when the memory to read it runs out.
::Outcome<std::unique_ptr<HintMemory>> LoadHintMemory(const std::string& path, const Grid& grid, long* cap);

// Learns a level ahead of the requests as the worker does: a search from the
// start that goes on beyond the best way (kPrepareBeyond) within maxStates.
// Null when cancel ended it; whole tells whether it stayed under the cap,
// states how many it expanded. Throws std::bad_alloc when memory runs out.
std::unique_ptr<HintMemory> LearnAhead(const Grid& grid, const RestState& start, long maxStates,
                                       const std::atomic<bool>* cancel, bool& whole, long& states);

struct HintOptions {
  long maxStates = kHintStateCap;
  const std::atomic<bool>* cancel = nullptr;
  std::function<void()> pause;  // as SolveOptions::pause
  // Kept between requests; emptied when the grid is another level's.
  HintMemory* memory = nullptr;
  // Learn all a search can teach (see SolveOptions::learnThoroughly).
  bool learnThoroughly = false;
  int learnBeyond = 0;  // see SolveOptions::learnBeyond
  // With memory: called with the answer as soon as it is known, while the
  // searches still learn from what they saw (FindHint then returns the same
  // answer, its time and memory those of the whole).
  std::function<void(const Hint&)> answered;
};

// Searches from a resting state of the level: the fewest moves with every
// crystal, or failing that the fewest at all.
Hint FindHint(const Grid& grid, const RestState& from, const HintOptions& options = {});

// A known solution played out in the model: the resting positions along it.
class KnownSolution {
 public:
  // nullopt when the commands do not complete the level with every crystal.
  static std::optional<KnownSolution> Follow(const Grid& grid, const std::string& commands);

  // The answer for a position on the path (any history that reached it);
  // nullopt for a position off the path.
  std::optional<Hint> HintAt(const RestState& state) const;

  const std::string& commands() const { return commands_; }
  int moves() const { return moves_; }

 private:
  KnownSolution() = default;
  std::string PositionOf(std::string key) const;

  std::shared_ptr<const Level> level_;
  std::string commands_;
  int moves_ = 0;
  std::vector<int> movesBefore_;                // moves made before command i
  std::unordered_map<std::string, int> index_;  // state key -> the last command index at it
};

// A worker thread for hint searches. Ask hands it a search and returns at
// once; a newer Ask ends the older search, whose answer is never handed out.
// Where the platform has no threads for it, the search runs in slices
// instead, one in each call of Take (the game asks once a frame).
class HintWorker {
 public:
  HintWorker() : HintWorker(!ThreadsAvailable()) {}
  explicit HintWorker(bool sliced) : sliced_(sliced) {}
  ~HintWorker();
  HintWorker(const HintWorker&) = delete;
  HintWorker& operator=(const HintWorker&) = delete;

  void Ask(const Grid& grid, const RestState& from, int ticket, long maxStates = kHintStateCap);
  // Searches the level from its start on a thread of its own, to learn what
  // makes later requests quick (once per level); requests made meanwhile are
  // searched beside it with what was learnt before, and those after it with
  // what it learnt. Requests of the same level share what each search learnt.
  // Not where searches run in slices: there it would take the frames' time
  // while nobody asks.
  // A level learnt whole is not learnt again; one whose learning ran out of
  // its cap is learnt again when asked with a larger cap.
  void Prepare(const Grid& grid, const RestState& start, long maxStates = kPrepareStateCap);
  // Keeps each learning of at least minStates states in this folder and
  // reads a level's back instead of learning it again ("": nothing kept).
  void KeepLearningIn(const std::string& folder, long minStates = kKeepLearningFromStates);
  // Reads a level's learning from this folder first, where the game ships
  // the learnings of its longest levels (written by `glenrow learn`).
  void ReadLearningFrom(const std::string& folder);
  // Learnings read back from the folder so far.
  int LearningsRead() const;
  // Learning searches run so far, and whether one is waiting or running.
  int Preparations() const;
  bool Preparing() const;
  // The answer to the newest request, once, when it is ready.
  std::optional<Hint> Take(int* ticket);
  // Ends the current search and forgets every request.
  void Cancel();
  // Whether a search is waiting or running.
  bool Busy() const;
  // While held, the worker starts no search (tests use it to show that the
  // frame loop goes on while a search is outstanding).
  void Hold(bool held);

 private:
  struct Job {
    Grid grid;
    RestState from;
    int ticket = 0;
    long maxStates = kHintStateCap;
  };
  void Run();
  void RunPreparations();
  // What a preparation learnt, or null when it was stopped or not needed;
  // whole tells whether it stayed under its cap.
  std::unique_ptr<HintMemory> RunPreparation(const Job& job, bool& whole, long& states);
  // The level's learning kept in the folder, when it goes as far as the job asks.
  static std::unique_ptr<HintMemory> ReadLearning(const std::string& folder, const Job& job, long& cap);
  static void KeepLearning(const std::string& folder, const HintMemory& memory, long cap);
  Hint Search(const Job& job, std::function<void()> pause);
  // Hands out the answer before its search ends (once per request).
  void Publish(const Job& job, const Hint& hint);
  void Finish(const Job& job, Hint hint);
  void RunSlice();

  // Time a slice of a search takes from its frame.
  static constexpr int kSliceMs = 6;
  const bool sliced_;
  std::unique_ptr<SlicedWork> slice_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> pending_;
  std::optional<Job> preparation_;
  HintMemory memory_;  // the request thread's own
  // What the last preparation learnt, until the request thread takes it over.
  std::unique_ptr<HintMemory> prepared_;
  std::optional<Grid> preparedFor_;  // the level last prepared
  long preparedCap_ = 0;             // its cap, or 0 when it learnt the level whole
  int preparations_ = 0;
  int learningsRead_ = 0;
  std::string learntFolder_;
  std::string shippedLearntFolder_;
  long keepFrom_ = kKeepLearningFromStates;
  std::atomic<bool> stopPreparing_{false};
  std::optional<Grid> preparing_;  // the level a preparation runs for
  std::optional<std::pair<int, Hint>> done_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
  bool held_ = false;
  bool stop_ = false;
  int newest_ = 0;
  bool published_ = false;  // the running search's answer was handed out before it ended
  std::thread thread_;
  std::thread preparer_;
};

}  // namespace solver
