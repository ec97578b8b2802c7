#include "solver/hint.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <utility>

namespace solver {

namespace {

int DirectionOf(char command) {
  for (int d = 0; d < 4; ++d)
    if (kCommandLetters[d] == command) return d;
  return -1;
}

// A folder as file names are put after it: ending in "/" ("" stays "").
std::string FolderPath(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

Hint FindHint(const Grid& grid, const RestState& from, const HintOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const Level level(grid);
  Hint hint;
  auto finish = [&](Hint h) {
    h.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return h;
  };
  if (from.keysCollected >= level.keysTotal()) {
    hint.verdict = Hint::Verdict::Finish;
    hint.allCrystals = from.crystalsCollected >= level.crystalsTotal();
    return finish(hint);
  }
  auto cancelled = [&options] { return options.cancel != nullptr && options.cancel->load(); };

  HintMemory* memory = options.memory;
  if (memory != nullptr && memory->grid.code != grid.code) {
    memory->grid = grid;
    memory->all.Clear();
    memory->any.Clear();
    memory->prepared = false;
  }
  // The hint from the search with every crystal and, when that found no way,
  // the search for any way (null until it has run).
  auto compose = [&](const SolveResult& all, const SolveResult* any) {
    Hint h;
    h.states = all.states + (any != nullptr ? any->states : 0);
    h.peakBytes = std::max(all.peakBytes, any != nullptr ? any->peakBytes : std::size_t{0});
    h.allCrystals = all.solvable;
    const SolveResult& found = any != nullptr ? *any : all;
    if (any != nullptr) h.crystalsUnsettled = all.gaveUp;
    if (found.solvable) {
      h.verdict = Hint::Verdict::Finish;
      h.remaining = found.moves;
      h.commands = found.solution;
      h.next = found.solution.empty() ? -1 : DirectionOf(found.solution.front());
    } else {
      h.verdict = found.outOfMemory ? Hint::Verdict::TooLarge
                  : found.gaveUp    ? Hint::Verdict::GaveUp
                                    : Hint::Verdict::DeadEnd;
    }
    return h;
  };
  // Whether the search with every crystal settles the answer by itself.
  auto settlesAlone = [](const SolveResult& all) { return all.solvable || all.noWayAtAll; };

  SolveOptions solve;
  solve.start = &from;
  solve.maxStates = options.maxStates;
  solve.cancel = options.cancel;
  solve.pause = options.pause;
  solve.allCrystals = true;
  solve.blocksStuck = true;
  solve.learnt = memory != nullptr ? &memory->all : nullptr;
  solve.learnThoroughly = options.learnThoroughly;
  solve.learnBeyond = options.learnBeyond;
  solve.learntAny = memory != nullptr ? &memory->any : nullptr;
  if (options.answered) {
    solve.settled = [&](const SolveResult& all) {
      if (!cancelled() && settlesAlone(all)) options.answered(finish(compose(all, nullptr)));
    };
  }
  const SolveResult all = Solve(grid, solve);
  solve.learntAny = nullptr;
  if (cancelled()) {
    hint.verdict = Hint::Verdict::Cancelled;
    hint.states = all.states;
    hint.peakBytes = all.peakBytes;
    return finish(hint);
  }
  if (settlesAlone(all)) return finish(compose(all, nullptr));
  // No way with every crystal (or none found within the cap): any way at all.
  solve.allCrystals = false;
  solve.learnt = memory != nullptr ? &memory->any : nullptr;
  if (options.answered) {
    solve.settled = [&](const SolveResult& any) {
      if (!cancelled()) options.answered(finish(compose(all, &any)));
    };
  }
  const SolveResult any = Solve(grid, solve);
  if (cancelled()) {
    hint.verdict = Hint::Verdict::Cancelled;
    hint.states = all.states + any.states;
    hint.peakBytes = std::max(all.peakBytes, any.peakBytes);
    return finish(hint);
  }
  return finish(compose(all, &any));
}

// --- known solutions -----------------------------------------------------------

std::optional<KnownSolution> KnownSolution::Follow(const Grid& grid, const std::string& commands) {
  KnownSolution known;
  known.level_ = std::make_shared<const Level>(grid);
  known.commands_ = commands;
  const Level& level = *known.level_;
  if (level.keysTotal() == 0) return std::nullopt;
  Sim sim(level);
  std::string key(static_cast<std::size_t>(sim.keySize()), '\0');
  int moves = 0;
  bool completed = false;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const int d = DirectionOf(commands[i]);
    if (d < 0 || completed) return std::nullopt;
    sim.SaveKey(reinterpret_cast<std::uint8_t*>(key.data()));
    known.movesBefore_.push_back(moves);
    known.index_[known.PositionOf(key)] = static_cast<int>(i);
    const StepResult step = sim.Apply(d);
    moves += step.moves;
    if (step.outcome == Outcome::Completed) {
      completed = true;
    } else if (step.outcome != Outcome::Rest) {
      return std::nullopt;
    }
  }
  if (!completed || sim.crystalsCollected() < level.crystalsTotal()) return std::nullopt;
  known.moves_ = moves;
  return known;
}

std::string KnownSolution::PositionOf(std::string key) const {
  // The tiles' check phase (the key's last byte) is left out: a player who
  // waited a few frames at rest still stands on the path.
  if (level_->tilesMatter()) key.pop_back();
  return key;
}

std::optional<Hint> KnownSolution::HintAt(const RestState& state) const {
  if (state.objects.size() != level_->objects().size()) return std::nullopt;
  Sim sim(*level_);
  sim.Load(state);
  std::string key(static_cast<std::size_t>(sim.keySize()), '\0');
  sim.SaveKey(reinterpret_cast<std::uint8_t*>(key.data()));
  const auto at = index_.find(PositionOf(key));
  if (at == index_.end()) return std::nullopt;
  const int i = at->second;
  // The rest of the path must hold from here as it is, phase included.
  int moves = 0;
  bool completed = false;
  for (std::size_t c = static_cast<std::size_t>(i); c < commands_.size() && !completed; ++c) {
    const StepResult step = sim.Apply(DirectionOf(commands_[c]));
    moves += step.moves;
    completed = step.outcome == Outcome::Completed;
    if (!completed && step.outcome != Outcome::Rest) return std::nullopt;
  }
  if (!completed || sim.crystalsCollected() < level_->crystalsTotal() ||
      moves != moves_ - movesBefore_[static_cast<std::size_t>(i)]) {
    return std::nullopt;
  }
  Hint hint;
  hint.verdict = Hint::Verdict::Finish;
  hint.allCrystals = true;
  hint.known = true;
  hint.commands = commands_.substr(static_cast<std::size_t>(i));
  hint.next = DirectionOf(commands_[static_cast<std::size_t>(i)]);
  hint.remaining = moves_ - movesBefore_[static_cast<std::size_t>(i)];
  return hint;
}

// --- the worker ------------------------------------------------------------------

HintWorker::~HintWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    pending_.reset();
    preparation_.reset();
    cancel_ = true;
    stopPreparing_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (preparer_.joinable()) preparer_.join();
  // A cancelled search ends within its next slice.
  while (slice_ && !slice_->Finished()) slice_->Resume(kSliceMs);
}

void HintWorker::Ask(const Grid& grid, const RestState& from, int ticket, long maxStates) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = Job{grid, from, ticket, maxStates};
    newest_ = ticket;
    done_.reset();
    cancel_ = true;  // the search running now, if any, is outdated
    if (!sliced_ && !thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_all();
}

void HintWorker::Prepare(const Grid& grid, const RestState& start, long maxStates) {
  // Without a thread of its own a search ahead would take the frames' time
  // while the player is not asking; the requests then learn for themselves.
  if (sliced_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    preparation_ = Job{grid, start, 0, maxStates};
    // A preparation for a level left behind is of no more use.
    if (preparing_ && preparing_->code != grid.code) stopPreparing_ = true;
    if (!preparer_.joinable()) preparer_ = std::thread([this] { RunPreparations(); });
  }
  wake_.notify_all();
}

std::optional<Hint> HintWorker::Take(int* ticket) {
  if (sliced_) RunSlice();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!done_ || done_->first != newest_) return std::nullopt;
  if (ticket != nullptr) *ticket = done_->first;
  Hint hint = std::move(done_->second);
  done_.reset();
  return hint;
}

