/*
 * Steps an engine on a fake clock and compares the view matrix a shake leaves on a camera with one
 * worked out separately in glm. The fixture builds a rig with a camera and a shake, and its
 * helpers rewind the random generator, run frames and read the shown offset back out of the view
 * matrix. Tests that predict an exact pose fetch the random points and the start time before
 * starting the shake, because both feed the expected phase and signs. The rest check period
 * fitting, rotation averaging, completion, cancelling, the GUI rectangle, refused settings and the
 * Lua binding.
 */
#include "world/camera_shake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/lua/lua_exception.h"
#include "runtime/lua/lua_state.h"
#include "runtime/random.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"
#include "runtime/screen.h"
#include "runtime/ui/immediate_gui.h"
#include "world/camera_shake_lua.h"

namespace {

using Runtime::Camera;
using Runtime::Matrix4x4;
using Runtime::Quaternion;
using Runtime::Vector3;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kSeed = 11;

// One shake record's values, worked out with glm alone.
struct Expected {
  // Kept with the sign of the oscillation itself; the view matrix shows the opposite offset, so
  // callers negate it before handing it to GlmView.
  Vector3 position;
  Quaternion rotation;
};

// Applied to a vector, the product turns about Z first, then X, then Y. Quaternion products do not
// commute, so another order would give a different pose once two angles are non-zero.
Quaternion GlmEuler(Vector3 deg) {
  const Quaternion qx = glm::angleAxis(glm::radians(deg.x), Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(glm::radians(deg.y), Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(glm::radians(deg.z), Vector3(0, 0, 1));
  return qy * qx * qz;
}

// Each random component only picks a sign, and the threshold is 0.5 rather than 0: 0.3 gives -1
// and 0.7 gives +1. Position uses sin, cos, sin and rotation cos, sin, cos, so at phi = 0 the
// offset lies wholly along Y, while the rotation is at its full X and Z angles.
Expected Record(const CameraShake::Settings& s, Vector3 point, double phi, float d = -1, float r = 1) {
  // A negative d stands for "use the settings' distance"; an explicit 0 is kept. A decayed period
  // passes its own d and r.
  if (d < 0) d = s.distance;
  const float m1 = point.x > 0.5f ? 1.f : -1.f, m2 = point.y > 0.5f ? 1.f : -1.f, m3 = point.z > 0.5f ? 1.f : -1.f;
  const float sn = static_cast<float>(std::sin(phi)), cs = static_cast<float>(std::cos(phi));
  return {{sn * m1 * s.shakeAmount.x * d, cs * m2 * s.shakeAmount.y * d, sn * m3 * s.shakeAmount.z * d},
          GlmEuler({cs * m1 * s.rotationAmount.x * r, sn * m2 * s.rotationAmount.y * r,
                    cs * m3 * s.rotationAmount.z * r})};
}

// The view a camera shows with an averaged shake (position P, rotation Q).
Matrix4x4 GlmView(const Camera& camera, Vector3 p, Quaternion q) {
  // The Z flip has to sit between the shake and the world-to-local matrix: the shake's offset and
  // rotation then act in the flipped view space, not along the camera's local axes.
  const Matrix4x4 trs = glm::translate(Matrix4x4(1), p) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1), {1, 1, -1});
  return trs * camera.transform()->worldToLocalMatrix();
}

// Built from position and rotation alone, so an object's scale would not enter. For an unscaled
// camera it equals GlmView with a zero offset and the identity rotation, which is the pose
// expected once shaking ends.
Matrix4x4 GlmDefaultView(const Camera& camera) {
  const Runtime::Transform* t = camera.transform();
  const Matrix4x4 tr = glm::translate(Matrix4x4(1), t->position()) * glm::mat4_cast(t->rotation());
  return glm::scale(Matrix4x4(1), {1, 1, -1}) * glm::inverse(tr);
}

void ExpectNear(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-4f) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], eps) << "column " << c << " row " << r;
}

