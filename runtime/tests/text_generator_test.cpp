// The text layout stand-in: layouts recorded per font, characters per size,
// and the default UI font.
#include "runtime/ui/text_generator.h"

#include <gtest/gtest.h>

#include "runtime/tests/test_engine.h"

namespace RuntimeTest {
namespace {

using Runtime::Font;
using Runtime::FontData;
using Runtime::TextGenerationSettings;
using Runtime::TextGenerator;

// Layout records and the observer are static and would outlast a test. They are cleared while the
// engine still exists, before the base class destroys it.
class TextGeneratorTest : public EngineTest {
 protected:
  void TearDown() override {
    TextGenerator::ClearRecords();
    TextGenerator::SetLayoutObserver({});
    EngineTest::TearDown();
  }
};

TEST_F(TextGeneratorTest, LayoutsAreRecordedPerFontWithTheirCharactersPerSize) {
  Font* a = Runtime::New<Font>();
  Font* b = Runtime::New<Font>();
  TextGenerator generator;
  TextGenerationSettings settings;
  settings.font = a;
  settings.fontSize = 20;
  ASSERT_TRUE(generator.Populate("héllo 世界", settings));
  // Characters are counted, not bytes: the text is 13 bytes long, since "é" takes two and each
  // Chinese character three.
  EXPECT_EQ(generator.characterCount(), 8);
  settings.fontSize = 24;
  ASSERT_TRUE(generator.Populate("ok", settings));
  // The generator counts its layouts across font sizes, while the static records below are kept by
  // font.
  EXPECT_EQ(generator.layoutCount(), 2);

  const auto layouts = TextGenerator::LayoutsOf(a);
  ASSERT_EQ(layouts.size(), 2u);
  // Records come back in the order of the Populate calls.
  EXPECT_EQ(layouts[0].text, "héllo 世界");
  EXPECT_EQ(layouts[0].fontSize, 20);
  EXPECT_EQ(layouts[1].fontSize, 24);
  EXPECT_TRUE(TextGenerator::LayoutsOf(b).empty());

  // Order doesn't matter and the characters need not be neighbours, but each must have been laid
  // out at that size.
  EXPECT_TRUE(TextGenerator::HasCharacters(a, 20, "世lo"));
  EXPECT_FALSE(TextGenerator::HasCharacters(a, 24, "世"));  // another size
  EXPECT_FALSE(TextGenerator::HasCharacters(a, 20, "x"));
  EXPECT_FALSE(TextGenerator::HasCharacters(b, 20, "h"));
  TextGenerator::ClearRecords();
  EXPECT_TRUE(TextGenerator::LayoutsOf(a).empty());
}

TEST_F(TextGeneratorTest, WithoutALiveFontNothingIsLaidOut) {
  TextGenerator generator;
  TextGenerationSettings settings;
  // The settings name no font yet, so there is nothing to lay out with.
  EXPECT_FALSE(generator.Populate("text", settings));
  Font* font = Runtime::New<Font>();
  settings.font = font;
  Runtime::Object::DestroyImmediate(font);
  // The settings still hold the pointer to the destroyed font. Populate must notice this, and
  // refused calls don't raise the layout count.
  EXPECT_FALSE(generator.Populate("text", settings));
  EXPECT_EQ(generator.layoutCount(), 0);
}

TEST_F(TextGeneratorTest, MalformedUtf8CountsOneReplacementPerBadByte) {
  Font* font = Runtime::New<Font>();
  TextGenerator generator;
  TextGenerationSettings settings;
  settings.font = font;
  // In "a\xe4\xb8" the last two bytes begin a three-byte character that never ends, so each counts
  // alone: 1 + 2. With \x96 added it is one whole character. In "\xc3(" the bad byte does not
  // swallow the bracket. Empty text succeeds with 0.
  for (const auto& [text, count] : std::vector<std::pair<std::string, int>>{
           {"\xff", 1}, {"a\xe4\xb8", 3}, {"\xe4\xb8\x96", 1}, {"\xc3(", 2}, {"", 0}}) {
    ASSERT_TRUE(generator.Populate(text, settings));
    EXPECT_EQ(generator.characterCount(), count) << testing::PrintToString(text);
  }
  EXPECT_TRUE(TextGenerator::HasCharacters(font, 0, "\xef\xbf\xbd"));  // U+FFFD
}

TEST_F(TextGeneratorTest, ObserverSeesEveryLayout) {
  Font* font = Runtime::New<Font>();
  std::vector<std::string> seen;
  // Runs during Populate and captures locals of this test by reference, so no layout may happen
  // between the end of the test and the reset in TearDown.
  TextGenerator::SetLayoutObserver([&](const Font& f, const TextGenerator::LayoutRecord& r) {
    EXPECT_EQ(&f, font);
    seen.push_back(r.text);
  });
  TextGenerator generator;
  TextGenerationSettings settings;
  settings.font = font;
  generator.Populate("one", settings);
  generator.Populate("two", settings);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

TEST_F(TextGeneratorTest, DefaultFontReadsNullOnceDestroyed) {
  Font* font = Runtime::New<Font>();
  FontData::SetDefaultFont(font);
  EXPECT_EQ(FontData::defaultFont(), font);
  Runtime::Object::DestroyImmediate(font);
  // Nobody cleared the setting: it reads null because the font it refers to was destroyed.
  EXPECT_EQ(FontData::defaultFont(), nullptr);
  // The default font is process-wide, so it is reset for the tests that follow.
  FontData::SetDefaultFont(nullptr);
}

}  // namespace
}  // namespace RuntimeTest
