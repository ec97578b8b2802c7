// Quick taps in play: a walking, undo or redo key pressed and let go while
// Tibbit is still on his way is remembered (one, the latest) and played when
// the step ends, as if the key had been held then. Holding keys walks as
// ever; looking around and watching a solution remember nothing.
#pragma once

// Each world step of play, before the objects move.
void WatchTaps();
// Forgets a remembered tap (pause, restart, leaving the level).
void ForgetTaps();