// The rig stays inactive until the camera, its pose and the shake are all in place, so the shake
// first wakes with a main camera to find. No camera is assigned by hand, yet the tests count on
// exactly one being listed afterwards.
class CameraShakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.Start();
    Runtime::UI::GuiRecorder::Clear();
    rig = Runtime::GameObject::Create("Rig");
    rig->SetActive(false);
    main = rig->AddComponent<Camera>();
    rig->transform()->SetPosition({3, 4, -10});
    rig->transform()->SetRotation(Runtime::EulerToQuaternion({10, 30, 0}));
    shake = rig->AddComponent<CameraShake>();
    rig->SetActive(true);
  }
  // The scene and the GUI recorder are static and outlive the fixture, so objects and records
  // would otherwise leak into the next test.
  void TearDown() override {
    Runtime::SceneManager::Reset();
    Runtime::UI::GuiRecorder::Clear();
  }
  // The random point the next shake draws with the fixed seed.
  std::vector<Vector3> Points(int n) {
    // Seeds twice: the first call makes the draws repeatable, the second rewinds the generator so
    // the shakes draw these same points again. Nothing else may draw between this call and
    // DoShake, and the points match shakes in the order they start.
    Runtime::Random::InitState(kSeed);
    std::vector<Vector3> points;
    for (int i = 0; i < n; ++i) points.push_back(Runtime::Random::insideUnitSphere());
    Runtime::Random::InitState(kSeed);
    return points;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame();
  }
  Vector3 ShakeOffset(const Camera& camera) {
    // The view is shake * worldToLocal, so multiplying by the inverse of worldToLocal leaves the
    // shake alone, whose fourth column is its translation. The result is the offset as shown,
    // already negated.
    const Matrix4x4 trs = camera.worldToCameraMatrix() * glm::inverse(camera.transform()->worldToLocalMatrix());
    return Vector3(trs[3]);
  }

  // Must stay declared before the engine, which takes it in its constructor; members are
  // initialised in declaration order.
  Runtime::FakeClock clock{kFrame};
  Runtime::Engine engine{clock};
  Runtime::GameObject* rig = nullptr;
  Camera* main = nullptr;
  CameraShake* shake = nullptr;
};

TEST(CameraShakePeriod, FitsWholePeriodsIntoWholeMilliseconds) {
  constexpr double twoPi = 2 * std::numbers::pi;
  struct Case {
    int shakes;
    double speed, time, fitted;
  };
  // In the first row two periods of 2 pi / 50 take 0.25133 s, which rounds to 0.251 s, so each
  // lasts 0.1255 s and the speed becomes 50.065. The fifth row shows rounding to the nearest
  // millisecond: 3.14159 s becomes 3.142 s.
  const Case cases[] = {
      {2, 50, 0.251, twoPi / 0.1255},     // the defaults: about 50.065
      {2, 1000, 0.1, twoPi / 0.05},       // period 1/30 s, then the 0.1 s floor
      {2, 0, 0.1, twoPi / 0.05},          // no speed: the shortest period, as a negative one
      {2, -3, 0.1, twoPi / 0.05},
      {5, 10, 3.142, twoPi / (3.142 / 5)},
      {1000000000, 0.001, 1e6, twoPi / (1e6 / 1000000000)},  // capped before rounding
  };
  for (const Case& c : cases) {
    const CameraShake::PeriodFit fit = CameraShake::FitPeriod(c.shakes, c.speed);
    EXPECT_NEAR(fit.time, c.time, 1e-9) << c.shakes << " x " << c.speed;
    // The tolerance is relative because the fitted speeds run from about 10 to about 6283.
    EXPECT_NEAR(fit.speed, c.fitted, 1e-6 * c.fitted) << c.shakes << " x " << c.speed;
  }
  EXPECT_NEAR(CameraShake::FitPeriod(2, 50).speed, 50.065, 0.001);
}

