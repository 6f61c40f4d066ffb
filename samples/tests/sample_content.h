// The packed sample as the client's update server serves it: the manifest,
// the Lua bundle list and every bundle opened with the runtime.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/pools/pool_asset_types.h"
#include "actors/render/actor_render.h"
#include "assets/asset_settings_types.h"
#include "audio/audio_types.h"
#include "render/pipeline/pipeline_project.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "ui/ui_components.h"
#include "world/scene_components.h"

namespace SampleTest {

namespace fs = std::filesystem;

inline fs::path UpdateDir() {
  return GAME_SAMPLE_UPDATE_DIR;
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One line of the manifest or of the Lua bundle list.
struct ListedBundle {
  std::string name;
  std::string md5;
  std::uint64_t size = 0;
  int assetCount = 0;
  std::vector<std::string> dependencies;
  bool lua = false;
  // Where the update server has it.
  fs::path File() const { return UpdateDir() / ((lua ? "LuaAssetBundle/" : "") + name + "_" + md5 + ".ab"); }
};

// "name md5 size count dep..." lines; the Lua list's line 0 (its suffix
// fragments) is left out.
inline std::vector<ListedBundle> ReadList(const fs::path& path, bool lua) {
  std::vector<ListedBundle> out;
  std::istringstream lines(ReadText(path));
  std::string line;
  if (lua) std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    ListedBundle b;
    b.lua = lua;
    fields >> b.name >> b.md5 >> b.size >> b.assetCount;
    for (std::string dep; fields >> dep;) b.dependencies.push_back(dep);
    out.push_back(b);
  }
  return out;
}

inline std::string Version() {
  return ReadText(UpdateDir() / "version.txt");
}
inline std::string AssetVersion() {
  const std::string v = Version();
  return v.substr(0, v.find('_'));
}
inline std::string LuaVersion() {
  const std::string v = Version();
  return v.substr(v.find('_') + 1);
}

// A fresh engine with every listed bundle open, and a log capture.
class SampleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SrpEngine::WebGL::RegisterAssetSettingsTypes();
    // The pools' own kinds (actor part data, the animation controller setting).
    SrpEngine::WebGL::RegisterPoolAssetTypes();
    Qel::Rendering::SRP::RegisterPipelineSettingsTypes();
    Vantor::RegisterAudioTypes();
    RegisterActorTypes();
    RegisterWorldComponents();
    RegisterUIOrderComponents();
    engine.Start();
    manifest = ReadList(UpdateDir() / ("AssetBundle.txt_" + AssetVersion() + ".txt"), false);
    luaList = ReadList(UpdateDir() / "LuaAssetBundle" / ("lua_md5_list.txt_" + LuaVersion()), true);
    ASSERT_FALSE(manifest.empty());
    ASSERT_FALSE(luaList.empty());
    // All open before any asset is read, so that references to other bundles resolve.
    for (const auto* list : {&manifest, &luaList}) {
      for (const ListedBundle& b : *list) {
        Runtime::AssetBundle* bundle = Runtime::AssetBundle::LoadFromFile(b.File());
        ASSERT_NE(bundle, nullptr) << b.name;
        bundles[b.name] = bundle;
      }
    }
  }
  void TearDown() override { Runtime::AssetBundle::UnloadAllAssetBundles(true); }

  Runtime::AssetBundle* Bundle(const std::string& name) {
    auto it = bundles.find(name);
    return it == bundles.end() ? nullptr : it->second;
  }
  bool InManifest(const std::string& name) const {
    for (const ListedBundle& b : manifest)
      if (b.name == name) return true;
    return false;
  }

  Runtime::LogCapture log;
  Runtime::FakeClock clock{1.0f / 30};
  Runtime::Engine engine{clock};
  std::vector<ListedBundle> manifest;
  std::vector<ListedBundle> luaList;
  std::map<std::string, Runtime::AssetBundle*> bundles;
};

}  // namespace SampleTest
