// The mesh modifiers on vertex streams and on real texts: gradients, letter
// spacing and expansion over the generator's quads, flips and the clip
// material.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/log.h"
#include "runtime/tests/test_engine.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/image.h"
#include "runtime/ui/text.h"
#include "runtime/ui/vertex_helper.h"
#include "ui/mesh_modifiers.h"
#include "ui/tests/ui_objects.h"

namespace {

using namespace Runtime;
using namespace Runtime::UI;
using Vantor::UIGradient;

class MeshModifiersTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    canvas = UITest::Child(nullptr, "canvas");
    canvas->AddComponent<Canvas>();
    font = New<Font>();
  }
  // Each element is a child of the shared canvas with its own renderer, so a test can build
  // several graphics without one mesh touching another.
  GameObject* Element(Vector2 size = {100, 100}) {
    GameObject* go = UITest::Child(canvas, "element");
    go->GetComponent<RectTransform>()->SetSizeDelta(size);
    go->AddComponent<CanvasRenderer>();
    return go;
  }
  Text* TextOn(GameObject* go, const char* value, int size = 20) {
    Text* text = go->AddComponent<Text>();
    text->SetFont(font);
    text->SetFontSize(size);
    text->SetText(value);
    return text;
  }
  // Rebuilds at once, without running a frame, so the modifiers on the object have been applied
  // when this returns. The result refers to the renderer's own vertices, so read it before the
  // same graphic is rebuilt.
  static const std::vector<UIVertex>& Rebuilt(Graphic* g) {
    g->Rebuild();
    return g->canvasRenderer()->vertices();
  }
  // The left x of each quad of a triangle stream.
  static std::vector<float> QuadLefts(const std::vector<UIVertex>& stream) {
    // Six vertices make one quad and the first lies on its left edge. Testing i + 5 against the
    // size, without subtracting from it, also keeps an empty stream from wrapping around.
    std::vector<float> xs;
    for (std::size_t i = 0; i + 5 < stream.size(); i += 6) xs.push_back(stream[i].position.x);
    return xs;
  }
  GameObject* canvas = nullptr;
  Font* font = nullptr;
};

TEST_F(MeshModifiersTest, LocalGradientColoursTheTopEdgeFirstOnAnImageAndOnAGlyph) {
  const Color32 white{255, 255, 255, 255}, black{0, 0, 0, 255};
  GameObject* imageObject = Element();
  Image* image = imageObject->AddComponent<Image>();
  imageObject->AddComponent<UIGradient>();
  // The image's rect is centred on the origin, so the sign of y tells the top edge from the bottom
  // one.
  for (const UIVertex& v : Rebuilt(image)) EXPECT_EQ(v.color, v.position.y > 0 ? white : black) << v.position.y;

  GameObject* textObject = Element();
  Text* text = TextOn(textObject, "a");
  textObject->AddComponent<UIGradient>();
  const auto& glyph = Rebuilt(text);
  ASSERT_EQ(glyph.size(), 6u);
  // The sign of y does not work for a glyph: it sits at the top of the rect, from about 30 to 50,
  // so both its edges are positive. Vertex 1 is a top corner and gives the height to compare with.
  const float top = glyph[1].position.y;
  for (const UIVertex& v : glyph) EXPECT_EQ(v.color, v.position.y == top ? white : black) << v.position.y;
}

