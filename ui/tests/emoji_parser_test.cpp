// The emoji markup: display texts, the glyph-to-position map and the marks
// of each glyph, the line breaks before long emoji, and the handle pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/log.h"
#include "ui/emoji/emoji_text_util.h"
#include "ui/tests/fixed_width_layout.h"

namespace {

using EmojiTextSpace::EmojiInfo;
using EmojiTextSpace::EmojiTextSetting;
using EmojiTextSpace::EmojiTextUtil;

// Feeds marked-up strings to the parser, compares the display text, then reads back through the
// handle what each glyph carries. ParseText fills the handle, so a parse has to come before the
// queries. The lookup table and the handle pool are static; the fixture builds the table before
// each test and drops it afterwards. In this table the last column holds flags: 1 for a normal
// emoji, 2 for a big one, 4 for a long one, and 9 is 8 plus 1.
constexpr const char* kTable =
    "id\tname\tcount\tx\ty\tsize_x\tsize_y\tadvanced\n"
    "1\tsmile\t1\t0\t0\t0.0625\t0.0625\t1\n"
    "2\tbig\t1\t0.0625\t0\t0.0625\t0.0625\t2\n"
    "3\tlong3\t3\t0\t0.0625\t0.0625\t0.0625\t4\n"
    "4\tfixed\t1\t0.125\t0\t0.0625\t0.0625\t9\n";

// What one glyph carries.
struct Mark {
  std::string emoji;  // the table name of its emoji cell
  // -1 is a real value, a button without a number, so absence needs another one.
  int button = -2;         // -2: no button bit
  int line = -2;           // -2: no underline bit
  bool flash = false;
  bool operator==(const Mark&) const = default;
};

Mark Emoji(std::string name, int button = -2) { return {std::move(name), button, -2, false}; }
Mark Button(int index) { return {"", index, -2, false}; }
Mark Line(int index) { return {"", -2, index, false}; }
Mark Flash() { return {"", -2, -2, true}; }

// Lets gtest print a Mark when a comparison fails. It is found by argument-dependent lookup, so it
// has to stay in the namespace of Mark.
std::ostream& operator<<(std::ostream& out, const Mark& m) {
  return out << "{emoji '" << m.emoji << "', button " << m.button << ", line " << m.line << ", flash " << m.flash
             << "}";
}

class EmojiParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmojiTextUtil::BuildEmojiLookUp(kTable);
    handle = EmojiTextUtil::AllocEmojiTextHandle();
    setting.fontSize = 20;
  }
  void TearDown() override {
    EmojiTextUtil::ReleaseEmojiTextHandle(handle);
    EmojiTextUtil::ResetEmojiLookUp();
  }

  std::vector<int> IndexMap() const {
    std::vector<int> out;
    int p = 0;
    for (int g = 0; EmojiTextUtil::TryGetNewIndex(handle, g, p); ++g) out.push_back(p);
    return out;
  }
  Mark MarkOf(int glyph) const {
    Mark m;
    EmojiInfo info;
    if (EmojiTextUtil::TryGetEmojiInfo(handle, glyph, info)) {
      // The handle gives the cell data and not the name, so the name is found by comparing whole
      // entries. This needs rows in kTable that differ from one another; of two equal rows the one
      // visited last would win.
      for (const auto& [name, entry] : *EmojiTextUtil::emojiLookup())
        if (entry == info) m.emoji = name;
    } else {
      EXPECT_EQ(info, EmojiInfo::Empty);
    }
    int index = 0;
    if (EmojiTextUtil::TryGetButtonIndex(handle, glyph, index)) m.button = index;
    if (EmojiTextUtil::TryGetUnderLineIndex(handle, glyph, index)) m.line = index;
    m.flash = EmojiTextUtil::IsFlash(handle, glyph);
    return m;
  }

  std::int32_t handle = -1;
  EmojiTextSetting setting;
};