TEST_F(CameraShakeTest, OneShakeWritesTheOscillationIntoTheViewMatrixAndResetsIt) {
  ASSERT_EQ(CameraShake::instance(), shake);
  ASSERT_EQ(shake->cameras.size(), 1u);
  const Vector3 point = Points(1)[0];
  const CameraShake::Settings s = shake->settings();
  const double speed = CameraShake::FitPeriod(s.numberOfShakes, s.speed).speed;
  int started = 0, completed = 0, reports = 0;
  shake->AddCameraShakeStarted([&] { ++started; });
  shake->AddAllCameraShakesCompleted([&] { ++completed; });
  shake->AddCameraShake([&](Camera* c, Vector3, Quaternion) { reports += c == main; });
  int callbacks = 0;
  // Taken before DoShake, so the first pass of the loop below checks phase 0: the shake has to be
  // in the view matrix at once, without waiting for a frame.
  const double t0 = Runtime::Time::time();
  shake->DoShake([&] { ++callbacks; });
  EXPECT_TRUE(shake->IsShaking());
  EXPECT_TRUE(CameraShake::isShaking());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(shake->shakeCount(main), 1);
  ASSERT_NE(shake->states(main), nullptr);
  EXPECT_EQ(shake->states(main)->size(), 1u);
  // Within the first period the view is the glm product of the record's
  // negated offset, its rotation, the Z flip and the world-to-local matrix.
  for (int frame = 0; frame < 3; ++frame) {
    const double phi = (Runtime::Time::time() - t0) * speed;
    ASSERT_LT(phi, 2 * std::numbers::pi);
    const Expected e = Record(s, point, phi);
    ExpectNear(main->worldToCameraMatrix(), GlmView(*main, -e.position, glm::normalize(e.rotation)));
    Frames(1);
  }
  // One report comes from DoShake itself and one from each of the three frames run so far.
  EXPECT_EQ(reports, 4);
  // Fifteen frames make 0.5 s, well past the 0.251 s that the default shake lasts.
  Frames(12);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(shake->IsShaking());
  EXPECT_EQ(shake->shakeCount(main), 0);
  EXPECT_TRUE(shake->states(main)->empty());
  EXPECT_EQ(shake->shakeRect.x, 0);
  ExpectNear(main->worldToCameraMatrix(), GlmDefaultView(*main));
  EXPECT_EQ(shake->shakesDone(), 1);
}

TEST_F(CameraShakeTest, DecayShrinksEachLaterPeriod) {
  const Vector3 point = Points(1)[0];
  CameraShake::Settings s = shake->settings();
  s.numberOfShakes = 3;
  s.decay = 0.5f;
  s.speed = 2 * std::numbers::pi / 0.2;  // periods of 0.2 s: six frames each
  const double speed = CameraShake::FitPeriod(s.numberOfShakes, s.speed).speed;
  shake->DoShake(s, nullptr);
  // The first period ends on the frame whose phase passes 2 pi.
  double t0 = Runtime::Time::time();
  // Six frames of 1/30 s add up to just about 0.2 s, so rounding decides whether the phase passes
  // 2 pi on the sixth frame or the seventh. The loop allows for both.
  for (int i = 0; i < 7; ++i) {
    Frames(1);
    if ((Runtime::Time::time() - t0) * speed > 2 * std::numbers::pi) break;
  }
  // The phase restarts from zero on the frame that ended the period instead of carrying the excess
  // over. One frame later phi is about 1.05, and the distance is half the original.
  t0 = Runtime::Time::time();
  Frames(1);
  const double phi = (Runtime::Time::time() - t0) * speed;
  const Expected e = Record(s, point, phi, s.distance * 0.5f, 0.5f);
  EXPECT_NEAR(glm::distance(ShakeOffset(*main), -e.position), 0, 1e-4f);
}

TEST_F(CameraShakeTest, OverlappingShakesShowTheirAverageAndTheFirstToEndRemovesOnlyItsOwn) {
  const std::vector<Vector3> points = Points(2);
  CameraShake::Settings shortShake = shake->settings();
  CameraShake::Settings longShake = shortShake;
  longShake.numberOfShakes = 8;
  longShake.distance = 0.3f;
  const double t0 = Runtime::Time::time();
  shake->DoShake(shortShake, nullptr);
  shake->DoShake(longShake, nullptr);
  EXPECT_EQ(shake->shakeCount(main), 2);
  Frames(1);
  const double t = Runtime::Time::time() - t0;
  // Each shake keeps its own fitted speed: eight periods round to 1.005 s, giving about 50.015
  // against 50.065 for two, so the phases drift apart slightly.
  const Expected a = Record(shortShake, points[0], t * CameraShake::FitPeriod(2, 50).speed);
  const Expected b = Record(longShake, points[1], t * CameraShake::FitPeriod(8, 50).speed);
  const Vector3 p = -(a.position + b.position) / 2.0f;
  const Quaternion q = glm::normalize(Quaternion(a.rotation.w + b.rotation.w, a.rotation.x + b.rotation.x,
                                                 a.rotation.y + b.rotation.y, a.rotation.z + b.rotation.z));
  ExpectNear(main->worldToCameraMatrix(), GlmView(*main, p, q));

  // Eleven frames are about 0.367 s, between the short shake's 0.251 s and the long one's 1.005 s.
  Frames(10);  // the short one is over, the long one runs on
  EXPECT_EQ(shake->shakeCount(main), 1);
  EXPECT_EQ(shake->states(main)->size(), 1u);
  EXPECT_TRUE(shake->IsShaking());
  EXPECT_NE(main->worldToCameraMatrix(), GlmDefaultView(*main));
}