void HintWorker::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.reset();
  done_.reset();
  cancel_ = true;
  ++newest_;
}

bool HintWorker::Busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.has_value() || running_;
}

int HintWorker::Preparations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return preparations_;
}

bool HintWorker::Preparing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return preparation_.has_value() || preparing_.has_value();
}

void HintWorker::KeepLearningIn(const std::string& folder, long minStates) {
  std::lock_guard<std::mutex> lock(mutex_);
  learntFolder_ = FolderPath(folder);
  keepFrom_ = minStates;
}

void HintWorker::ReadLearningFrom(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  shippedLearntFolder_ = FolderPath(folder);
}

int HintWorker::LearningsRead() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return learningsRead_;
}

std::unique_ptr<HintMemory> HintWorker::ReadLearning(const std::string& folder, const Job& job, long& cap) {
  const std::string path = folder + LearntFileName(job.grid);
  auto read = LoadHintMemory(path, job.grid, &cap);
  if (!read) {
    if (read.reason() != FailReason::Missing)
      DebugLog("Hints: the level's learning in " + path + " is not used: " + read.message());
    return nullptr;
  }
  // A learning cut short by a smaller cap than this one is done again.
  if (cap != 0 && cap < job.maxStates) return nullptr;
  return std::move(*read);
}

