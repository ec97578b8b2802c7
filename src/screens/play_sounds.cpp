#include "screens/play_sounds.h"

#include <string>

#include "media/effects.h"
#include "media/sound_bank.h"
#include "screens/test_state.h"
#include "world/game_object.h"
#include "world/target_tile.h"
#include "world/tiles.h"

namespace {

// Frames after a start or an undo in which tiles and doors only catch up.
int settleFrames = 0;

int SettleFrames() { return static_cast<int>(fTargetCheckDelay) + 2; }

bool IsBlock(const TGAMEOBJECT& object) { return object.strID == "CRATE" || object.strID == "STONE"; }

// A step began in this frame: moving, and not a pixel moved yet.
bool StartedStep(const TGAMEOBJECT& object) { return object.iState != 0 && object.fAmountMoved == 0.0f; }

void Play(const char* id) {
  if (EffectsEnabled()) SoundBank.PlaySoundFX(id);
}

}  // namespace

WorldSnapshot TakeWorldSnapshot() {
  WorldSnapshot snapshot;
  snapshot.moves = iMovesMade;
  snapshot.undoSteps = liGlobalBackUps.size();
  snapshot.levelCompleted = iLevelCompleted;
  for (const TDOOR* door : liDoors) snapshot.doorsShut += door->iVisible != 0 ? 1 : 0;
  snapshot.objects.reserve(liGameObjects.size());
  for (const auto& object : liGameObjects) {
    WorldSnapshot::Object entry;
    entry.state = object->iState;
    entry.queued = !object->liMoveQue.empty();
    if (object->strID == "TARGETTILE") entry.active = static_cast<const TTARGETTILE&>(*object).iActive;
    snapshot.objects.push_back(entry);
  }
  return snapshot;
}

void ResetWorldSounds() { settleFrames = 0; }

void PlayWorldSounds(const WorldSnapshot& before) {
  const WorldSnapshot after = TakeWorldSnapshot();
  if (after.objects.size() != before.objects.size()) return;  // another level
  if (after.undoSteps < before.undoSteps) {
    Play("UNDO");
    settleFrames = SettleFrames();
  }
  bool pushed = false;
  bool slid = false;
  bool rolled = false;
  bool playerSlid = false;
  bool tileCovered = false;
  for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
    const TGAMEOBJECT& object = *liGameObjects[i];
    const WorldSnapshot::Object& was = before.objects[i];
    if (object.strID == "PLAYER") {
      playerSlid = was.queued;
    } else if (IsBlock(object) && StartedStep(object)) {
      (was.queued ? slid : pushed) = true;
    } else if (object.strID == "BOULDER" && StartedStep(object) && was.state == 0) {
      rolled = true;
    } else if (object.strID == "TARGETTILE" && was.active == 0 && after.objects[i].active != 0) {
      tileCovered = true;
    }
  }
  if (after.moves > before.moves) {
    if (pushed) {
      Play("PUSH");
    } else {
      Play(playerSlid ? "ICE_SLIDE" : "STEP");
    }
  }
  if (slid && !(after.moves > before.moves && playerSlid)) Play("ICE_SLIDE");
  if (rolled) Play("BOULDER_ROLL");
  if (settleFrames > 0) {
    --settleFrames;
  } else if (after.moves > 0) {
    // Before the first move the tiles only find how the level was built.
    if (tileCovered) Play("TARGET_COVERED");
    if (after.doorsShut < before.doorsShut) Play("DOOR_OPEN");
  }
  if (after.levelCompleted != 0 && before.levelCompleted == 0) Play("LEVEL_COMPLETED");
}
