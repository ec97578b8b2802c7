// TPIT: a hole in the ground. The player cannot enter it; a crate, stone or
// boulder that moves into it drops in at the end of its step (the rule
// table's Drop): the block is gone and the pit, filled, is walked on as floor
// from then on. Undo brings both back.
#pragma once

#include <cstdint>
#include <vector>

#include "world/tiles.h"

class TPIT : public TFIXEDOBJECT {
 public:
  int Create(float x, float y) override;
  int Render() override;
  int VirtualBackUp() override;
  int VirtualUndo() override;
  int TriggerSpeciality() override;  // a block dropped in: filled

  bool Filled() const { return kind == Kind::FilledPit; }

 private:
  void SetFilled(bool filled);
  // Whether it was filled at each undo step, the newest last.
  std::vector<std::uint8_t> filledBackUps_;
};