TEST_F(EmojiParserTest, TheEdgeList) {
  struct Case {
    const char* source;
    float emojiScale;
    std::string display;
    std::vector<int> indexMap;
    std::vector<std::pair<int, Mark>> marks;  // glyphs with marks; the rest carry none
  };
  const Mark smile = Emoji("smile");
  const Mark long3 = Emoji("long3");
  // The index map gives each visible glyph's position in the display text, counting the tags kept
  // in it. At scale 1.5 the smile gets size 20 * 1.5 = 30, the opening size tag takes positions 0
  // to 8, and the glyph maps to 9; a bold tag in front adds three and makes it 12. A bold or
  // colour tag that is not closed stays visible and its characters get positions too. An emoji
  // inside a line span carries no underline mark.
  const std::vector<Case> cases = {
      {"a b", 1, "a\u00A0b", {0, 1, 2}, {}},
      // Positions count characters, not bytes.
      {"\u00E9 [smile]\u00E9", 1, "\u00E9\u00A0%\u00E9", {0, 1, 2, 3}, {{2, smile}}},
      {"[!smile]", 1, "[smile]", {0, 1, 2, 3, 4, 5, 6}, {}},
      {"[nope]", 1, "[nope]", {0, 1, 2, 3, 4, 5}, {}},
      {"[smile]", 1.5f, "<size=30>%</size>", {9}, {{0, smile}}},
      {"[smile]", 1, "%", {0}, {{0, smile}}},
      {"[big]", 1.5f, "%", {0}, {{0, Emoji("big")}}},
      {"[fixed]", 1.5f, "%", {0}, {{0, Emoji("fixed")}}},
      {"[long3]", 1, "%%%", {0, 1, 2}, {{0, long3}, {1, long3}, {2, long3}}},
      {"<button><7>Go</button>", 1, "Go", {0, 1}, {{0, Button(7)}, {1, Button(7)}}},
      {"<button>Go</button>", 1, "Go", {0, 1}, {{0, Button(-1)}, {1, Button(-1)}}},
      {"<button><x>Go</button>", 1, "<x>Go", {0, 1, 2, 3, 4},
       {{0, Button(-1)}, {1, Button(-1)}, {2, Button(-1)}, {3, Button(-1)}, {4, Button(-1)}}},
      {"<button><2>[smile]</button>!", 1, "%!", {0, 1}, {{0, Emoji("smile", 2)}}},
      {"<line>a</line>b<line>c</line>", 1, "abc", {0, 1, 2}, {{0, Line(0)}, {2, Line(1)}}},
      {"<line>a[smile]b</line>", 1, "a%b", {0, 1, 2}, {{0, Line(0)}, {1, smile}, {2, Line(0)}}},
      {"<flash>f</flash>g", 1, "fg", {0, 1}, {{0, Flash()}}},
      {"<color=red>x</color>", 1, "<color=red>x</color>", {11}, {}},
      {"<b>x", 1, "<b>x", {0, 1, 2, 3}, {}},
      {"<b>a b", 1, "<b>a\u00A0b", {0, 1, 2, 3, 4, 5}, {}},
      {"</line><line>a</line>", 1, "a", {0}, {}},
      {"ab[sm", 1, "ab[sm", {0, 1, 2, 3, 4}, {}},
      {"a<b", 1, "a<b", {0, 1, 2}, {}},
      {"[a<b>c]", 1, "[a<b>c]", {0, 1, 2, 3, 4, 5, 6}, {}},
      // Closing tags pair as the text generator pairs them: by the whole name.
      {"<color=red>x</c>", 1, "<color=red>x</c>", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}},
      {"<foo>x</foo>", 1, "<foo>x</foo>", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}},
      {"<color=red><foo>x</color>", 1, "<color=red><foo>x</color>", {11, 12, 13, 14, 15, 16}, {}},
      // A closing tag belongs to the tag it closes, not to a newer open one.
      {"<foo><color=red><i>x</color>", 1, "<foo><color=red><i>x</color>", {0, 1, 2, 3, 4, 16, 17, 18, 19}, {}},
      {"<b>[smile]</b>", 1.5f, "<b><size=30>%</size></b>", {12}, {{0, smile}}},
  };
  // One handle serves all the cases, so each comparison also shows that a parse replaces what the
  // previous one stored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    setting.emojiScale = c.emojiScale;
    EXPECT_EQ(EmojiTextUtil::ParseText(c.source, setting, handle), c.display);
    EXPECT_EQ(IndexMap(), c.indexMap);
    for (int g = 0; g < static_cast<int>(c.indexMap.size()); ++g) {
      Mark expected;
      for (const auto& [glyph, mark] : c.marks)
        if (glyph == g) expected = mark;
      EXPECT_EQ(MarkOf(g), expected) << "glyph " << g;
    }
  }
}

