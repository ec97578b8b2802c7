// Replays of the player's bests: the moves of the run being played (the line
// the undo history holds, so undone moves are not in it), stored with each
// new best, and the stored moves checked against the level file as it is now
// (played through the rules model) before the player is offered to watch them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "world/world_step.h"

// The key of WATCH YOUR BEST on the completion screen and in the level list.
inline constexpr int kWatchBestKey = 'B';

// Forgets the run's moves (the level was left or restarted).
void ForgetRunMoves();
// Follows a frame of play: a walk or a redo adds its direction, an undo takes
// the last one away.
void RecordRunMoves(const std::vector<WorldEvent>& events);
// The run's moves as commands U R D L; nullopt when they are not known (the
// record fell out of step with the undo history).
std::optional<std::string> RunMoves();

// The moves when they finish the level in the file with every crystal in
// exactly `moves` moves; nullopt (with a debug line) otherwise, such as for a
// level file changed since the moves were made.
std::optional<std::string> MovesThatFinish(const std::string& levelPath, const std::string& commands,
                                           int moves);
// The stored moves of a level's best, when they still make that best on the
// level file at levelPath; nullopt when there are none or they do not.
std::optional<std::string> WatchableBest(const std::string& pack, const std::string& levelFile,
                                         const std::string& levelPath);
