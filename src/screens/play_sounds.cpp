#include "screens/play_sounds.h"

#include "media/effects.h"
#include "media/sound_bank.h"
#include "world/game_object.h"
#include "world/target_tile.h"

namespace {

// Frames after an undo in which tiles and doors only catch up.
int settleFrames = 0;

int SettleFrames() { return static_cast<int>(fTargetCheckDelay) + 2; }

void Play(const char* id) {
  if (EffectsEnabled()) SoundBank.PlaySoundFX(id);
}

}  // namespace

void ResetWorldSounds() { settleFrames = 0; }

void PlayWorldSounds(const std::vector<WorldEvent>& events, bool completedNow) {
  bool undone = false;
  bool stepped = false;      // the player began a step of its own
  bool playerSlid = false;   // the player went on sliding
  bool blockPushed = false;  // a crate or stone began a step
  bool blockSlid = false;
  bool rolled = false;  // a boulder began to roll
  bool tileCovered = false;
  bool doorOpened = false;
  for (const WorldEvent& e : events) {
    const bool player = e.kind == Kind::Player;
    switch (e.type) {
      case WorldEventType::Undone:
        undone = undone || e.dir >= 0;  // -1: there was nothing to undo
        break;
      case WorldEventType::Moved:
      case WorldEventType::Redone:
        stepped = true;
        break;
      case WorldEventType::Slid:
        (player ? playerSlid : blockSlid) = true;
        break;
      case WorldEventType::Pushed:
        (e.kind == Kind::Boulder ? rolled : blockPushed) = true;
        break;
      case WorldEventType::TargetCovered:
        tileCovered = true;
        break;
      case WorldEventType::DoorOpened:
        doorOpened = true;
        break;
      default:
        break;
    }
  }
  if (undone) {
    Play("UNDO");
    settleFrames = SettleFrames();
  }
  if (stepped) {
    Play(blockPushed ? "PUSH" : "STEP");
  } else if (playerSlid) {
    Play("ICE_SLIDE");  // a block met on the way slides on with the player
  }
  if (blockSlid && !playerSlid) Play("ICE_SLIDE");
  if (rolled) Play("BOULDER_ROLL");
  if (settleFrames > 0) {
    --settleFrames;
  } else if (iMovesMade > 0) {
    // Before the first move the tiles only find how the level was built.
    if (tileCovered) Play("TARGET_COVERED");
    if (doorOpened) Play("DOOR_OPEN");
  }
  if (completedNow) Play("LEVEL_COMPLETED");
}
