// Star dust: bursts of 15, straight flight, 50 visible frames, removal while
// walking the list, and drawing through the camera.
#include "support/level_fixture.h"

namespace {

class StarDustTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The dust has to be created before each test, since it is updated and drawn only through
    // TPARTICLEEMITTER.
    TSTARDUST::Create();
  }
};

TEST_F(StarDustTest, OneEmitAddsFifteenAtOnePointGoneAfter51Updates) {
  // Emit reads this global when it is called and builds the image ID from it, here STAR_YELLOW.
  strStarColor = "YELLOW";
  EXPECT_EQ(TSTARDUST::Emit(100.0f, 50.0f, 0), 0);
  ASSERT_EQ(liStarDust.size(), 15u);
  for (const TPARTICLE& particle : liStarDust) {
    EXPECT_EQ(particle.fXPos, 100.0f);
    EXPECT_EQ(particle.fYPos, 50.0f);
    EXPECT_EQ(particle.fAlpha, 1.0f);
    EXPECT_EQ(particle.strImageID, "STAR_YELLOW");
    EXPECT_EQ(particle.iLife, 0);
    EXPECT_GE(particle.fXVel, -3.0f);
    EXPECT_LE(particle.fXVel, 3.0f);
    EXPECT_GE(particle.fYVel, -3.0f);
    EXPECT_LE(particle.fYVel, 3.0f);
    EXPECT_GE(particle.fRotation, 0.0f);
    EXPECT_LE(particle.fRotation, 359.0f);
    EXPECT_GE(particle.fRotationSpeed, -6.0f);
    EXPECT_LE(particle.fRotationSpeed, 6.0f);
  }
  // Fifty updates take the opacity from 1 down to a tiny rounding remainder, about 0.02 a step. It
  // is still above zero, so the particles survive until the 51st update.
  for (int i = 0; i < 50; ++i) TPARTICLEEMITTER::UpdateAll();
  ASSERT_EQ(liStarDust.size(), 15u);
  EXPECT_GT(liStarDust.front().fAlpha, 0.0f);
  EXPECT_LT(liStarDust.front().fAlpha, 0.00001f);
  TPARTICLEEMITTER::UpdateAll();
  EXPECT_TRUE(liStarDust.empty());
}

TEST_F(StarDustTest, FliesStraightAndIsLastDrawnFiftyStepsAway) {
  // The media must be loaded first, or the draw by STAR_WHITE would find no sprite and nothing
  // would be counted.
  LoadWorldMedia();
  SpriteBank.PositionCamera(0, 0);
  TPARTICLE particle;
  particle.fXPos = 10.0f;
  particle.fYPos = 200.0f;
  particle.fXVel = 2.0f;
  particle.fYVel = -2.0f;
  particle.fAlpha = 1.0f;
  particle.fRotation = 5.0f;
  particle.fRotationSpeed = 1.5f;
  particle.strImageID = "STAR_WHITE";
  liStarDust.push_back(particle);
  DrawCall last;
  int draws = 0;
  for (int i = 0; i < 60; ++i) {
    TPARTICLEEMITTER::UpdateAll();
    backend().ClearDrawLog();
    TPARTICLEEMITTER::RenderAll();
    for (const DrawCall& call : ImageDraws()) {
      last = call;
      ++draws;
    }
  }
  // Each pass updates before it draws, so the particle is drawn after updates 1 to 50 and removed
  // by the 51st; the remaining passes draw nothing. Fifty steps of 2 give x = 10 + 100 = 110 and y
  // = 200 - 100 = 100.
  EXPECT_EQ(draws, 50);
  EXPECT_EQ(last.x, 110.0f);
  EXPECT_EQ(last.y, 100.0f);
  EXPECT_EQ(last.rotation, 5.0f + 50 * 1.5f);
  EXPECT_EQ(GetAlpha(), 1.0f);
  EXPECT_EQ(GetRotation(), 0.0f);
}

TEST_F(StarDustTest, FadedParticlesLeaveWithoutDisturbingTheOthers) {
  for (int i = 0; i < 5; ++i) {
    TPARTICLE particle;
    // Particles 0, 2 and 4 have less opacity than one step takes away, so a single update removes
    // them. That covers removal at the front, in the middle and at the end, and the survivors 1
    // and 3 must keep their order.
    particle.fAlpha = i % 2 == 0 ? 0.01f : 1.0f;
    particle.fXPos = static_cast<float>(i);
    liStarDust.push_back(particle);
  }
  TPARTICLEEMITTER::UpdateAll();
  ASSERT_EQ(liStarDust.size(), 2u);
  EXPECT_EQ(liStarDust[0].fXPos, 1.0f);
  EXPECT_EQ(liStarDust[1].fXPos, 3.0f);
}

TEST_F(StarDustTest, DrawnWithItsOpacityRotationAndTheCameraOffset) {
  LoadWorldMedia();
  strStarColor = "BROWN";
  TSTARDUST::Emit(30.0f, 40.0f, 0);
  // The camera is moved after the burst to show that the offset is applied when drawing: 30 + 100
  // = 130 and 40 - 20 = 20.
  SpriteBank.PositionCamera(100, -20);
  // A leftover opacity of 0.3 must not leak into the particles. Rendering uses their own 1.0 and
  // leaves the state at 1, not at the earlier value.
  SetAlpha(0.3f);
  backend().ClearDrawLog();
  TPARTICLEEMITTER::RenderAll();
  const auto draws = ImageDraws();
  ASSERT_EQ(draws.size(), 15u);
  for (std::size_t i = 0; i < draws.size(); ++i) {
    EXPECT_EQ(IdOf(draws[i]), "STAR_BROWN");
    EXPECT_EQ(draws[i].x, 130.0f);
    EXPECT_EQ(draws[i].y, 20.0f);
    EXPECT_EQ(draws[i].alpha, 1.0f);
    EXPECT_EQ(draws[i].rotation, liStarDust[i].fRotation);
  }
  EXPECT_EQ(GetAlpha(), 1.0f);
}

TEST_F(StarDustTest, ResetEmptiesEverything) {
  TSTARDUST::Emit(0, 0, 0);
  // A colour other than the default is needed here, or the return to WHITE would prove nothing.
  strStarColor = "BROWN";
  ResetStarDust();
  EXPECT_TRUE(liStarDust.empty());
  EXPECT_TRUE(liEmitters.empty());
  EXPECT_EQ(strStarColor, "WHITE");
}

}  // namespace
