// Shared by the asset tests: the packed fixtures, the test's component and
// settings types, and a fixture with a fresh engine and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/asset_types.h"
#include "runtime/render/material.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/assets/sprite.h"
#include "runtime/scene/component.h"
#include "runtime/log.h"
#include "runtime/tests/test_engine.h"

namespace AssetsTest {

using namespace Runtime;

// A component with one field of each kind the templates use.
class TestRenderer final : public Behaviour {
  RUNTIME_OBJECT(TestRenderer, Behaviour)
 public:
  TestRenderer() = default;
  TestRenderer(const TestRenderer&) = default;
  // Static, so that tests can count Awake calls without holding the instance; SetUp sets it back
  // to 0 for each test.
  static inline int awakeCount = 0;
  void Awake() override { ++awakeCount; }

  Ref<Material> material;
  Ref<Transform> target;
  Ref<GameObject> other;
  Ref<TestRenderer> peer;
  int count = 0;
  std::string label;
  glm::vec3 offset{0, 0, 0};
  std::vector<Ref<Material>> extra;

  // Only fields listed here are filled from a bundle or seen by code that follows references, such
  // as the unused-asset sweep. A new field must be added here as well.
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "material", material);
    Visit(v, "target", target);
    Visit(v, "other", other);
    Visit(v, "peer", peer);
    Visit(v, "count", count);
    Visit(v, "label", label);
    Visit(v, "offset", offset);
    Visit(v, "extra", extra);
  }
};

// A plain value and not an engine object, so its VisitFields is not virtual; it is used as the
// element type of TestSetting's items.
struct TestItem {
  int id = 0;
  std::string label;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "id", id);
    Visit(v, "label", label);
  }
};

class TestSetting final : public ScriptableObject {
  RUNTIME_OBJECT(TestSetting, ScriptableObject)
 public:
  TestSetting() = default;
  TestSetting(const TestSetting&) = default;
  std::string title;
  int count = 0;
  float ratio = 0;
  // Has 64 bits so that a test can store a number too large for an int.
  std::int64_t big = 0;
  bool enabled = false;
  glm::vec3 offset{0, 0, 0};
  std::vector<std::string> tags;
  std::vector<TestItem> items;
  Ref<Sprite> icon;
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "title", title);
    Visit(v, "count", count);
    Visit(v, "ratio", ratio);
    Visit(v, "big", big);
    Visit(v, "enabled", enabled);
    Visit(v, "offset", offset);
    Visit(v, "tags", tags);
    Visit(v, "items", items);
    Visit(v, "icon", icon);
  }
};

// Records the value its hook saw: the hook runs after the fields are filled.
class HookedSetting final : public ScriptableObject {
  RUNTIME_OBJECT(HookedSetting, ScriptableObject)
 public:
  HookedSetting() = default;
  HookedSetting(const HookedSetting&) = default;
  static inline int enableCount = 0;
  static inline int disableCount = 0;
  // Starts at -1, which differs from the default of value, so a hook that never ran can be told
  // from one that ran before the fields were filled.
  static inline int lastValue = -1;
  int value = 0;
  void OnEnable() override {
    ++enableCount;
    lastValue = value;
  }
  void OnDisable() override { ++disableCount; }
  void VisitFields(FieldVisitor& v) override { Visit(v, "value", value); }
};

inline std::filesystem::path ServerDir() {
  return std::filesystem::path(GAME_TEST_DATA_DIR) / "assets/server";
}
inline std::filesystem::path PackagedDir() {
  return std::filesystem::path(GAME_TEST_DATA_DIR) / "assets/packaged";
}

// Binary mode keeps line endings and bundle bytes as they are. A file that cannot be opened gives
// an empty string, not an error.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::string text = ReadText(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Empty pieces are kept: "a,,b" split at a comma gives "a", "" and "b", and an empty text gives
// one empty piece.
inline std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// The update-server path of a bundle, found through the manifest or the Lua list.
inline std::filesystem::path BundlePath(const std::string& name) {
  // Each list is paired with the folder its bundles lie in, and the first list is searched first.
  for (auto [list, prefix] : {std::pair{"AssetBundle.txt_1.0.0.txt", ""},
                              std::pair{"LuaAssetBundle/lua_md5_list.txt_2.0.0", "LuaAssetBundle/"}}) {
    for (const std::string& line : Split(ReadText(ServerDir() / list), '\n')) {
      std::vector<std::string> fields = Split(line, ' ');
      // A line needs at least four fields, which skips blank ones, and the name must match
      // exactly. The second field becomes part of the file name: "anim" with "x" there gives
      // "anim_x.ab".
      if (fields.size() >= 4 && fields[0] == name)
        return ServerDir() / (std::string(prefix) + name + "_" + fields[1] + ".ab");
    }
  }
  // Marks the test as failed but does not stop it, so the caller goes on with an empty path.
  ADD_FAILURE() << "no bundle " << name << " in the fixtures";
  return {};
}

inline AssetBundle* Open(const std::string& name) {
  return AssetBundle::LoadFromFile(BundlePath(name));
}

// Must run before a bundle holding these types is read, because assets are built by registered
// type name.
inline void RegisterTestTypes() {
  AssetTypes::RegisterComponent<TestRenderer>();
  AssetTypes::Register<TestSetting>();
  AssetTypes::Register<HookedSetting>();
}

class AssetsFixture : public RuntimeTest::EngineTest {
 protected:
  // The counters are static and outlive a test. They are reset here because the unload in TearDown
  // can still raise disableCount after a test body ends.
  void SetUp() override {
    RegisterTestTypes();
    TestRenderer::awakeCount = 0;
    HookedSetting::enableCount = 0;
    HookedSetting::disableCount = 0;
    HookedSetting::lastValue = -1;
  }
  void TearDown() override {
    // Closes the bundles and destroys their objects before the base class's teardown, so none
    // stays open to block a later test from opening the same name.
    AssetBundle::UnloadAllAssetBundles(true);
    RuntimeTest::EngineTest::TearDown();
  }
  // The test framework builds a new fixture for each test, so each has its own capture.
  LogCapture log;
};

}  // namespace AssetsTest
