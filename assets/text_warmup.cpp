/*
 * Turns the texts of a settings asset into a sorted work list and feeds them to a text generator.
 * The methods share one static State: Initialize fills its list, StartWarmup or WamrupAll sets the
 * list running, and Update hands due items to LayOut. Schedule, slices and callback belong to the
 * list object; this code gives it only the slice length and the layout function. Initialize must
 * come first, because it makes the generator that LayOut needs.
 */
#include "assets/text_warmup.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "assets/text_warmup_setting.h"
#include "assets/warmup_list.h"
#include "core/srp_time.h"
#include "core/text_util/utf_text.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/clock.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {
namespace {

// Declared ahead of State, whose list takes its address, while its body needs S(), which needs
// State.
void LayOut(TextWarmup::WarmupItem& item);

struct State {
  bool isInitialized = false;
  std::unique_ptr<Runtime::TextGenerator> textGenerator;
  WarmupList<TextWarmup::WarmupItem> list{TextWarmup::kSliceSeconds, &LayOut, nullptr};
  std::int32_t totalCharCount = 0;
};

State& S() {
  // Made on first use and never deleted, so it stays valid while other statics are destroyed at
  // exit.
  static auto* state = new State();
  return *state;
}

// The result of the layout is not kept: the font now holds the characters.
void LayOut(TextWarmup::WarmupItem& item) {
  // There is no generator before Initialize or after Clear; the item is then passed over.
  if (Runtime::TextGenerator* generator = S().textGenerator.get())
    generator->Populate(item.content, item.generationSetting);
}

}  // namespace

void TextWarmup::Initialize(Runtime::AssetBundle* bundle) {
  State& s = S();
  s.isInitialized = true;
  s.textGenerator = std::make_unique<Runtime::TextGenerator>();
  // Emptied before the setting is looked up, so a failed load leaves no texts from an earlier
  // call.
  s.list.waitList.clear();
  const Runtime::Ref<TextWarmupSetting> setting =
      bundle ? bundle->LoadAsset<TextWarmupSetting>(kSettingName) : nullptr;
  if (!setting) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[TextWarmup] Initialize Fail, {0} is missing",
                              kSettingName);
    return;
  }

  // Read once for the whole list; a later change of the default font doesn't reach items already
  // queued.
  Runtime::Font* font = Runtime::FontData::defaultFont();
  std::vector<std::pair<std::int64_t, WarmupItem>> items;
  items.reserve(setting->textList.size());
  std::int64_t total = s.totalCharCount;
  for (const auto& text : setting->textList) {
    WarmupItem item;
    item.font = font;
    item.fontName = text.fontName;
    item.content = text.content;
    item.generationSetting.font = font;
    item.generationSetting.fontSize = text.fontSize;
    const std::int64_t length = TextUtil::Utf16Length(text.content);
    // Summed in 64 bits and capped, so the cast to 32 bits below can't overflow.
    total = std::min<std::int64_t>(total + length, INT32_MAX);
    items.emplace_back(length, std::move(item));
  }
  s.totalCharCount = static_cast<std::int32_t>(total);
  // A stable sort keeps texts of equal length in the setting's order.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [length, item] : items) s.list.waitList.push_back(std::move(item));
}

void TextWarmup::StartWarmup(float delay, float interval) {
  S().list.Start(delay, interval);
}

void TextWarmup::StopWarmup() {
  S().list.Stop();
}

bool TextWarmup::IsAllWamupComplete() {
  return S().list.IsAllComplete();
}

void TextWarmup::WamrupAll(Callback callback) {
  S().list.WarmupAll(std::move(callback));
}

void TextWarmup::Update() {
  S().list.Update();
}

void TextWarmup::Clear() {
  State& s = S();
  s.isInitialized = false;
  s.textGenerator.reset();
  s.list.Reset();
}

void TextWarmup::DebugLog(std::string_view info) {
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "【{0}】{1}",
                            SrpEngine::Modules::SRPTime::GetFrameCount(), info);
}

bool TextWarmup::IsInitialized() {
  return S().isInitialized;
}
bool TextWarmup::IsWarmuping() {
  return S().list.isWarmuping;
}
int TextWarmup::WaitCount() {
  return static_cast<int>(S().list.waitList.size());
}
std::vector<std::string> TextWarmup::WaitingContents() {
  std::vector<std::string> out;
  for (const WarmupItem& item : S().list.waitList) out.push_back(item.content);
  return out;
}
std::int32_t TextWarmup::TotalCharCount() {
  return S().totalCharCount;
}
const Runtime::TextGenerator* TextWarmup::textGenerator() {
  return S().textGenerator.get();
}

}  // namespace SrpEngine::WebGL
