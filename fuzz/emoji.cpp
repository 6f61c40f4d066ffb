// An "emoji.txt" text and a markup text from the fuzzer (split at the first
// NUL byte) go through the table build and the markup parse, with and
// without a fixed-width layout for the line breaks before long emoji. Every
// call must end, and what comes out is bounded by what went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/emoji/emoji_text_util.h"
#include "ui/tests/fixed_width_layout.h"

namespace {

using EmojiTextSpace::EmojiTextSetting;
using EmojiTextSpace::EmojiTextUtil;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view table = input.substr(0, split);
  const std::string_view markup = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  EmojiTextUtil::BuildEmojiLookUp(table);
  const auto* lookup = EmojiTextUtil::emojiLookup();
  Check(lookup != nullptr && lookup->size() <= EmojiTextUtil::maxEmojiCount);
  for (const auto& [name, info] : *lookup) {
    Check(name.size() < table.size());
    if (info.IsLongEmoji()) Check(info.emojiCount >= 1 && info.emojiCount <= EmojiTextUtil::maxLongEmojiCells);
  }

  static const std::int32_t handle = EmojiTextUtil::AllocEmojiTextHandle();
  static EmojiTest::FixedWidthLayout layout(8);
  EmojiTextSetting setting;
  setting.fontSize = 20;
  setting.emojiScale = size % 2 ? 1.5f : 1.0f;
  setting.longEmojiScale = size % 3 ? 1.0f : 0.5f;
  for (bool breaking : {false, true}) {
    layout.width = 1 + static_cast<int>(size % 13);
    setting.text = breaking ? &layout : nullptr;
    const std::string display = EmojiTextUtil::ParseText(markup, setting, handle);
    // A character turns into at most a no-break space (two bytes); a
    // bracketed name of at least two bytes into at most its cells, a size
    // tag pair and a line break.
    const std::size_t perName = static_cast<std::size_t>(EmojiTextUtil::maxLongEmojiCells) + 32;
    Check(display.size() <= 2 * markup.size() + (markup.size() / 2 + 1) * perName);
    const auto* h = EmojiTextUtil::Handle(handle);
    Check(h->indexMap.size() <= display.size());
    for (std::size_t g = 1; g < h->indexMap.size(); ++g) Check(h->indexMap[g - 1] < h->indexMap[g]);
    Check(h->emojiIndexMap.size() == h->emojiInfoDic.size());
    Check(h->offsetList.size() <= h->emojiInfoDic.size());
    for (std::int32_t glyph : EmojiTextUtil::GetEmojiIndex(handle))
      Check(glyph >= 0 && static_cast<std::size_t>(glyph) < h->indexMap.size());
  }
  return 0;
}