void HintWorker::KeepLearning(const std::string& folder, const HintMemory& memory, long cap) {
  const std::string path = folder + LearntFileName(memory.grid);
  ::Outcome<void> saved = Failure{FailReason::Unwritable, "out of memory"};
  try {
    saved = SaveHintMemory(path, memory, cap);
  } catch (const std::bad_alloc&) {
  }
  if (!saved) {
    DebugLog("Hints: the level's learning could not be kept in " + path + ": " + saved.message());
    return;
  }
  // Only the files of the levels played last stay.
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code entryError;
    if (entry.path().extension() != ".learnt" || !entry.is_regular_file(entryError)) continue;
    files.emplace_back(entry.last_write_time(entryError), entry.path());
  }
  if (files.size() <= static_cast<std::size_t>(kLearntFilesKept)) return;
  std::sort(files.begin(), files.end());
  for (std::size_t i = 0; i + kLearntFilesKept < files.size(); ++i) fs::remove(files[i].second, ec);
}

std::unique_ptr<HintMemory> LearnAhead(const Grid& grid, const RestState& start, long maxStates,
                                       const std::atomic<bool>* cancel, bool& whole, long& states) {
  auto memory = std::make_unique<HintMemory>();
  HintOptions options;
  options.maxStates = maxStates;
  options.cancel = cancel;
  options.memory = memory.get();
  options.learnThoroughly = true;
  options.learnBeyond = kPrepareBeyond;
  const Hint learnt = FindHint(grid, start, options);
  // Each of its searches stays under the cap when the whole is under it.
  whole = learnt.states < maxStates;
  states = learnt.states;
  if (cancel != nullptr && cancel->load()) return nullptr;
  memory->prepared = true;
  return memory;
}

std::unique_ptr<HintMemory> HintWorker::RunPreparation(const Job& job, bool& whole, long& states) {
  whole = false;
  try {
    return LearnAhead(job.grid, job.from, job.maxStates, &stopPreparing_, whole, states);
  } catch (const std::bad_alloc&) {
    return nullptr;  // requests go on learning for themselves
  }
}

void HintWorker::Hold(bool held) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
  }
  wake_.notify_all();
}

Hint HintWorker::Search(const Job& job, std::function<void()> pause) {
  HintOptions options;
  options.maxStates = job.maxStates;
  options.cancel = &cancel_;
  options.memory = &memory_;
  options.pause = std::move(pause);
  // The player has the answer while the searches still learn from it.
  options.answered = [this, &job](const Hint& hint) { Publish(job, hint); };
  try {
    return FindHint(job.grid, job.from, options);
  } catch (const std::bad_alloc&) {
    // Play goes on; the player hears that this one cannot be decided here.
    Hint hint;
    hint.verdict = Hint::Verdict::TooLarge;
    return hint;
  }
}

