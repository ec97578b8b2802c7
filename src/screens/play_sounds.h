// The sounds of play: what the world did in a frame, told by comparing the
// level before and after the frame, played once each as an effect.
#pragma once

#include <cstddef>
#include <vector>

// What a frame's sounds are decided from.
struct WorldSnapshot {
  int moves = 0;
  std::size_t undoSteps = 0;
  int levelCompleted = 0;
  int doorsShut = 0;
  struct Object {
    int state = 0;
    bool queued = false;  // a slide is under way: the next step comes from the queue
    int active = 0;       // target tiles: covered as of the last check
  };
  std::vector<Object> objects;  // liGameObjects in order
};

WorldSnapshot TakeWorldSnapshot();
// Plays the effects of what changed since before: a step, a push, a slide
// on ice, a boulder starting to roll, a door opening, a target tile covered,
// an undo, the level completed. Target and door sounds keep quiet before the
// first move and while the tiles catch up after an undo: they only find then
// what was already so.
void PlayWorldSounds(const WorldSnapshot& before);
// Forgets an undo's quiet frames (a new level).
void ResetWorldSounds();