TEST_F(EmojiParserTest, EmojiSizes) {
  struct Case {
    const char* name;
    float scale, big, longScale;
    int size;
  };
  // The size is the font size times the scale for the emoji's kind, cut to an integer: 20 * 0.99 =
  // 19.8 gives 19. -1 means no size applies: the scale is 1, only another kind's scale is set, or
  // the entry has flags 9. A scale of 1e30 also gives -1, as the product does not fit an int.
  for (const Case& c : {Case{"smile", 1.5f, 1, 1, 30}, Case{"smile", 1, 2, 2, -1}, Case{"big", 1, 2, 1, 40},
                        Case{"big", 1.5f, 1, 1, -1}, Case{"long3", 1, 1, 0.99f, 19}, Case{"fixed", 2, 2, 2, -1},
                        Case{"smile", 1e30f, 1, 1, -1}}) {
    SCOPED_TRACE(c.name);
    setting.emojiScale = c.scale;
    setting.bigEmojiScale = c.big;
    setting.longEmojiScale = c.longScale;
    EXPECT_EQ(EmojiTextUtil::GetEmojiSize(setting, EmojiTextUtil::emojiLookup()->at(c.name)), c.size);
  }
}

TEST_F(EmojiParserTest, TextsPassUnchangedWithoutATableOrAHandle) {
  EXPECT_EQ(EmojiTextUtil::ParseText("[smile]", setting, 9999), "[smile]");
  EmojiTextUtil::ResetEmojiLookUp();
  EXPECT_EQ(EmojiTextUtil::ParseText("a [smile]", setting, handle), "a [smile]");
  EXPECT_TRUE(IndexMap().empty());
  EmojiTextUtil::BuildEmojiLookUp(kTable);
  EXPECT_EQ(EmojiTextUtil::ParseText("", setting, handle), "");
}

