/*
 * Builds the project's pipeline assets from JSON text and registers the classes such assets can
 * have. The loader works in passes: create every named object, check the pipeline asset, fill the
 * fields, then protect and enable the objects. Until the pipeline asset is confirmed, a problem
 * refuses the whole file through Refuse; after that, field problems are only logged as a warning.
 * One class table serves both the loader and the registration.
 */
#include "render/pipeline/pipeline_project.h"

#include <map>
#include <string>

#include "render/features/configured_features.h"
#include "render/modules/modules_setting.h"
#include "render/modules/srp_effect.h"
#include "render/pipeline/feature_settings.h"
#include "render/quality/quality_config.h"
#include "runtime/assets/asset_types.h"
#include "runtime/assets/json_field_reader.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace Qel::Rendering::SRP {

namespace {

struct SettingsClass {
  const Runtime::Type& type;
  Runtime::Object* (*make)();
  void (*registerKind)();
};

template <class T>
SettingsClass Class() {
  return {T::StaticType(), [] () -> Runtime::Object* { return Runtime::New<T>(); },
          [] { Runtime::AssetTypes::Register<T>(); }};
}

// A row added here makes a class both usable as "class" in the settings and known to AssetTypes.
// Names are compared exactly.
const std::vector<SettingsClass>& Classes() {
  static const std::vector<SettingsClass> classes = {
      Class<QelRenderPipelineAsset>(), Class<PipelineResources>(),  Class<TqPipelineResources>(),
      Class<FeaturesSettings>(),       Class<TqFeaturesSettings>(), Class<FeaturesQuality>(),
      Class<ScriptableRenderFeature>(), Class<ScriptableRenderObjects>(),
      Class<SrpEngine::SrpResourceEnginePipelineAsset>(), Class<SrpEngine::Modules::ModulesSetting>(),
  };
  return classes;
}

const SettingsClass* FindClass(std::string_view name) {
  for (const SettingsClass& c : Classes())
    if (c.type.Name() == name) return &c;
  return nullptr;
}

// {"asset": "<name>"} names another asset of the same file.
class FileResolver final : public Runtime::JsonFieldReader::Resolver {
 public:
  // Keeps a reference to the map, not a copy, so the map must outlive the resolver.
  explicit FileResolver(const std::map<std::string, Runtime::Object*>& made) : made_(made) {}
  std::vector<std::string> missing;
  Runtime::Object* Resolve(const nlohmann::json& reference, const Runtime::Type&) override {
    auto name = reference.find("asset");
    if (name == reference.end() || !name->is_string()) {
      // Failures are collected instead of thrown: the reader gets null, and the loader adds the
      // text to its warning.
      missing.push_back("a reference without an asset name");
      return nullptr;
    }
    auto it = made_.find(name->get<std::string>());
    if (it != made_.end()) return it->second;
    missing.push_back("no asset '" + name->get<std::string>() + "'");
    return nullptr;
  }

 private:
  const std::map<std::string, Runtime::Object*>& made_;
};

// Destroys every object made so far, so the pointers in `made` are dead afterwards and the caller
// must return at once with the empty result.
PipelineProjectSettings Refuse(std::string_view source, const std::string& reason,
                               const std::map<std::string, Runtime::Object*>& made) {
  for (const auto& [name, object] : made) Runtime::Object::DestroyImmediate(object);
  Runtime::Debug::LogError(Runtime::Format("[PipelineProjectSettings] {0} cannot be used: {1}", source, reason));
  return {};
}

}  // namespace

