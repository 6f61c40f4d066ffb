// The process-wide resources behind emoji text: the emoji table, built from
// the settings bundle's "emoji.txt", and the one material every emoji text
// draws with, loaded from the bundle "uis/emoji". The host calls in at
// start-up, when the settings bundle has arrived, and on restart. Main
// thread only.
#pragma once

#include <string_view>

#include "runtime/scene/object.h"

namespace Runtime {
class AssetBundle;
class Material;
}  // namespace Runtime

namespace EmojiTextSpace {

class EmojiTexts {
 public:
  enum class LoadState { None = 0, Loading = 1, Loaded = 2 };

  static constexpr std::string_view kBundleName = "uis/emoji";
  static constexpr std::string_view kMaterialName = "uiemoji.mat";
  static constexpr std::string_view kTableName = "emoji.txt";

  static void Initialize();
  // Builds the emoji table from the bundle's "emoji.txt".
  static void LoadAndBuildEmojiSetting(Runtime::AssetBundle* assetBundle);
  // Starts the one load of the material when none is loading or loaded and
  // the game runs from bundles; returns at once.
  static void TryLoadEmoji();
  // The hook for running without bundles: nothing in this build.
  static void TryLoadEmojiEditor();
  static Runtime::Material* TryGetEmojiMat();
  // Back to no material: the loaded one is unloaded from memory. The table stays.
  static void OnGameStop();

  static LoadState loadState();
  static Runtime::Material* emojiMat() { return TryGetEmojiMat(); }
};

}  // namespace EmojiTextSpace
