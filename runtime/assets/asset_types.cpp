/*
 * Keeps three tables keyed by name: asset kinds with their readers, component factories and
 * settings factories. The static methods reach them through TheRegistry(), which adds the built-in
 * kinds on its first call, so a lookup can't run before those are in. Registering a name again
 * replaces its entry, and looking up an unknown name gives null. Nothing here takes a lock.
 */
#include "runtime/assets/asset_types.h"

#include <map>

#include "runtime/assets/asset_registry_private.h"
#include "runtime/log.h"

namespace Runtime {
namespace {

struct Kind {
  const Type* type;
  AssetTypes::Reader reader;
};

// std::less<> lets find() take a string_view without building a std::string for it.
struct Registry {
  std::map<std::string, Kind, std::less<>> kinds;
  std::map<std::string, AssetTypes::ComponentFactory, std::less<>> components;
  std::map<std::string, AssetTypes::SettingsFactory, std::less<>> settings;
  bool builtins = false;
};

Registry& TheRegistry() {
  // Allocated once and never deleted, so code that runs during static destruction can still use
  // the tables.
  static auto* registry = new Registry();
  if (!registry->builtins) {
    registry->builtins = true;  // first, since registering comes back here
    detail::RegisterBuiltinKinds();
  }
  return *registry;
}

}  // namespace

void AssetTypes::RegisterKind(std::string tag, const Type& type, Reader reader) {
  TheRegistry().kinds[std::move(tag)] = Kind{&type, std::move(reader)};
}

void AssetTypes::RegisterSettingsFactory(std::string name, SettingsFactory factory) {
  TheRegistry().settings[std::move(name)] = std::move(factory);
}

void AssetTypes::RegisterComponent(std::string name, ComponentFactory factory) {
  TheRegistry().components[std::move(name)] = std::move(factory);
}

const Type* AssetTypes::FindKind(std::string_view tag) {
  auto& kinds = TheRegistry().kinds;
  auto it = kinds.find(tag);
  return it == kinds.end() ? nullptr : it->second.type;
}

const AssetTypes::Reader* AssetTypes::FindReader(std::string_view tag) {
  auto& kinds = TheRegistry().kinds;
  auto it = kinds.find(tag);
  // Points into the map's node: adding other tags leaves it valid, but registering this tag again
  // assigns over the reader it points to.
  return it == kinds.end() ? nullptr : &it->second.reader;
}

Component* AssetTypes::AddComponent(GameObject& object, std::string_view name) {
  auto& components = TheRegistry().components;
  auto it = components.find(name);
  return it == components.end() ? nullptr : it->second(object);
}

ScriptableObject* AssetTypes::CreateSettings(std::string_view name) {
  auto& settings = TheRegistry().settings;
  auto it = settings.find(name);
  return it == settings.end() ? nullptr : it->second();
}

ScriptableObject* ScriptableObject::CreateInstance(std::string_view typeName) {
  ScriptableObject* object = AssetTypes::CreateSettings(typeName);
  if (!object) {
    Debug::LogError(
        Format("ScriptableObject.CreateInstance: no settings type is registered as '{0}'", typeName));
    return nullptr;
  }
  // OnEnable is code of the concrete type, so the result is read back through the handle
  // afterwards, not from the raw pointer.
  Ref<ScriptableObject> alive(object);
  object->OnEnable();
  return alive.Get();
}

}  // namespace Runtime
