/*
 * Gates star dust and sounds behind one switch; the colour word is set before Emit, which reads it
 * for each particle's image.
 */
#include "media/effects.h"

#include "media/sound_bank.h"
#include "media/star_dust.h"

namespace {
bool g_effectsOn = true;
}  // namespace

void SetEffectsEnabled(bool on) { g_effectsOn = on; }

bool EffectsEnabled() { return g_effectsOn; }

void PlayEffect(float x, float y, const char* starColor, const char* soundID) {
  if (!g_effectsOn) return;
  strStarColor = starColor;
  TSTARDUST::Emit(x, y, 0);
  SoundBank.PlaySoundFX(soundID);
}