TEST(CameraShakeAverage, OppositeRotationsFallBackToTheFirst) {
  CameraShake::ShakeState a({0, 0, 0}, Quaternion(1, 0, 0, 0), {0, 0});
  CameraShake::ShakeState b = a;
  a.shakeRotation = glm::angleAxis(0.3f, Vector3(0, 1, 0));
  b.shakeRotation = Quaternion(-a.shakeRotation.w, -a.shakeRotation.x, -a.shakeRotation.y, -a.shakeRotation.z);
  // The same rotation from the other hemisphere adds up, not cancels.
  const Quaternion avg = CameraShake::AverageRotation({a, b});
  // A quaternion and its negation are the same rotation, so the average may come back with either
  // sign.
  EXPECT_NEAR(std::abs(glm::dot(avg, a.shakeRotation)), 1.0f, 1e-5f);
  CameraShake::ShakeState zero = a;
  // Zero quaternions sum to length zero, which cannot be normalised; the first entry has to come
  // back unchanged rather than as NaN.
  zero.shakeRotation = Quaternion(0, 0, 0, 0);
  const Quaternion fallback = CameraShake::AverageRotation({zero, zero});
  EXPECT_EQ(fallback, zero.shakeRotation);
}

// Mended: a camera whose shakes are over says so on its own, and the others
// stay shaking (and can still be cancelled).
TEST_F(CameraShakeTest, CompletionIsPerCameraAndShakingClearsWhenNoneShakes) {
  Runtime::GameObject* other = Runtime::GameObject::Create("Other");
  Camera* second = other->AddComponent<Camera>();
  shake->cameras.emplace_back(second);
  int completed = 0;
  shake->AddAllCameraShakesCompleted([&] { ++completed; });
  // DoShake picks up only the cameras enabled at the moment of the call, so switching them in turn
  // gives each its own shake: about 0.25 s for the main camera and 2.5 s for the second.
  second->SetEnabled(false);
  shake->DoShake();  // only the main camera
  second->SetEnabled(true);
  main->SetEnabled(false);
  CameraShake::Settings longShake = shake->settings();
  longShake.numberOfShakes = 20;
  shake->DoShake(longShake, nullptr);  // only the second
  main->SetEnabled(true);
  EXPECT_EQ(shake->shakeCount(main), 1);
  EXPECT_EQ(shake->shakeCount(second), 1);
  Frames(15);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(shake->shakeCount(main), 0);
  EXPECT_TRUE(shake->IsShaking());
  ExpectNear(main->worldToCameraMatrix(), GlmDefaultView(*main));
  EXPECT_NE(second->worldToCameraMatrix(), GlmDefaultView(*second));
  CameraShake::CancelShake();
  EXPECT_FALSE(shake->IsShaking());
  ExpectNear(second->worldToCameraMatrix(), GlmDefaultView(*second));
}

TEST_F(CameraShakeTest, TimedCancelFadesToTheCameraPoseAndReportsTheOwnCamera) {
  Runtime::GameObject* other = Runtime::GameObject::Create("Other");
  other->transform()->SetPosition({1, 2, 3});
  Camera* second = other->AddComponent<Camera>();
  shake->cameras.emplace_back(second);
  CameraShake::Settings s = shake->settings();
  s.numberOfShakes = 50;
  shake->DoShake(s, nullptr);
  Frames(2);
  const Vector3 offset = ShakeOffset(*second);
  ASSERT_GT(glm::length(offset), 0.001f);
  std::vector<Camera*> reported;
  shake->AddCameraShake([&](Camera* c, Vector3, Quaternion) { reported.push_back(c); });
  shake->DoCancelShake(0.3f);
  EXPECT_TRUE(shake->IsCancelling());
  // The records go as soon as the cancel begins; the fade works from the pose shown at that
  // moment, not from running shakes.
  EXPECT_EQ(shake->shakeCount(second), 0);
  EXPECT_TRUE(shake->states(second)->empty());
  // u = 0: the offset still in full; then it fades by u / time.
  EXPECT_NEAR(glm::distance(ShakeOffset(*second), offset), 0, 1e-4f);
  Frames(3);
  const float f = 3 * kFrame / 0.3f;
  EXPECT_NEAR(glm::distance(ShakeOffset(*second), offset * (1 - f)), 0, 1e-4f);
  for (Camera* c : reported) EXPECT_EQ(c, main);  // the camera on the shake's own object
  // Two cameras are reported once by the cancel call and once in each of three frames: 2 x 4 = 8.
  EXPECT_EQ(reported.size(), 8u);
  Frames(8);
  EXPECT_FALSE(shake->IsCancelling());
  EXPECT_FALSE(shake->IsShaking());
  ExpectNear(main->worldToCameraMatrix(), GlmDefaultView(*main));
  ExpectNear(second->worldToCameraMatrix(), GlmDefaultView(*second));
  EXPECT_EQ(shake->shakeRect.x, 0);
  EXPECT_EQ(shake->shakeRect.y, 0);
}