TEST_F(EmojiParserTest, ALongEmojiThatWouldSplitMovesToTheNextLine) {
  EmojiTest::FixedWidthLayout layouter(8);
  setting.text = &layouter;
  setting.workingRowWidth = 100.0f;
  // Seven letters leave one free column of eight, so the emoji would be cut after its first cell.
  // The break goes in front of it and keeps all three cells together.
  EXPECT_EQ(EmojiTextUtil::ParseText("abcdefg[long3]x", setting, handle), "abcdefg\n%%%x");
  EXPECT_EQ(layouter.layouts, 2);  // once before, once after the break
  EXPECT_EQ(layouter.lastAreaWidth, 100.0f);
  // These positions leave the inserted break out: x stands at 11 in the returned string but maps
  // to 10, and its line offset of 1 makes up the difference.
  EXPECT_EQ(IndexMap(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(EmojiTextUtil::Handle(handle)->offsetList, std::vector<int>{7});
  EXPECT_EQ(EmojiTextUtil::GetLineOffset(handle, 6), 0);
  for (int p : {7, 8, 10}) EXPECT_EQ(EmojiTextUtil::GetLineOffset(handle, p), 1) << p;
  // IsSameLine takes positions without breaks but reads a layout of the text with them, so the
  // final string is laid out here.
  const auto& layout = layouter.Layout("abcdefg\n%%%x", 100.0f, 0.0f);
  EXPECT_FALSE(EmojiTextUtil::IsSameLine(handle, &layout, 6, 7));
  EXPECT_TRUE(EmojiTextUtil::IsSameLine(handle, &layout, 7, 9));
  EXPECT_TRUE(EmojiTextUtil::IsSameLine(handle, &layout, 0, 6));
  EXPECT_FALSE(EmojiTextUtil::IsSameLine(handle, &layout, 0, 99));  // no such glyph
  EXPECT_EQ(EmojiTextUtil::GetEmojiIndex(handle), (std::vector<int>{7, 8, 9}));

  // One that fits stays; the layout runs once.
  layouter.layouts = 0;
  EXPECT_EQ(EmojiTextUtil::ParseText("ab[long3]x", setting, handle), "ab%%%x");
  EXPECT_EQ(layouter.layouts, 1);
  EXPECT_TRUE(EmojiTextUtil::Handle(handle)->offsetList.empty());
  // Without long emoji nothing is laid out.
  layouter.layouts = 0;
  // Twelve glyphs overflow the row of eight, yet a one-cell emoji cannot be split, so no layout is
  // needed.
  EmojiTextUtil::ParseText("abcdefghijk[smile]", setting, handle);
  EXPECT_EQ(layouter.layouts, 0);
}

TEST_F(EmojiParserTest, TwoLongEmojiEachGetTheirBreak) {
  // With four columns the first emoji and d fill a row, and e and f begin another, so the second
  // emoji's place is known only once the first break is in.
  EmojiTest::FixedWidthLayout layouter(4);
  setting.text = &layouter;
  setting.workingRowWidth = 100.0f;
  // After the first break the second starts at the third column of its line.
  EXPECT_EQ(EmojiTextUtil::ParseText("abc[long3]def[long3]", setting, handle), "abc\n%%%def\n%%%");
  // Positions without breaks again: three letters precede the first emoji, and 3 + 3 + 3 = 9
  // glyphs precede the second. From 9 on, two breaks lie ahead of a glyph.
  EXPECT_EQ(EmojiTextUtil::Handle(handle)->offsetList, (std::vector<int>{3, 9}));
  EXPECT_EQ(EmojiTextUtil::GetLineOffset(handle, 8), 1);
  EXPECT_EQ(EmojiTextUtil::GetLineOffset(handle, 9), 2);
}

TEST(EmojiHandlePoolTest, TheHigherFreeIdIsReusedFirst) {
  // The pool is process-wide: take the ids earlier users freed first.
  std::vector<std::int32_t> taken;
  // Allocates until the pool grows, which shows that no freed id was left. The count is read again
  // before each allocation, so the growth belongs to the last one.
  for (std::size_t before = EmojiTextUtil::HandleCount();; before = EmojiTextUtil::HandleCount()) {
    taken.push_back(EmojiTextUtil::AllocEmojiTextHandle());
    if (EmojiTextUtil::HandleCount() > before) break;
  }
  // Gives back the id that made the pool grow. It is now the only free one, so the ids expected
  // below start with it.
  EmojiTextUtil::ReleaseEmojiTextHandle(taken.back());
  taken.pop_back();
  std::vector<std::int32_t> ids;
  const auto base = static_cast<std::int32_t>(EmojiTextUtil::HandleCount()) - 1;
  for (int i = 0; i < 3; ++i) ids.push_back(EmojiTextUtil::AllocEmojiTextHandle());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{base, base + 1, base + 2}));
  EmojiTextUtil::ReleaseEmojiTextHandle(base);
  EmojiTextUtil::ReleaseEmojiTextHandle(base + 1);
  // With base and base + 1 both free, the higher comes out first. Once both are taken again, the
  // pool has to grow to base + 3.
  EXPECT_EQ(EmojiTextUtil::AllocEmojiTextHandle(), base + 1);
  EXPECT_EQ(EmojiTextUtil::AllocEmojiTextHandle(), base);
  EXPECT_EQ(EmojiTextUtil::AllocEmojiTextHandle(), base + 3);
  for (std::int32_t id : taken) EmojiTextUtil::ReleaseEmojiTextHandle(id);

  Runtime::LogCapture log;
  const std::string count = std::to_string(EmojiTextUtil::HandleCount());
  EmojiTextUtil::ReleaseEmojiTextHandle(base + 10);
  EmojiTextUtil::ReleaseEmojiTextHandle(-1);
  EXPECT_EQ(log.Texts(Runtime::LogType::Error),
            (std::vector<std::string>{"ReleaseEmojiTextHandle out of list Index:" + std::to_string(base + 10) +
                                          " ListCount:" + count,
                                      "ReleaseEmojiTextHandle out of list Index:-1 ListCount:" + count}));
  for (std::int32_t id = base; id < base + 4; ++id) EmojiTextUtil::ReleaseEmojiTextHandle(id);
}

TEST(EmojiHandlePoolTest, ReleaseClearsTheHandle) {
  EmojiTextUtil::BuildEmojiLookUp(kTable);
  const std::int32_t id = EmojiTextUtil::AllocEmojiTextHandle();
  EmojiTextSetting setting;
  EmojiTextUtil::ParseText("<button><1>[smile]</button>", setting, id);
  EXPECT_FALSE(EmojiTextUtil::Handle(id)->indexMap.empty());
  EmojiTextUtil::ReleaseEmojiTextHandle(id);
  // The record can still be read after its release. It must be empty, or the next owner of the id
  // would inherit this text's glyph data.
  const auto* handle = EmojiTextUtil::Handle(id);
  EXPECT_TRUE(handle->indexMap.empty() && handle->charInfoDic.empty() && handle->emojiInfoDic.empty() &&
              handle->emojiIndexMap.empty());
  EmojiTextUtil::ResetEmojiLookUp();
}

}  // namespace