TEST_F(MeshModifiersTest, GlobalGradientsOverTheRectAndTheTextArea) {
  GameObject* go = Element({100, 100});
  Image* image = go->AddComponent<Image>();
  auto* gradient = go->AddComponent<UIGradient>();
  gradient->SetGradientMode(UIGradient::GradientModeEnum::GlobalFullRect);
  gradient->SetGradientDirection(UIGradient::GradientDirectionEnum::Horizontal);
  gradient->SetColor1({0, 0, 0, 1});
  gradient->SetColor2({1, 1, 1, 1});
  // The single quad covers the whole rect, so its left and right edges get the two end colours
  // unmixed.
  for (const UIVertex& v : Rebuilt(image)) EXPECT_EQ(v.color.r, v.position.x < 0 ? 0 : 255);

  // Over the text area the glyphs' own bounds count, not the wide rect.
  GameObject* textObject = Element({400, 100});
  Text* text = TextOn(textObject, "ab");  // 20 wide at the rect's left
  auto* textGradient = textObject->AddComponent<UIGradient>();
  textGradient->SetGradientMode(UIGradient::GradientModeEnum::GlobalTextArea);
  textGradient->SetGradientDirection(UIGradient::GradientDirectionEnum::Horizontal);
  textGradient->SetColor1({0, 0, 0, 1});
  textGradient->SetColor2({1, 1, 1, 1});
  const auto& stream = Rebuilt(text);
  const float left = stream[0].position.x;
  for (const UIVertex& v : stream) {
    // Two glyphs of 10 put the edges at t = 0, 0.5 and 1. Measured over the 400-wide rect, the
    // right end would only reach 20 / 400 = 0.05, so the wrong bounds would show up as nearly
    // black.
    const float t = (v.position.x - left) / 20.0f;
    // The expected value goes through the same conversion as the mesh, so the middle edge at 0.5 x
    // 255 = 127.5 is rounded alike on both sides.
    EXPECT_EQ(v.color.r, Vantor::ToColor32({t, t, t, 1}).r) << v.position.x;
  }
}