TEST_F(CameraShakeTest, AShakeStartedDuringATimedCancelWaitsAFrame) {
  shake->DoShake();
  Frames(1);
  shake->DoCancelShake(1.0f);
  ASSERT_TRUE(shake->IsCancelling());
  int started = 0;
  shake->AddCameraShakeStarted([&] { ++started; });
  // The fade would last about 30 frames, yet the new shake is in place after one: it waits for the
  // next frame, not for the fade to end.
  shake->DoShake();
  EXPECT_EQ(shake->shakeCount(main), 0);  // waiting
  Frames(1);
  EXPECT_EQ(shake->shakeCount(main), 1);
}

// Our choice: a listed camera that never shook is only reset.
TEST_F(CameraShakeTest, CancellingResetsACameraThatNeverShookWithoutRecords) {
  Runtime::GameObject* other = Runtime::GameObject::Create("Other");
  Camera* idle = other->AddComponent<Camera>();
  // A matrix no default view could equal, so the check below passes only if cancelling really
  // resets this camera.
  idle->SetWorldToCameraMatrix(Matrix4x4(2));
  shake->DoShake();
  shake->cameras.emplace_back(idle);
  shake->DoCancelShake();
  // Null means the camera never had records; one that has shaken keeps an empty list instead.
  EXPECT_EQ(shake->states(idle), nullptr);
  EXPECT_EQ(shake->shakeCount(idle), 0);
  ExpectNear(idle->worldToCameraMatrix(), GlmDefaultView(*idle));

  idle->SetWorldToCameraMatrix(Matrix4x4(2));
  idle->SetEnabled(false);  // not shaken
  shake->DoShake();
  idle->SetEnabled(true);
  shake->DoCancelShake(0.1f);
  Frames(5);
  EXPECT_EQ(shake->states(idle), nullptr);
  ExpectNear(idle->worldToCameraMatrix(), GlmDefaultView(*idle));
}

TEST_F(CameraShakeTest, TheGuiRectangleFollowsTheShake) {
  Runtime::Screen::width = 800;
  Runtime::Screen::height = 600;
  const Vector3 point = Points(1)[0];
  const CameraShake::Settings s = shake->settings();
  const double t0 = Runtime::Time::time();
  shake->DoShake();
  Frames(1);
  // One over the distance from the camera to a point 0.01 behind it moved
  // by one pixel: a pixel there is 2 x 0.01 x tan 30 / 600 long.
  const float pixel = 2 * 0.01f * std::tan(glm::radians(30.0f)) / 600.0f;
  const float pixelWidth = 1.0f / std::sqrt(0.01f * 0.01f + pixel * pixel);
  EXPECT_NEAR(CameraShake::PixelWidth(*main) / pixelWidth, 1.0f, 0.001f);
  const double phi = (Runtime::Time::time() - t0) * CameraShake::FitPeriod(2, 50).speed;
  const float m1 = point.x > 0.5f ? 1.f : -1.f;
  const float expectedX = -static_cast<float>(std::sin(phi)) * m1 * s.distance * pixelWidth;
  EXPECT_NEAR(shake->shakeRect.x / expectedX, 1.0f, 0.01f);
  shake->BeginShakeGUI();
  Runtime::UI::GUI::Label({10, 20, 100, 20}, "hp");
  shake->EndShakeGUI();
  shake->BeginShakeGUILayout();
  Runtime::UI::GUILayout::Label("mp");
  shake->EndShakeGUILayout();
  const auto& records = Runtime::UI::GuiRecorder::records();
  // Each begin and end pair records three entries: the group opening, the label and the closing.
  // Index 1 is therefore the first label and index 4 the layout label, both placed relative to the
  // shaken group.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0].rect, (Runtime::Rect{shake->shakeRect.x, shake->shakeRect.y, 800, 600}));
  EXPECT_NEAR(records[1].rect.x, shake->shakeRect.x + 10, 1e-3f);
  EXPECT_NEAR(records[4].rect.y, shake->shakeRect.y, 1e-3f);
  EXPECT_EQ(Runtime::UI::GuiRecorder::openDepth(), 0);
  // The screen size is static and TearDown leaves it alone, so later tests would otherwise see 800
  // x 600.
  Runtime::Screen::width = 1334;
  Runtime::Screen::height = 768;
}

