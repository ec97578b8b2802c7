/*
 * Emits, moves and draws star particles that all live in one shared list. Emit fills the list
 * without needing an emitter, but the particles move and show through a TSTARDUST, which Create
 * registers for UpdateAll and RenderAll. Update walks the whole list, so a second emitter would
 * age the same dust twice per round.
 */
#include "media/star_dust.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"

StarDustGlobals gStarDust;

void ResetStarDust() {
  // The emitters go first, while the particle list they feed still stands.
  liEmitters.clear();
  gStarDust = StarDustGlobals{};
}

int TPARTICLEEMITTER::UpdateAll() {
  for (std::size_t i = 0; i < liEmitters.size(); ++i) liEmitters[i]->Update();
  return 0;
}

int TPARTICLEEMITTER::RenderAll() {
  for (std::size_t i = 0; i < liEmitters.size(); ++i) liEmitters[i]->Render();
  return 0;
}

int TSTARDUST::Create() {
  liEmitters.push_back(std::make_unique<TSTARDUST>());
  return 0;
}

int TSTARDUST::Emit(float x, float y, int) {
  for (int n = 0; n < iStarDustAmount; ++n) {
    TPARTICLE particle;
    particle.fXPos = x;
    particle.fYPos = y;
    particle.fXVel = static_cast<float>(Rnd(-3.0, 3.0));
    particle.fYVel = static_cast<float>(Rnd(-3.0, 3.0));
    particle.fRotation = static_cast<float>(Rnd(0.0, 359.0));
    particle.fRotationSpeed = static_cast<float>(Rnd(-6.0, 6.0));
    particle.fAlpha = 1.0f;
    // The colour word is read now, so changing it later leaves the particles already flying as
    // they are.
    particle.strImageID = "STAR_" + strStarColor;
    liStarDust.push_back(std::move(particle));
  }
  return 0;
}

int TSTARDUST::Update() {
  // Moves every particle and drops the faded ones, keeping the order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < liStarDust.size(); ++i) {
    TPARTICLE& particle = liStarDust[i];
    particle.fXPos += particle.fXVel;
    particle.fYPos += particle.fYVel;
    // Starting at 1.0, a particle lasts about 50 updates.
    particle.fAlpha -= 0.02f;
    particle.fRotation += particle.fRotationSpeed;
    if (!(particle.fAlpha > 0.0f)) continue;
    // Survivors slide down over the gaps: if the first of three has faded, the others move to 0
    // and 1 and the list shrinks to 2. Until something is dropped, no particle is moved onto
    // itself.
    if (kept != i) liStarDust[kept] = std::move(particle);
    ++kept;
  }
  liStarDust.resize(kept);
  return 0;
}

int TSTARDUST::Render() {
  for (const TPARTICLE& particle : liStarDust) {
    SetAlpha(particle.fAlpha);
    SetRotation(particle.fRotation);
    SpriteBank.QDraw2(particle.strImageID, particle.fXPos, particle.fYPos, 0);
    SetRotation(0.0f);
    SetAlpha(1.0f);
  }
  return 0;
}
