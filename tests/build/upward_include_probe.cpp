// Compiled only by the layer check, with the world layer's include root: a
// world file must not see the screens above it, so this must not compile.
#include "screens/test_state.h"

int LayerProbe() { return iPaused; }
