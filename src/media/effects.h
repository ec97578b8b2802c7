// What the world shows and plays when something happens besides the rules: a
// burst of star dust in a colour and a sound effect. The rules never depend on
// them; the tool turns them off so that a replay or a solver check leaves no
// particles behind and plays nothing.
#pragma once

// On by default.
void SetEffectsEnabled(bool on);
bool EffectsEnabled();

// A burst of star dust at (x, y) in the colour word (strStarColor is set to it)
// and the sound of that ID; nothing at all while effects are off.
void PlayEffect(float x, float y, const char* starColor, const char* soundID);