PipelineProjectSettings LoadPipelineProjectSettings(std::string_view text, std::string_view source) {
  std::map<std::string, Runtime::Object*> made;
  std::string error;
  std::optional<nlohmann::json> root = Runtime::ParseJsonBounded(text, error);
  if (!root) return Refuse(source, error, made);
  // On a value that is not an object find returns end() instead of throwing, so both lookups may
  // precede the is_object test.
  auto assets = root->find("assets");
  auto pipelineName = root->find("renderPipeline");
  if (!root->is_object() || assets == root->end() || !assets->is_object())
    return Refuse(source, "no \"assets\" record", made);
  if (pipelineName == root->end() || !pipelineName->is_string())
    return Refuse(source, "no \"renderPipeline\" name", made);

  // Every asset first, so that references may point either way.
  for (const auto& [name, entry] : assets->items()) {
    // An entry that is not an object takes end() here and is refused with the same message as one
    // lacking a class.
    auto className = entry.is_object() ? entry.find("class") : entry.end();
    if (className == entry.end() || !className->is_string())
      return Refuse(source, "asset '" + name + "' names no class", made);
    const SettingsClass* c = FindClass(className->get<std::string>());
    if (!c) return Refuse(source, "asset '" + name + "' has the unknown class '" + className->get<std::string>() + "'", made);
    Runtime::Object* object = c->make();
    object->SetName(name);
    made[name] = object;
  }
  // The last check that can refuse the file; it stands before the fields are read, and its IsA
  // test makes the static_cast below valid.
  auto pipeline = made.find(pipelineName->get<std::string>());
  if (pipeline == made.end() || !pipeline->second->IsA<QelRenderPipelineAsset>())
    return Refuse(source, "no pipeline asset '" + pipelineName->get<std::string>() + "'", made);

  std::vector<std::string> problems;
  FileResolver resolver(made);
  for (const auto& [name, object] : made) {
    // `made` has only names taken from this record, so operator[] finds the entry and inserts
    // none.
    const nlohmann::json& entry = (*assets)[name];
    auto fields = entry.find("fields");
    // An asset without fields keeps its class's defaults.
    if (fields == entry.end()) continue;
    Runtime::JsonFieldReader reader(*fields, &resolver);
    object->VisitFields(reader);
    for (const std::string& p : reader.problems()) problems.push_back(name + ": " + p);
  }
  for (const std::string& m : resolver.missing) problems.push_back(m);
  if (!problems.empty()) {
    std::string joined;
    // Problems "a: x" and "b: y" become "a: x; b: y".
    for (const std::string& p : problems) joined += (joined.empty() ? "" : "; ") + p;
    Runtime::Debug::LogWarning(Runtime::Format("[PipelineProjectSettings] {0}: {1}", source, joined));
  }

  PipelineProjectSettings result;
  result.renderPipeline = static_cast<QelRenderPipelineAsset*>(pipeline->second);
  // `made` is sorted by name, so the assets are listed, and later enabled, in name order and not
  // in the file's.
  for (const auto& [name, object] : made) {
    // Project settings live for the whole run, like the engine's own.
    object->SetHideFlags(object->hideFlags() | Runtime::HideFlags::DontUnloadUnusedAsset);
    result.assets.emplace_back(object);
  }
  // Enabled once everything is filled, as a loaded asset is.
  for (const auto& asset : result.assets)
    if (auto* settings = dynamic_cast<Runtime::ScriptableObject*>(asset.Get())) settings->OnEnable();
  return result;
}

PipelineProjectSettings LoadPipelineProjectSettingsFile(const std::filesystem::path& path) {
  std::optional<std::string> text = Runtime::ReadAllText(path);
  // Nothing has been made yet, hence the empty map; the caller sees the same empty result as for
  // unusable text.
  if (!text) return Refuse(path.string(), "the file cannot be read", {});
  return LoadPipelineProjectSettings(*text, path.string());
}

void RegisterPipelineSettingsTypes() {
  SrpEngine::SrpResourceEnginePipelineAsset::modulesSettingType = &SrpEngine::Modules::ModulesSetting::StaticType();
  for (const SettingsClass& c : Classes()) c.registerKind();
  // The tier list of the settings bundle and the components of effect and
  // tier templates.
  Runtime::AssetTypes::Register<Vantor::QualityConfig>();
  Runtime::AssetTypes::RegisterComponent<SrpEngine::Modules::SRPEffect>();
  Runtime::AssetTypes::RegisterComponent<Vantor::QualityControlActive>();
  SrpEngine::Modules::SRPEffect::InstallAttachHook();
}

}  // namespace Qel::Rendering::SRP
