// The text generator's glyph quads and lines, the tags it interprets, and
// texts regenerating when their font's texture is rebuilt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tests/test_engine.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/font_update_tracker.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/text.h"
#include "runtime/ui/text_generator.h"
#include "runtime/ui/vertex_helper.h"

namespace {

using namespace Runtime;
using namespace Runtime::UI;
using RuntimeTest::EngineTest;

class TextMeshTest : public EngineTest {
 protected:
  void TearDown() override {
    TextGenerator::ClearRecords();
    EngineTest::TearDown();
  }
  TextGenerationSettings Settings(Font* font, int size = 20) {
    TextGenerationSettings s;
    s.font = font;
    s.fontSize = size;
    s.lineSpacing = 1;
    s.richText = true;
    return s;
  }
  // The left x of each quad (its first vertex is the top-left).
  static std::vector<float> QuadLefts(const TextGenerator& g) {
    std::vector<float> xs;
    for (std::size_t i = 0; i < g.verts().size(); i += 4) xs.push_back(g.verts()[i].position.x);
    return xs;
  }
};

TEST_F(TextMeshTest, OneQuadPerDisplayCharacterAndNoneForTabsLineFeedsOrInterpretedTags) {
  Font* font = New<Font>();
  struct Case {
    const char* text;
    int quads;
  };
  const Case cases[] = {
      {"abc", 3},
      {"a\tb\nc", 3},
      {"<b>ab</b>", 2},
      {"<color=#ff0000>x</color>y", 2},
      {"<size=12>x</size>", 1},
      {"<size=big>x</size>", 18},                  // not an integer: shown
      {"<b>x", 4},                                  // unpaired: shown
      {"<u>x</u>", 8},                              // unknown: shown
      {"<c>x</c>", 8},                              // "</c>" closes only a tag named "c"
      {"<b><i>x</b></i>", 8},                       // "</b>" passes over "<i>", which then stays shown
      {"<b>a<b>b</b>c</b>", 3},                     // nested tags of one name
      {"世界", 2},
  };
  for (const Case& c : cases) {
    TextGenerator g;
    ASSERT_TRUE(g.Populate(c.text, Settings(font))) << c.text;
    EXPECT_EQ(g.characterCountVisible(), c.quads) << c.text;
    EXPECT_EQ(g.verts().size(), static_cast<std::size_t>(c.quads) * 4) << c.text;
  }
  // Without rich text every character of a tag is shown.
  TextGenerator plain;
  TextGenerationSettings s = Settings(font);
  s.richText = false;
  ASSERT_TRUE(plain.Populate("<b>a</b>", s));
  EXPECT_EQ(plain.characterCountVisible(), 8);
}

TEST_F(TextMeshTest, TheDefaultFontIsFixedWidthWithWideCharactersDoubleAndAPackedTableWins) {
  Font* font = New<Font>();
  TextGenerator g;
  ASSERT_TRUE(g.Populate("a世b", Settings(font, 20)));
  EXPECT_EQ(QuadLefts(g), (std::vector<float>{0, 10, 30}));
  EXPECT_FLOAT_EQ(g.preferredWidth(), 40);

  // The table is at the font's own size (16) and scales with the size set.
  font->SetGlyphs({{'a', 8, 16}});
  ASSERT_TRUE(g.Populate("ab", Settings(font, 32)));
  EXPECT_EQ(QuadLefts(g), (std::vector<float>{0, 16}));
  EXPECT_FLOAT_EQ(g.verts()[0].position.y - g.verts()[3].position.y, 32);
  EXPECT_FLOAT_EQ(g.preferredWidth(), 32);
}

TEST_F(TextMeshTest, LinesStartAtLineFeedsCountingTagCharactersAndAreAligned) {
  Font* font = New<Font>();
  TextGenerator g;
  TextGenerationSettings s = Settings(font, 20);
  s.generationExtents = {100, 100};
  s.pivot = {0.5f, 0.5f};
  s.textAnchor = 1;  // upper centre
  s.lineSpacing = 1.5f;
  ASSERT_TRUE(g.Populate("<b>ab</b>\ncdef", s));
  ASSERT_EQ(g.lines().size(), 2u);
  EXPECT_EQ(g.lines()[0].startCharIdx, 0);
  EXPECT_EQ(g.lines()[1].startCharIdx, 10);
  EXPECT_FLOAT_EQ(g.lines()[0].topY, 50);
  EXPECT_FLOAT_EQ(g.lines()[1].topY, 20);
  // "ab" is 20 wide, "cdef" 40, both centred in [-50, 50].
  EXPECT_EQ(QuadLefts(g), (std::vector<float>{-10, 0, -20, -10, 0, 10}));
  EXPECT_FLOAT_EQ(g.preferredWidth(), 40);
  EXPECT_EQ(g.characterCount(), 14);
}

TEST_F(TextMeshTest, ATextMeshIsItsGlyphQuadsAndARebuiltFontTextureRegeneratesItsTexts) {
  Font* font = New<Font>();
  Font* other = New<Font>();
  GameObject* root = GameObject::Create("canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  GameObject* go = GameObject::Create("label");
  go->AddComponent<RectTransform>()->SetSizeDelta({200, 40});
  go->transform()->SetParent(root->transform(), false);
  go->AddComponent<CanvasRenderer>();
  Text* text = go->AddComponent<Text>();
  text->SetFont(font);
  text->SetText("a\nb");
  text->Rebuild();
  EXPECT_EQ(text->canvasRenderer()->vertices().size(), 12u);  // two quads as triangles
  EXPECT_EQ(text->cachedTextGenerator().lines().size(), 2u);

  const int before = text->vertexRebuildRequests();
  EXPECT_EQ(FontUpdateTracker::RebuildForFont(other), 0);
  EXPECT_EQ(FontUpdateTracker::RebuildForFont(font), 1);
  EXPECT_EQ(text->vertexRebuildRequests(), before + 1);
  go->SetActive(false);
  EXPECT_EQ(FontUpdateTracker::RebuildForFont(font), 0);
  go->SetActive(true);
  Object::Destroy(go);
  engine->RunFrame();
  EXPECT_EQ(FontUpdateTracker::RebuildForFont(font), 0);
}

}  // namespace
