// Opens bundle containers from arbitrary bytes and reads everything in them.
// Each input is tried twice: as it is (the header and checksum checks), and
// with a repaired header and checksum, so that mutations reach the asset
// table and every payload reader. Needs the runtime's sources (runtime/*.cpp
// and runtime/assets/*.cpp) in the target. fuzz/bundle.flags lets inputs
// reach 1 MiB from the first run: from its small seeds libFuzzer would cap
// them at 4 KiB, below the size of a real bundle.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/asset_types.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/assets/resources.h"
#include "runtime/assets/scene_asset.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace {

using namespace Runtime;

// A component and a settings record with one field of each kind, so that
// templates and settings descriptions have something to fill.
struct Record {
  int number = 0;
  std::string text;
  std::vector<float> values;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "number", number);
    Visit(v, "text", text);
    Visit(v, "values", values);
  }
};

class FuzzComponent final : public Behaviour {
  RUNTIME_OBJECT(FuzzComponent, Behaviour)
 public:
  FuzzComponent() = default;
  FuzzComponent(const FuzzComponent&) = default;
  Ref<Object> asset;
  Ref<GameObject> object;
  Ref<FuzzComponent> peer;
  std::vector<Record> records;
  glm::quat rotation{1, 0, 0, 0};
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "asset", asset);
    Visit(v, "object", object);
    Visit(v, "peer", peer);
    Visit(v, "records", records);
    Visit(v, "rotation", rotation);
  }
};

class FuzzSetting final : public ScriptableObject {
  RUNTIME_OBJECT(FuzzSetting, ScriptableObject)
 public:
  FuzzSetting() = default;
  FuzzSetting(const FuzzSetting&) = default;
  std::int64_t big = 0;
  double ratio = 0;
  bool flag = false;
  glm::vec4 color{0, 0, 0, 0};
  std::vector<std::vector<Ref<Object>>> nested;
  Record record;
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "big", big);
    Visit(v, "ratio", ratio);
    Visit(v, "flag", flag);
    Visit(v, "color", color);
    Visit(v, "nested", nested);
    Visit(v, "record", record);
  }
};

void ReadEverything(const std::vector<std::uint8_t>& bytes) {
  AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
  if (!bundle) return;
  Ref<AssetBundle> alive(bundle);
  for (const std::string& name : bundle->GetAllAssetNames()) {
    if (!alive) return;
    Object* object = bundle->LoadAsset(name);
    if (auto* go = dynamic_cast<GameObject*>(object)) Instantiate(go);
    if (auto* scene = dynamic_cast<SceneAsset*>(object)) scene->Build();
  }
  Resources::UnloadUnusedAssets();
  if (alive) bundle->Unload(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    Debug::SetStderrEnabled(false);
    AssetTypes::RegisterComponent<FuzzComponent>();
    AssetTypes::Register<FuzzSetting>();
    return true;
  }();
  (void)ready;

  std::vector<std::uint8_t> bytes(data, data + size);
  ReadEverything(bytes);

  if (bytes.size() >= BundleFile::kHeaderSize) {
    std::copy(BundleFile::kMagic.begin(), BundleFile::kMagic.end(), bytes.begin());
    std::uint64_t body = bytes.size() - BundleFile::kHeaderSize;
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<std::uint8_t>(BundleFile::kVersion >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[16 + i] = static_cast<std::uint8_t>(body >> (8 * i));
    BundleFile::FixChecksum(bytes);
    ReadEverything(bytes);
  }
  ObjectRegistry::DestroyAll();
  return 0;
}
