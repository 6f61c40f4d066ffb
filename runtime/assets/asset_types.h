// The kinds of asset a bundle can hold and the component types a template
// can name. Each kind has a type tag (written in the bundle's asset table),
// the exact runtime type it makes and a reader for its payload. The built-in
// kinds (FORMAT.md lists them) are registered on first use; settings records
// and components are registered by the code that owns them. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/assets/json_field_reader.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"

namespace Runtime {

// What a kind's reader sees of one asset of an open bundle.
class AssetReadContext {
 public:
  virtual ~AssetReadContext() = default;
  virtual std::string_view bundleName() const = 0;
  virtual std::string_view assetName() const = 0;
  // The entry's JSON description: an object, empty when the entry has none.
  virtual const nlohmann::json& meta() const = 0;
  // The entry's raw bytes (valid during the read only).
  virtual std::span<const std::uint8_t> data() const = 0;
  // "name" of the description, else the file name without its last extension.
  virtual const std::string& objectName() const = 0;
  // Resolves {"asset": ...} and {"bundle": ..., "asset": ...} records.
  virtual JsonFieldReader::Resolver& resolver() = 0;
  // Fills `object` from `record` through its VisitFields, noting problems.
  virtual void Fill(Object& object, const nlohmann::json& record) = 0;
  // Notes something wrong with the payload. A reader that returns null must
  // note why; otherwise the notes become one warning line of the load.
  virtual void Problem(std::string text) = 0;
  // Runs the object's OnEnable when the outermost LoadAsset finishes.
  virtual void DeferOnEnable(ScriptableObject* object) = 0;
};

class AssetTypes {
 public:
  // Makes the asset (registered with New) or returns null after a Problem.
  using Reader = std::function<Object*(AssetReadContext&)>;
  using ComponentFactory = std::function<Component*(GameObject&)>;
  using SettingsFactory = std::function<ScriptableObject*()>;

  // Adds or replaces the kind with this tag; `type` is the exact type the reader makes.
  static void RegisterKind(std::string tag, const Type& type, Reader reader);
  // A kind made with New<T>() and filled by T::VisitFields from the
  // description; the way settings records are registered (they can then also
  // be made by ScriptableObject::CreateInstance under the same name).
  template <class T>
  static void Register(std::string tag = T::StaticType().Name()) {
    if constexpr (std::is_base_of_v<ScriptableObject, T>) {
      RegisterSettingsFactory(tag, [] { return New<T>(); });
    }
    RegisterKind(std::move(tag), T::StaticType(), [](AssetReadContext& context) -> Object* {
      T* object = New<T>();
      object->SetName(context.objectName());
      context.Fill(*object, context.meta());
      if constexpr (std::is_base_of_v<ScriptableObject, T>) context.DeferOnEnable(object);
      return object;
    });
  }
  static void RegisterSettingsFactory(std::string name, SettingsFactory factory);

  // Adds or replaces a component type that templates name by `name`.
  static void RegisterComponent(std::string name, ComponentFactory factory);
  template <class T>
  static void RegisterComponent(std::string name = T::StaticType().Name()) {
    RegisterComponent(std::move(name),
                      [](GameObject& object) -> Component* { return object.AddComponent<T>(); });
  }

  // The exact type a tag's reader makes, or null for an unknown tag.
  static const Type* FindKind(std::string_view tag);
  // The reader of a tag, or null.
  static const Reader* FindReader(std::string_view tag);
  // Adds the named component to `object`; null for an unknown name.
  static Component* AddComponent(GameObject& object, std::string_view name);
  // A new settings record of the registered name, or null.
  static ScriptableObject* CreateSettings(std::string_view name);
};

}  // namespace Runtime
