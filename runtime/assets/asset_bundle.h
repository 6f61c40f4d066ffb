// Bundles: files of assets in our own container (FORMAT.md), opened whole,
// read lazily, one asset object per asset while it lives. Main thread only.
//
// A bundle is an engine object: hold it through Ref<AssetBundle>, which
// reads null once the bundle is unloaded. Objects loaded from it are owned
// by the runtime as well (see Unload and Resources::UnloadUnusedAssets).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/assets/bundle_file.h"
#include "runtime/scene/object.h"

namespace Runtime {

class AssetBundle final : public Object {
  RUNTIME_TYPE(AssetBundle, Object)
 public:
  // Opens the file at `path` (read at once and kept in memory). Null with
  // an error line when it cannot be read, is not a valid bundle (damaged,
  // truncated, another format), or a bundle of the same internal name is open.
  static AssetBundle* LoadFromFile(const std::filesystem::path& path);
  // The same from bytes, which are copied.
  static AssetBundle* LoadFromMemory(std::span<const std::uint8_t> bytes);
  // The same from bytes the caller has already checked against a stronger
  // digest of the whole file (a download whose md5 matched its manifest):
  // taken over without a copy, and the container's checksum is not summed
  // again. Every other check of the table is made as always.
  static AssetBundle* LoadFromVerifiedBytes(std::string bytes);

  // Every open bundle, in the order they were opened.
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
  // The open bundle with this internal name, or null.
  static AssetBundle* FindOpen(std::string_view name);
  // Unload(unloadAllObjects) on every open bundle.
  static void UnloadAllAssetBundles(bool unloadAllObjects);

  // Full asset names (lower case), in table order.
  std::vector<std::string> GetAllAssetNames() const;
  // By full name or by file name (the last component, first in table order
  // when several share it), ignoring ASCII case.
  bool Contains(std::string_view name) const;
  // The asset as an object that is a `type` (is-a), read on first use; later
  // calls return the same object while it lives. References to assets of
  // other bundles resolve only if those bundles are open now. Null when the
  // asset is absent or of another type, and null with an error line when its
  // payload cannot be read.
  Object* LoadAsset(std::string_view name, const Type& type = Object::StaticType());
  template <class T>
  T* LoadAsset(std::string_view name) {
    return static_cast<T*>(LoadAsset(name, T::StaticType()));
  }
  // Every asset that is a `type`, in table order (unreadable ones left out).
  std::vector<Object*> LoadAllAssets(const Type& type = Object::StaticType());
  template <class T>
  std::vector<T*> LoadAllAssets() {
    std::vector<T*> out;
    for (Object* o : LoadAllAssets(T::StaticType())) out.push_back(static_cast<T*>(o));
    return out;
  }

  // Closes the bundle: this object is destroyed at once and every handle to
  // it reads null. With true every object loaded from it is destroyed too
  // (their handles read null); with false they live on, and opening the
  // bundle again makes new copies.
  void Unload(bool unloadAllLoadedObjects);

  // Only AssetBundle makes the key: open bundles through LoadFromFile/LoadFromMemory.
  class Key {
    Key() = default;
    friend class AssetBundle;
  };
  AssetBundle(Key, std::vector<std::uint8_t> bytes, BundleFile::View view);
  AssetBundle(Key, std::unique_ptr<const std::string> bytes, BundleFile::View view);

 protected:
  // Also reached by Destroy/DestroyImmediate: then it closes as Unload(false).
  void OnObjectDestroy() override;

 private:
  friend class BundleReadContext;
  static AssetBundle* Open(std::vector<std::uint8_t> bytes, const std::string& source);
  // False, with the error line, when the view did not decode or a bundle of its name is open.
  static bool CanOpen(const std::optional<BundleFile::View>& view, const std::string& error,
                      const std::string& source);
  // -1 when absent.
  int Find(std::string_view name) const;
  Object* LoadEntry(int index, const Type& type);

  // The file, which entries_ point into: read or copied, or taken over verified.
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<const std::string> verifiedBytes_;
  std::vector<BundleFile::EntryView> entries_;
  std::vector<InstanceId> loaded_;  // per entry: the live object, 0 when none
  std::vector<bool> loading_;       // per entry: being read (cycle guard)
  std::unordered_map<std::string_view, int> byName_;
  std::unordered_map<std::string_view, int> byFileName_;
};

}  // namespace Runtime
