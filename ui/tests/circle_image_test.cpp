// Discs and sectors as triangle fans over the pivot.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/tests/test_engine.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/vertex_helper.h"
#include "ui/circle_image.h"
#include "ui/tests/ui_objects.h"

namespace {

using namespace Runtime;
using namespace Runtime::UI;

class CircleImageTest : public RuntimeTest::EngineTest {
 protected:
  // A circle image on a rect of `size` with `pivot`, rebuilt.
  template <class T>
  T* Make(Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* canvas = UITest::Child(nullptr, "canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = UITest::Child(canvas, "portrait");
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetPivot(pivot);
    go->AddComponent<CanvasRenderer>();
    return go->AddComponent<T>();
  }
  static VertexHelper Mesh(Graphic* g) {
    VertexHelper vh;
    g->Rebuild();
    vh.AddUIVertexTriangleStream(g->canvasRenderer()->vertices());
    return vh;
  }
};

TEST_F(CircleImageTest, AHalfDiscStartsAtTheLeftEdgeAndTurnsThroughTheBottom) {
  auto* image = Make<Vantor::CircleImage>({100, 100});
  image->fillPercent = 50;
  image->Rebuild();
  const auto& stream = image->canvasRenderer()->vertices();
  ASSERT_EQ(stream.size(), 37u * 6);  // 37 quads as two triangles each
  // Quad i's second vertex (stream index 6i + 1) is its fan point.
  auto point = [&](int quad) { return stream[static_cast<std::size_t>(quad) * 6 + 1].position; };
  EXPECT_NEAR(point(0).x, -50, 1e-4);
  EXPECT_NEAR(point(0).y, 0, 1e-4);
  EXPECT_NEAR(point(18).x, 0, 1e-3);
  EXPECT_NEAR(point(18).y, -50, 1e-3);  // the bottom
  EXPECT_NEAR(point(36).x, 50, 1e-3);
  EXPECT_NEAR(point(36).y, 0, 1e-3);
  for (int q = 0; q <= 36; ++q) EXPECT_LE(point(q).y, 1e-3) << q;
  // The first quad has zero area: it starts at the centre.
  EXPECT_EQ(stream[0].position, (Vector3{0, 0, 0}));
}

TEST_F(CircleImageTest, SegmentCountsRadiusAndTextureCoordinates) {
  struct Case {
    int segments;
    std::size_t quads;
  };
  for (const Case c : {Case{0, 1}, Case{-1, 0}, Case{36, 37}, Case{3, 4}}) {
    auto* image = Make<Vantor::CircleImage>({100, 100});
    image->SetSegmentCount(c.segments);
    image->Rebuild();
    EXPECT_EQ(image->canvasRenderer()->vertices().size(), c.quads * 6) << c.segments;
  }
  // No sprite: every vertex at uv (0, 0).
  auto* plain = Make<Vantor::CircleImage>({100, 100});
  plain->Rebuild();
  for (const UIVertex& v : plain->canvasRenderer()->vertices()) EXPECT_EQ(v.uv0, (Vector4{0, 0, 0, 0}));

  // 100 x 50 centred: radius 50, overflowing vertically.
  auto* wide = Make<Vantor::CircleImage>({100, 50});
  wide->SetSegmentCount(4);
  wide->Rebuild();
  float maxY = 0;
  for (const UIVertex& v : wide->canvasRenderer()->vertices()) maxY = std::max(maxY, std::abs(v.position.y));
  EXPECT_NEAR(maxY, 50, 1e-3);

  // Pivot x 0: radius 0, every point at the centre.
  auto* collapsed = Make<Vantor::CircleImage>({100, 100}, {0, 0.5f});
  collapsed->Rebuild();
  for (const UIVertex& v : collapsed->canvasRenderer()->vertices()) {
    EXPECT_FLOAT_EQ(std::abs(v.position.x), 0);
    EXPECT_FLOAT_EQ(std::abs(v.position.y), 0);
  }
}

TEST_F(CircleImageTest, TheSpriteAndRawImageMapPointsIntoTheirTextures) {
  auto* texture = New<Texture2D>(200, 100);
  auto* image = Make<Vantor::CircleImage>({100, 100});
  image->SetSprite(Sprite::Create(texture, {100, 0, 100, 100}));
  image->SetSegmentCount(4);
  image->Rebuild();
  const auto& stream = image->canvasRenderer()->vertices();
  // The left-edge point (-50, 0) maps to the sprite's left middle.
  EXPECT_NEAR(stream[1].uv0.x, 0.5f, 1e-5);
  EXPECT_NEAR(stream[1].uv0.y, 0.5f, 1e-5);
  EXPECT_NEAR(stream[2].uv0.x, 0.75f, 1e-5);  // the centre

  auto* raw = Make<Vantor::CircleRawImage>({100, 100});
  raw->SetUvRect({0.5f, 0.5f, 0.5f, 0.5f});  // not used: the whole texture
  raw->SetSegmentCount(4);
  raw->Rebuild();
  const auto& rawStream = raw->canvasRenderer()->vertices();
  EXPECT_NEAR(rawStream[1].uv0.x, 0.0f, 1e-5);
  EXPECT_NEAR(rawStream[1].uv0.y, 0.5f, 1e-5);
}

}  // namespace
