/*
 * Fetches the emoji material from a downloaded bundle and keeps it for later draws, and passes the
 * table text on to EmojiTextUtil. The load state and the material live in one shared State:
 * TryLoadEmoji claims the load, the download's callback fills or gives up that claim, and
 * OnGameStop clears both. Building the table does not touch that state.
 */
#include "ui/emoji/emoji_texts.h"

#include <string>

#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "core/device/system_infos.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/resources.h"
#include "runtime/assets/text_asset.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "ui/emoji/emoji_text_util.h"

namespace EmojiTextSpace {
namespace {

using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::LoadResult;
using SrpEngine::WebGL::WebGLBundleCache;
using SrpEngine::WebGL::WebGLLoadUtility;

struct State {
  EmojiTexts::LoadState loadState = EmojiTexts::LoadState::None;
  // Held for the engine's unused-asset sweep while this keeps it, as a
  // script-side reference would.
  Runtime::Ref<Runtime::Material> emojiMat;
};

State& S() {
  // The object is never deleted, so no destructor touches the material at program exit.
  static auto* state = new State();
  return *state;
}

// Undoes the load callback's Hold before unloading, then clears the reference; with no material
// both calls are skipped.
void DropMaterial() {
  State& s = S();
  if (Runtime::Material* mat = s.emojiMat.Get()) {
    Runtime::Resources::Unhold(mat);
    Runtime::Resources::UnloadAsset(mat);
  }
  s.emojiMat.Reset(nullptr);
}

}  // namespace

void EmojiTexts::Initialize() {}

void EmojiTexts::LoadAndBuildEmojiSetting(Runtime::AssetBundle* assetBundle) {
  auto* text = assetBundle ? assetBundle->LoadAsset<Runtime::TextAsset>(kTableName) : nullptr;
  if (!text) {
    Runtime::Debug::LogError("[EmojiTexts] the settings bundle holds no emoji.txt");
    return;
  }
  EmojiTextUtil::BuildEmojiLookUp(text->text());
}

void EmojiTexts::TryLoadEmoji() {
  State& s = S();
  if (s.loadState != LoadState::None || !SrpEngine::SystemInfos::s_isAssetBundle) return;
  s.loadState = LoadState::Loading;
  WebGLLoadUtility::DownloadAssetBundle(
      kBundleName,
      [](Runtime::AssetBundle* bundle, LoadResult) {
        State& state = S();
        if (!bundle) {
          Runtime::Debug::LogError(Runtime::Format("[EmojiTexts] TryLoadEmoj 失败: {0}", kBundleName));
          // Back to None, so that a later TryLoadEmoji can start the download again.
          state.loadState = LoadState::None;
          return;
        }
        state.loadState = LoadState::Loaded;
        // An earlier material is let go before the reference is overwritten, which keeps each Hold
        // paired with one Unhold.
        DropMaterial();
        if (auto* mat = bundle->LoadAsset<Runtime::Material>(kMaterialName)) {
          state.emojiMat.Reset(mat);
          Runtime::Resources::Hold(mat);
        }
        WebGLBundleCache::TryAssetBundleUnloadFalse(kBundleName);
      },
      LoadPriority::Normal);
}

void EmojiTexts::TryLoadEmojiEditor() {}

Runtime::Material* EmojiTexts::TryGetEmojiMat() { return S().emojiMat.Get(); }

void EmojiTexts::OnGameStop() {
  S().loadState = LoadState::None;
  DropMaterial();
}

EmojiTexts::LoadState EmojiTexts::loadState() { return S().loadState; }

}  // namespace EmojiTextSpace
