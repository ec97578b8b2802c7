// The level editor screen lands here; until then it keeps its place in the
// state registry, draws nothing and keeps the program running.
#include "levels/map_editor_state.h"

#include <memory>

int TMAPEDITORSTATE::Create() {
  RegisterAppState(std::make_unique<TMAPEDITORSTATE>(), "MAPEDITORSTATE");
  FlushMap();
  return 0;
}

int TMAPEDITORSTATE::OnUpdate() { return 1; }

int TMAPEDITORSTATE::OnRender() { return 0; }
