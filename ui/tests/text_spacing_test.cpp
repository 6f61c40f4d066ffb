// Letter spacing over a graphic's quads, and fonts whose glyph texture was
// rebuilt making their texts regenerate a second after the last rebuild.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/tests/test_engine.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/font_update_tracker.h"
#include "runtime/ui/text.h"
#include "runtime/ui/vertex_helper.h"
#include "ui/tests/ui_objects.h"
#include "ui/text_spacing.h"

namespace {

using namespace Runtime;
using namespace Runtime::UI;

// `count` unit quads side by side.
VertexHelper Quads(int count) {
  VertexHelper vh;
  for (int q = 0; q < count; ++q) {
    UIVertex quad[4];
    // Quads are ten wide and start at q * 10, so neighbours share an edge: quad 1 spans x from 10
    // to 20.
    const float x = static_cast<float>(q) * 10;
    // The corners go left, left, right, right, so corners 2 and 3 of a quad lie ten further along.
    // The spacing test's base position counts on this order.
    quad[0].position = {x, 0, 0};
    quad[1].position = {x, 10, 0};
    quad[2].position = {x + 10, 10, 0};
    quad[3].position = {x + 10, 0, 0};
    vh.AddUIVertexQuad(quad);
  }
  return vh;
}

class TextSpacingTest : public RuntimeTest::EngineTest {};

TEST_F(TextSpacingTest, EachQuadMovesByItsNumberTimesTheSpacingAndASingleQuadStays) {
  GameObject* go = UITest::Child(nullptr, "label");
  auto* spacing = go->AddComponent<TextSpacing>();
  spacing->_textSpacing = 2;

  VertexHelper three = Quads(3);
  spacing->ModifyMesh(three);
  for (int q = 0; q < 3; ++q)
    for (int k = 0; k < 4; ++k) {
      UIVertex v;
      three.PopulateUIVertex(v, 4 * q + k);
      // Rebuilds the x that Quads gave the corner. For q = 2 and k = 3 the base is 20 + 10 = 30,
      // and a spacing of 2 must move it to 34.
      const float base = static_cast<float>(q) * 10 + (k >= 2 ? 10.0f : 0.0f);
      EXPECT_FLOAT_EQ(v.position.x, base + 2.0f * static_cast<float>(q)) << q << " " << k;
    }

  VertexHelper one = Quads(1);
  const std::vector<UIVertex> before = one.vertices();
  spacing->ModifyMesh(one);
  // Whole vertices are compared, so a change to anything besides x would fail as well.
  EXPECT_EQ(one.vertices(), before);

  // Switched off, nothing moves.
  spacing->SetEnabled(false);
  VertexHelper off = Quads(2);
  const std::vector<UIVertex> offBefore = off.vertices();
  spacing->ModifyMesh(off);
  EXPECT_EQ(off.vertices(), offBefore);
}

class FontTextureReBuildTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    // Four frames make exactly one second, so the due time can be hit on a frame without rounding
    // drift.
    clock.SetFrameDelta(0.25);  // exact in floats
    engine->Start();
    canvas = UITest::Child(nullptr, "canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = UITest::Child(canvas, "label");
    go->AddComponent<CanvasRenderer>();
    text = go->AddComponent<Text>();
    font = New<Font>();
    text->SetFont(font);
    service.SetIsOpen(true);
    service.SetCanRefresh(true);
  }
  void TearDown() override {
    // The service is a shared instance, so its collected fonts and both switches are reset here,
    // or they would leak into the next test.
    service.OnGameStop();
    service.SetIsOpen(false);
    service.SetCanRefresh(false);
    EngineTest::TearDown();
  }
  // Counts from requestsAtStart, which each test sets after notifying, so rebuilds requested
  // during setup do not count.
  int Refreshes() const { return text->vertexRebuildRequests() - requestsAtStart; }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine->RunFrame();
      service.Update();
    }
  }

  FontTextureReBuild& service = FontTextureReBuild::Instance();
  GameObject* canvas = nullptr;
  Text* text = nullptr;
  Font* font = nullptr;
  int requestsAtStart = 0;
};

TEST_F(FontTextureReBuildTest, TwoRebuildsHalfASecondApartGiveOneRefreshASecondAfterTheSecond) {
  Step(1);
  FontUpdateTracker::NotifyTextureRebuilt(font);
  Step(2);
  FontUpdateTracker::NotifyTextureRebuilt(font);
  const float second = Time::time();
  // The first notice came two frames, or half a second, earlier. Its own deadline would be second
  // + 0.5, so the later notice must have moved it.
  EXPECT_FLOAT_EQ(service.nextRefreshTime(), second + 1.0f);
  requestsAtStart = text->vertexRebuildRequests();
  // Three frames reach second + 0.75, just short of the due time. The fourth reaches it, and the
  // font leaves the dirty set with its refresh.
  Step(3);
  EXPECT_EQ(Refreshes(), 0);
  EXPECT_EQ(service.dirtyFontCount(), 1u);
  Step(1);
  EXPECT_EQ(Refreshes(), 1);
  EXPECT_EQ(service.dirtyFontCount(), 0u);
  Step(20);
  EXPECT_EQ(Refreshes(), 1);
}

TEST_F(FontTextureReBuildTest, TheSwitchesAndTheGameStop) {
  // Refresh off: the font stays collected until it is switched on.
  service.SetCanRefresh(false);
  FontUpdateTracker::NotifyTextureRebuilt(font);
  requestsAtStart = text->vertexRebuildRequests();
  // Twenty frames are five seconds, well past the delay, so the switch alone holds the refresh
  // back.
  Step(20);
  EXPECT_EQ(service.dirtyFontCount(), 1u);
  EXPECT_EQ(Refreshes(), 0);
  service.SetCanRefresh(true);
  // The font is long overdue by now, so one update is enough.
  Step(1);
  EXPECT_EQ(Refreshes(), 1);

  // Closed: nothing is collected.
  service.SetIsOpen(false);
  FontUpdateTracker::NotifyTextureRebuilt(font);
  EXPECT_EQ(service.dirtyFontCount(), 0u);
  service.SetIsOpen(true);

  // The game stop forgets the fonts, keeping the switches.
  service.SetCanRefresh(false);
  FontUpdateTracker::NotifyTextureRebuilt(font);
  EXPECT_EQ(service.dirtyFontCount(), 1u);
  service.OnGameStop();
  EXPECT_EQ(service.dirtyFontCount(), 0u);
  EXPECT_TRUE(service.isOpen());
}

}  // namespace