TEST_F(CameraShakeTest, BadSettingsAndMissingCamerasAreRefusedWithAnError) {
  Runtime::LogCapture log;
  CameraShake::Settings s = shake->settings();
  for (float bad : {std::nanf(""), INFINITY}) {
    s.speed = bad;
    shake->DoShake(s, nullptr);
    EXPECT_FALSE(shake->IsShaking());
  }
  s = shake->settings();
  s.shakeAmount.y = -INFINITY;
  shake->DoShake(s, nullptr);
  EXPECT_FALSE(shake->IsShaking());
  // One error for each refused call: NaN speed, infinite speed and an infinite Y amount.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "Camera Shake: shake settings must be finite"), 3);

  Runtime::GameObject* bare = Runtime::GameObject::Create("Bare");
  bare->SetActive(false);
  bare->AddComponent<CameraShake>();
  // Has to happen before the bare object wakes, or its shake could find the rig's camera and log
  // nothing.
  rig->SetActive(false);  // no main camera either
  bare->SetActive(true);
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "Camera Shake: No cameras assigned in the inspector!"));
}

TEST_F(CameraShakeTest, ScriptsShakeAndCancelThroughTheInstance) {
  Runtime::Lua::LuaState L;
  L.Start();
  L.BeginModule(nullptr);
  RegisterCameraShake(L);
  L.EndModule();
  L.DoString("CameraShake.instance.numberOfShakes = 4 CameraShake.instance.speed = 40");
  EXPECT_EQ(shake->numberOfShakes, 4);
  EXPECT_EQ(shake->speed, 40);
  L.DoString("done = 0 CameraShake.Shake(function() done = done + 1 end)");
  EXPECT_TRUE(shake->IsShaking());
  L.DoString("assert(CameraShake.isShaking) CameraShake.CancelShake()");
  EXPECT_FALSE(shake->IsShaking());
  L.DoString("CameraShake.Shake(3, {x = 1, y = 1, z = 1}, {x = 0, y = 0, z = 0}, 0.2, 30, 0.1, 1, false)");
  EXPECT_EQ(shake->shakeCount(main), 1);
  L.DoString("CameraShake.CancelShake(0.2)");
  EXPECT_TRUE(shake->IsCancelling());
  const std::pair<const char*, const char*> wrong[] = {
      {"CameraShake.Shake(1, 2)", "invalid arguments to method: CameraShake.Shake"},
      {"CameraShake.Shake('x')", "invalid arguments to method: CameraShake.Shake"},
      {"CameraShake.CancelShake('soon')", "invalid arguments to method: CameraShake.CancelShake"},
      {"CameraShake.CancelShake(1, 2)", "invalid arguments to method: CameraShake.CancelShake"},
  };
  for (const auto& [chunk, message] : wrong) {
    try {
      L.DoString(chunk);
      // Reached only when the chunk raised no error; the failure is non-fatal, so the remaining
      // chunks still run.
      ADD_FAILURE() << chunk;
    } catch (const Runtime::Lua::LuaException& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  L.DoString("CameraShake.instance = nil");
  EXPECT_EQ(CameraShake::instance(), nullptr);
  Runtime::LogCapture log;
  L.DoString("CameraShake.Shake() CameraShake.CancelShake() assert(not CameraShake.isShaking)");
  // Without an instance only Shake logs an error; CancelShake does nothing silently and isShaking
  // reads false.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "Camera Shake: no CameraShake instance"), 1);
}

}  // namespace
