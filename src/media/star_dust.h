// Star dust: bursts of small star images that fly apart, spin and fade. One
// TSTARDUST emitter exists; callers set strStarColor, then call Emit.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct TPARTICLE {
  float fXPos = 0.0f;
  float fYPos = 0.0f;
  float fXVel = 0.0f;
  float fYVel = 0.0f;
  float fAlpha = 0.0f;
  float fRotation = 0.0f;
  float fRotationSpeed = 0.0f;
  std::string strImageID;
  int iLife = 0;
};

class TPARTICLEEMITTER {
 public:
  virtual ~TPARTICLEEMITTER() = default;
  // Update / Render of every emitter, in construction order.
  static int UpdateAll();
  static int RenderAll();
  virtual int Update() = 0;
  virtual int Render() = 0;
};

class TSTARDUST : public TPARTICLEEMITTER {
 public:
  // Constructs one emitter and registers it in liEmitters.
  static int Create();
  // Adds iStarDustAmount particles at (x, y) in the colour strStarColor; i is unused.
  static int Emit(float x, float y, int i);
  int Update() override;
  int Render() override;
};

// The star dust's globals, in one place so that one reset empties them.
struct StarDustGlobals {
  // Every emitter, in construction order (owns them).
  std::vector<std::unique_ptr<TPARTICLEEMITTER>> liEmitters;
  // Every live star dust particle, oldest first.
  std::vector<TPARTICLE> liStarDust;
  std::string strStarColor = "WHITE";
};
extern StarDustGlobals gStarDust;

inline auto& liEmitters = gStarDust.liEmitters;
inline auto& liStarDust = gStarDust.liStarDust;
inline auto& strStarColor = gStarDust.strStarColor;
inline constexpr int iStarDustAmount = 15;

// Program start: empties both lists and sets the colour word back to "WHITE".
void ResetStarDust();