// Called with the lock not held.
void HintWorker::Publish(const Job& job, const Hint& hint) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (hint.verdict != Hint::Verdict::Cancelled && job.ticket == newest_ && !published_) {
    done_.emplace(job.ticket, hint);
    published_ = true;
  }
}

// Called with the lock not held.
void HintWorker::Finish(const Job& job, Hint hint) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  if (hint.verdict != Hint::Verdict::Cancelled && job.ticket == newest_ && !published_)
    done_.emplace(job.ticket, std::move(hint));
  published_ = false;
}

void HintWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || (pending_.has_value() && !held_); });
    if (stop_) return;
    Job job = std::move(*pending_);
    pending_.reset();
    cancel_ = false;
    running_ = true;
    // What a preparation learnt replaces what the requests learnt before it.
    if (prepared_) {
      memory_ = std::move(*prepared_);
      prepared_.reset();
    }
    lock.unlock();
    Hint hint = Search(job, nullptr);
    Finish(job, std::move(hint));
    lock.lock();
  }
}

void HintWorker::RunPreparations() {
#if defined(__linux__)
  // Learning ahead is the least urgent work of the game: the frames and the
  // requests come first.
  const auto self = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno == 0) setpriority(PRIO_PROCESS, self, std::min(19, nice + kPrepareNice));
#endif
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || (preparation_.has_value() && !held_); });
    if (stop_) return;
    const Job job = std::move(*preparation_);
    preparation_.reset();
    // Learnt already: whole, or as far as this cap goes.
    if (preparedFor_ && preparedFor_->code == job.grid.code &&
        (preparedCap_ == 0 || preparedCap_ >= job.maxStates))
      continue;
    preparing_ = job.grid;
    stopPreparing_ = false;
    const std::string folder = learntFolder_;
    const std::string shipped = shippedLearntFolder_;
    const long keepFrom = keepFrom_;
    lock.unlock();
    // A learning the game ships, or one kept from an earlier play, is read
    // instead of learnt again.
    long cap = 0;
    std::unique_ptr<HintMemory> learnt = shipped.empty() ? nullptr : ReadLearning(shipped, job, cap);
    if (!learnt && !folder.empty()) {
      learnt = ReadLearning(folder, job, cap);
      // The folder keeps the files of the levels played last.
      std::error_code ec;
      if (learnt)
        std::filesystem::last_write_time(folder + LearntFileName(job.grid),
                                         std::filesystem::file_time_type::clock::now(), ec);
    }
    // A level left behind meanwhile needs it no more.
    if (stopPreparing_) learnt.reset();
    const bool read = learnt != nullptr;
    if (!read && !stopPreparing_) {
      lock.lock();
      ++preparations_;
      lock.unlock();
      bool whole = false;
      long states = 0;
      learnt = RunPreparation(job, whole, states);
      cap = whole ? 0 : job.maxStates;
      if (learnt && !folder.empty() && states >= keepFrom) KeepLearning(folder, *learnt, cap);
    }
    lock.lock();
    preparing_.reset();
    if (read) ++learningsRead_;
    if (learnt) {
      prepared_ = std::move(learnt);
      preparedFor_ = job.grid;
      preparedCap_ = cap;
    }
  }
}

// One slice of the searching, without a thread: the search running goes on
// (an outdated one sees its cancel and ends), or the newest request starts.
void HintWorker::RunSlice() {
  if (!slice_) {
    std::optional<Job> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!pending_ || held_) return;
      job = std::move(pending_);
      pending_.reset();
      cancel_ = false;
      running_ = true;
    }
    slice_ = StartSlicedWork([this, job = std::move(*job)](const std::function<void()>& pause) {
      Finish(job, Search(job, pause));
    });
  }
  slice_->Resume(kSliceMs);
  if (slice_->Finished()) slice_.reset();
}

}  // namespace solver