TEST_F(MeshModifiersTest, ColourModesRoundingAndTheGraphicsAlpha) {
  struct Case {
    UIGradient::ColorModeEnum mode;
    Color initial, gradient, expected;
  };
  // Alpha is combined like the other channels, and nothing is clamped at this stage: the additive
  // row gives 1 + 1 = 2. The limit to a byte comes later, in ToColor32.
  const Case cases[] = {
      {UIGradient::ColorModeEnum::Override, {0.2f, 0.2f, 0.2f, 1}, {0.5f, 0.1f, 0, 1}, {0.5f, 0.1f, 0, 1}},
      {UIGradient::ColorModeEnum::Additive, {0.2f, 0.2f, 0.2f, 1}, {0.5f, 0.1f, 0, 1}, {0.7f, 0.3f, 0.2f, 2}},
      {UIGradient::ColorModeEnum::Multiply, {0.2f, 0.4f, 1, 0.5f}, {0.5f, 0.5f, 0, 1}, {0.1f, 0.2f, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    const Color got = UIGradient::CalculateColor(c.initial, c.gradient, c.mode);
    EXPECT_NEAR(got.r, c.expected.r, 1e-6);
    EXPECT_NEAR(got.g, c.expected.g, 1e-6);
    EXPECT_NEAR(got.b, c.expected.b, 1e-6);
    EXPECT_NEAR(got.a, c.expected.a, 1e-6);
  }
  // Halves go to the even byte: 0.5 / 255 steps.
  EXPECT_EQ(Vantor::ToColor32({0.5f / 255, 1.5f / 255, 2.5f / 255, 2}).r, 0);
  // 1.5 goes up to 2 while 0.5 above went down to 0 and 2.5 below goes down to 2, so plain
  // rounding up of halves would fail this group.
  EXPECT_EQ(Vantor::ToColor32({0.5f / 255, 1.5f / 255, 2.5f / 255, 2}).g, 2);
  EXPECT_EQ(Vantor::ToColor32({0.5f / 255, 1.5f / 255, 2.5f / 255, 2}).b, 2);
  EXPECT_EQ(Vantor::ToColor32({-1, 0, 0, 2}).a, 255);

  // A vertex alpha of 128 under a gradient alpha of 1 stays 128.
  GameObject* go = Element();
  Image* image = go->AddComponent<Image>();
  // 128 / 255 converts back to exactly byte 128, so a change in the result would come from the
  // gradient and not from rounding.
  image->SetColor({1, 1, 1, 128.0f / 255});
  go->AddComponent<UIGradient>();
  for (const UIVertex& v : Rebuilt(image)) EXPECT_EQ(v.color.a, 128);
}

TEST_F(MeshModifiersTest, LetterSpacingStepsEvenlyOverLineFeedsAndTags) {
  struct Case {
    const char* text;
    std::vector<float> lefts;
  };
  // Font 20: glyphs 10 wide; spacing 0.5 adds 10 between letters. Left aligned
  // in a 200-wide rect from x = -100.
  const Case cases[] = {
      {"abc", {-100, -80, -60}},
      {"ab\ncd", {-100, -80, -100, -80}},
      {"<b>a</b>bc", {-100, -80, -60}},
      {"<u>a", {-100, -80, -60, -40}},  // an unknown tag is shown and spaced
  };
  for (const Case& c : cases) {
    // Each case gets a new element, so spacing and text from the previous case cannot carry over.
    GameObject* go = Element({200, 100});
    Text* text = TextOn(go, c.text);
    go->AddComponent<Vantor::UILetterSpacing>()->SetSpacing(0.5f);
    EXPECT_EQ(QuadLefts(Rebuilt(text)), c.lefts) << c.text;
  }
  // No text: a warning, the mesh stays.
  LogCapture log;
  GameObject* go = Element();
  Image* image = go->AddComponent<Image>();
  go->AddComponent<Vantor::UILetterSpacing>()->SetSpacing(1);
  // The plain image is 100 wide around the origin, so its left edge stays at -50 when the modifier
  // finds no text to work with.
  EXPECT_EQ(QuadLefts(Rebuilt(image)), (std::vector<float>{-50}));
  EXPECT_TRUE(log.Has(LogType::Warning, "LetterSpacing: Missing Text component"));
}

TEST_F(MeshModifiersTest, TextExpandFillsTheWidthOverTheGeneratorsQuads) {
  // "ab\ncd" at 20: 20 wide lines in a 60-wide rect; gaps = 5 - 1 = 4, so
  // 40 / 4 = 10 per gap.
  GameObject* go = Element({60, 100});
  Text* text = TextOn(go, "ab\ncd");
  go->AddComponent<Vantor::UITextExpand>();
  // The letters would naturally start at -30 and -20. The second one on each line moves by one gap
  // of 10 to -10, and the offset starts again from zero after the line feed.
  EXPECT_EQ(QuadLefts(Rebuilt(text)), (std::vector<float>{-30, -10, -30, -10}));

  // Skips {-1}: the last character keeps the offset of the one before.
  GameObject* skipping = Element({60, 100});
  Text* skipText = TextOn(skipping, "abc");  // 30 wide; gaps = 3 - 1 - 1 = 1: 30 per gap
  skipping->AddComponent<Vantor::UITextExpand>()->skips = {-1};
  // The natural starts are -30, -20 and -10. The b moves by 30 to 10, and the skipped c opens no
  // gap of its own but still moves by the same 30 to 20, so it stays attached to b.
  EXPECT_EQ(QuadLefts(Rebuilt(skipText)), (std::vector<float>{-30, 10, 20}));

  // Already wider than the target: unchanged.
  GameObject* wide = Element({10, 100});
  Text* wideText = TextOn(wide, "abc");
  wide->AddComponent<Vantor::UITextExpand>();
  // The text is 30 wide in a rect of 10, so there is no space to share out. The glyphs keep their
  // steps of 10 and run past the right edge instead of being squeezed together.
  EXPECT_EQ(QuadLefts(Rebuilt(wideText)), (std::vector<float>{-5, 5, 15}));

  LogCapture log;
  GameObject* bare = Element();
  bare->AddComponent<Image>();
  bare->AddComponent<Vantor::UITextExpand>();
  bare->GetComponent<Image>()->Rebuild();
  // UITextExpand reports a missing text with the same message as UILetterSpacing, prefix included,
  // so a search of the log by that prefix finds both.
  EXPECT_TRUE(log.Has(LogType::Warning, "LetterSpacing: Missing Text component"));
}

TEST_F(MeshModifiersTest, FlippableMirrorsAboutTheRectCentre) {
  GameObject* go = Element({100, 50});
  // A corner pivot moves the rect's centre to (50, 25), away from the origin. Mirroring about the
  // pivot would give negative coordinates, so the test can tell the two centres apart.
  go->GetComponent<RectTransform>()->SetPivot({0, 0});  // rect from (0, 0) to (100, 50)
  Text* text = TextOn(go, "a");
  auto* flip = go->AddComponent<Vantor::UIFlippable>();
  flip->SetHorizontal(true);
  flip->SetVertical(true);
  const auto& stream = Rebuilt(text);
  // The glyph [0, 10] x [30, 50] lands on [90, 100] x [0, 20].
  float minX = 1e9f, maxY = -1e9f;
  for (const UIVertex& v : stream) {
    minX = std::min(minX, v.position.x);
    maxY = std::max(maxY, v.position.y);
  }
  // Mirroring about the centre turns x into 100 - x and y into 50 - y: the glyph's right edge 10
  // becomes 90, and its bottom edge 30 becomes 20.
  EXPECT_FLOAT_EQ(minX, 90);
  EXPECT_FLOAT_EQ(maxY, 20);
}

TEST_F(MeshModifiersTest, TheClipModifierKeepsOneMaterialAndDestroysItWithItself) {
  GameObject* go = Element();
  Image* image = go->AddComponent<Image>();
  auto* clip = go->AddComponent<Vantor::UIClipModifier>();
  Material* first = image->materialForRendering();
  EXPECT_TRUE(first->IsKeywordEnabled("ENABLE_UI_CLIP"));
  // The keyword is set on the modifier's own material. Setting it on the shared default would turn
  // clipping on for graphics that have no modifier.
  EXPECT_FALSE(Graphic::defaultGraphicMaterial()->IsKeywordEnabled("ENABLE_UI_CLIP"));
  // Asking again must return the same object; a new material for each request would pile up as
  // rendering asks for it repeatedly.
  EXPECT_EQ(image->materialForRendering(), first);
  // This reference only watches the material and does not keep it alive: it reads null once the
  // object is destroyed.
  Ref<Material> kept(first);
  Object::DestroyImmediate(clip);
  // The queue is flushed before the check, so a destroy that the modifier only scheduled has taken
  // effect too.
  ObjectRegistry::FlushPendingDestroys();
  EXPECT_EQ(kept.Get(), nullptr);
}

TEST_F(MeshModifiersTest, MirrorDoublesSimpleImagesOnlyAndTheirPreferredSize) {
  struct Case {
    Vantor::UIImageMirror::MirrorModeType mode;
    std::size_t copies;
    float preferredWidth, preferredHeight;
  };
  auto* texture = New<Texture2D>(64, 32);
  const Case cases[] = {
      {Vantor::UIImageMirror::MirrorModeType::Horizontal, 2, 128, 32},
      {Vantor::UIImageMirror::MirrorModeType::Vertical, 2, 64, 64},
      {Vantor::UIImageMirror::MirrorModeType::Quad, 4, 128, 64},
  };
  for (const Case& c : cases) {
    GameObject* go = Element({100, 100});
    Image* image = go->AddComponent<Image>();
    image->SetSprite(Sprite::Create(texture, {0, 0, 64, 32}));
    auto* mirror = go->AddComponent<Vantor::UIImageMirror>();
    mirror->SetMirrorMode(c.mode);
    const auto& stream = Rebuilt(image);
    // A simple image is one quad of six vertices, so the stream length counts the copies: 12 for
    // one axis and 24 for Quad.
    EXPECT_EQ(stream.size(), 6 * c.copies);
    // The preferred size follows the 64 x 32 sprite and not the 100 x 100 rect: a mirrored axis
    // doubles, the other keeps its size.
    EXPECT_FLOAT_EQ(mirror->preferredWidth(), c.preferredWidth);
    EXPECT_FLOAT_EQ(mirror->preferredHeight(), c.preferredHeight);
    // Every copy stays inside the rectangle.
    for (const UIVertex& v : stream) {
      EXPECT_LE(std::abs(v.position.x), 50.0f);
      EXPECT_LE(std::abs(v.position.y), 50.0f);
    }
  }
  // Horizontal: the image fills the left half, its mirror the right half.
  GameObject* go = Element({100, 100});
  Image* image = go->AddComponent<Image>();
  go->AddComponent<Vantor::UIImageMirror>();
  const auto& stream = Rebuilt(image);
  ASSERT_EQ(stream.size(), 12u);
  EXPECT_FLOAT_EQ(stream[0].position.x, -50);   // left edge
  EXPECT_FLOAT_EQ(stream[2].position.x, 0);     // its right edge at the centre
  // The mirrored quad repeats the vertex order of the first, so vertex 6 corresponds to vertex 0
  // and its x of -50 becomes 50.
  EXPECT_FLOAT_EQ(stream[6].position.x, 50);    // the mirror's left-edge vertex on the right
  EXPECT_FLOAT_EQ(stream[8].position.x, 0);

  // Sliced or filled: unchanged, and the preferred width still doubles.
  for (Image::Type type : {Image::Type::Sliced, Image::Type::Filled}) {
    GameObject* other = Element({100, 100});
    Image* sliced = other->AddComponent<Image>();
    sliced->SetSprite(Sprite::Create(texture, {0, 0, 64, 32}));
    sliced->SetType(type);
    auto* mirror = other->AddComponent<Vantor::UIImageMirror>();
    // Six vertices are still the single original quad, so no copy was added for this type.
    EXPECT_EQ(Rebuilt(sliced).size(), 6u);
    EXPECT_FLOAT_EQ(mirror->preferredWidth(), 128);
  }
}

TEST_F(MeshModifiersTest, VerticalTextFillsColumnsOfFifteenRowsOverLineFeeds) {
  GameObject* go = Element({100, 300});
  Text* text = TextOn(go, "abcdefghijklmnopq\nrs");
  auto* vertical = go->AddComponent<VirticalText>();
  const auto& stream = Rebuilt(text);
  // Seventeen letters before the line feed and two after it make 19 quads; the line feed itself
  // has none.
  ASSERT_EQ(stream.size(), 19u * 6);
  // Centre of quad q (vertices 0 and 2 of its stream six).
  auto centre = [&](int q) {
    // Vertices 0 and 2 are opposite corners of the quad, so their mean is its centre whatever the
    // glyph's size.
    const UIVertex& a = stream[static_cast<std::size_t>(q) * 6];
    const UIVertex& c = stream[static_cast<std::size_t>(q) * 6 + 2];
    return Vector2{(a.position.x + c.position.x) / 2, (a.position.y + c.position.y) / 2};
  };
  // x offset 50 - 10 = 40, y offset 150 - 10 = 140, pitch 20 both ways.
  EXPECT_EQ(centre(0), (Vector2{-40, 140}));
  // The fifteenth letter is the last that fits the column, 14 pitches of 20 below the first.
  EXPECT_EQ(centre(14), (Vector2{-40, 140 - 14 * 20}));
  EXPECT_EQ(centre(15), (Vector2{-20, 140}));  // the sixteenth starts column 1
  // Column 1 holds just p and q, yet the line feed closes it, so r goes to the top of the next one
  // at -40 + 2 x 20 = 0.
  EXPECT_EQ(centre(17), (Vector2{0, 140}));    // after the line feed, column 2
  vertical->orientation = VirticalText::PosType::righTotLeft;
  // The orientation is assigned as a plain field, so the text is told here that its mesh is out of
  // date.
  go->GetComponent<Text>()->SetVerticesDirty();
  // The two corners add up to twice the centre, so 80 means the first column now stands at x = 40,
  // the mirror of its place at -40.
  EXPECT_EQ(Rebuilt(text)[0].position.x + Rebuilt(text)[2].position.x, 80.0f);
}

}  // namespace
