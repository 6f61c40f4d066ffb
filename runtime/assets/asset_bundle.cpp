/*
 * Opens asset bundles and reads their entries on demand. A name is turned into an index, and
 * LoadEntry picks a reader by the entry's tag, runs it with a BundleReadContext and remembers the
 * resulting object by instance id. References met while reading come back through Resolve into
 * LoadEntry, possibly in another open bundle. The list of open bundles, the nesting depth and the
 * queue of enable hooks are shared by all bundles; the hooks run once the depth is back at 0.
 */
#include "runtime/assets/asset_bundle.h"

#include <algorithm>

#include "runtime/assets/asset_registry_private.h"
#include "runtime/assets/asset_types.h"
#include "runtime/assets/json_field_reader.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace Runtime {
namespace {

using nlohmann::json;

// Deepest chain of assets loading the assets they reference.
constexpr int kMaxLoadDepth = 16;
// Counts across all bundles, since a reference can lead from one to another. Only the Reading
// guard in LoadEntry changes it.
int loadDepth = 0;

// Raw pointers that own nothing: the constructor adds a bundle and OnObjectDestroy removes it. The
// vector is never freed, so it stays usable while other statics are destroyed at exit.
std::vector<AssetBundle*>& OpenBundles() {
  static auto* bundles = new std::vector<AssetBundle*>();
  return *bundles;
}

std::vector<Ref<ScriptableObject>>& PendingEnables() {
  static auto* pending = new std::vector<Ref<ScriptableObject>>();
  return *pending;
}

// Settings hooks run after the outermost load, so that a hook never sees a
// half-read asset and never runs while a bundle is in the middle of a read.
void RunPendingEnables() {
  // A hook that loads an asset gets back here at depth 0. It returns at once, and the loop already
  // running picks up the newly queued objects in its next batch.
  static bool running = false;
  if (running) return;
  running = true;
  auto& pending = PendingEnables();
  while (!pending.empty()) {
    std::vector<Ref<ScriptableObject>> batch;
    // Swapped out because hooks may queue more objects while the batch is walked. Each Ref is
    // tested again, as an earlier hook may have destroyed its object.
    batch.swap(pending);
    for (auto& object : batch)
      if (object) object->OnEnable();
  }
  running = false;
}

// Only ASCII letters change; the bytes of other UTF-8 characters stay as they are.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view FileNameOf(std::string_view name) {
  std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The object's default name: the file name without its last extension.
std::string StemOf(std::string_view name) {
  std::string_view file = FileNameOf(name);
  std::size_t dot = file.rfind('.');
  // "ui/icon.v2.png" gives "icon.v2"; a name whose only dot comes first, such as ".cfg", is kept
  // whole.
  return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += "; ";
    out += p;
  }
  return out;
}

}  // namespace

namespace detail {
std::unordered_map<InstanceId, AssetOrigin>& AssetOrigins() {
  static auto* origins = new std::unordered_map<InstanceId, AssetOrigin>();
  return *origins;
}
}  // namespace detail

// One asset being read: what its reader sees, and the resolver of its
// references to other assets.
class BundleReadContext final : public AssetReadContext, public JsonFieldReader::Resolver {
 public:
  // Keeps references to the entry and to the description, which is a local of LoadEntry, so a
  // context must not outlive that call.
  BundleReadContext(AssetBundle& bundle, const BundleFile::EntryView& entry, const json& meta,
                    std::string objectName)
      : bundle_(bundle), entry_(entry), meta_(meta), objectName_(std::move(objectName)) {}

  std::string_view bundleName() const override { return bundle_.name(); }
  std::string_view assetName() const override { return entry_.name; }
  const json& meta() const override { return meta_; }
  std::span<const std::uint8_t> data() const override { return entry_.data; }
  const std::string& objectName() const override { return objectName_; }
  JsonFieldReader::Resolver& resolver() override { return *this; }
  // Passing this context as the resolver is what sends reference fields to Resolve. Problems are
  // gathered here and logged once by LoadEntry.
  void Fill(Object& object, const json& record) override {
    JsonFieldReader reader(record, this);
    object.VisitFields(reader);
    for (const std::string& p : reader.problems()) problems_.push_back(p);
  }
  void Problem(std::string text) override { problems_.push_back(std::move(text)); }
  void DeferOnEnable(ScriptableObject* object) override { PendingEnables().emplace_back(object); }

  // Returns null for whatever cannot be resolved, and the asset being read carries on without it.
  // Without a "bundle" entry, the name is looked up in the asset's own bundle.
  Object* Resolve(const json& reference, const Type& /*type*/) override {
    auto asset = reference.find("asset");
    if (asset == reference.end() || !asset->is_string()) {
      Problem("a reference needs an \"asset\" name or an \"object\" index");
      return nullptr;
    }
    AssetBundle* target = &bundle_;
    if (auto b = reference.find("bundle"); b != reference.end()) {
      if (!b->is_string()) {
        Problem("a reference's \"bundle\" must be a string");
        return nullptr;
      }
      // A bundle that is not open leaves the reference missing.
      if (b->get<std::string>() != bundle_.name()) target = AssetBundle::FindOpen(b->get<std::string>());
      // No problem is recorded here, unlike for an asset name that an open bundle lacks.
      if (!target) return nullptr;
    }
    int index = target->Find(asset->get<std::string>());
    if (index < 0) {
      Problem(Format("'{0}' is not in bundle '{1}'", asset->get<std::string>(), target->name()));
      return nullptr;
    }
    // If A refers to B and B back to A, A is still marked as loading when B is read, so B's
    // reference stays null. LoadEntry would refuse too, but without recording a reason.
    if (target->loading_[static_cast<std::size_t>(index)]) {
      Problem(Format("'{0}' refers back to itself", asset->get<std::string>()));
      return nullptr;
    }
    // Any type: the field reader checks the result against the field.
    return target->LoadEntry(index, Object::StaticType());
  }

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  AssetBundle& bundle_;
  const BundleFile::EntryView& entry_;
  const json& meta_;
  std::string objectName_;
  std::vector<std::string> problems_;
};

// The entries view the characters of the heap string. Moving the unique_ptr hands over only the
// pointer, whereas moving a short std::string could copy its characters elsewhere.
AssetBundle::AssetBundle(Key key, std::unique_ptr<const std::string> bytes, BundleFile::View view)
    : AssetBundle(key, std::vector<std::uint8_t>(), std::move(view)) {
  verifiedBytes_ = std::move(bytes);
}

// Moving the vector keeps its buffer, so views decoded from it before the move still hold.
AssetBundle::AssetBundle(Key, std::vector<std::uint8_t> bytes, BundleFile::View view)
    : Object(std::string(view.bundleName)), bytes_(std::move(bytes)), entries_(std::move(view.entries)) {
  loaded_.assign(entries_.size(), 0);
  loading_.assign(entries_.size(), false);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // The first entry with a given key wins: with "a/icon.png" and "b/icon.png", the bare
    // "icon.png" means the former. Names go in unchanged while Find lowers what it is asked for,
    // so entry names need to be in lower case.
    byName_.emplace(entries_[i].name, static_cast<int>(i));
    byFileName_.emplace(FileNameOf(entries_[i].name), static_cast<int>(i));
  }
  OpenBundles().push_back(this);
}

void AssetBundle::OnObjectDestroy() {
  auto& open = OpenBundles();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

bool AssetBundle::CanOpen(const std::optional<BundleFile::View>& view, const std::string& error,
                          const std::string& source) {
  if (!view) {
    Debug::LogError(Format("AssetBundle: {0} is not a valid bundle ({1})", source, error));
    return false;
  }
  // Keeps names unique among open bundles, so that FindOpen has a single answer for references
  // between them.
  if (FindOpen(view->bundleName)) {
    Debug::LogError(Format("AssetBundle: {0} cannot be opened because the bundle '{1}' is already open",
                           source, view->bundleName));
    return false;
  }
  return true;
}

AssetBundle* AssetBundle::Open(std::vector<std::uint8_t> bytes, const std::string& source) {
  std::string error;
  std::optional<BundleFile::View> view = BundleFile::Decode(bytes, error);
  if (!CanOpen(view, error, source)) return nullptr;
  return New<AssetBundle>(Key{}, std::move(bytes), std::move(*view));
}

AssetBundle* AssetBundle::LoadFromVerifiedBytes(std::string bytes) {
  // On the heap first, so that the views into it never move.
  auto owned = std::make_unique<const std::string>(std::move(bytes));
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(owned->data()), owned->size());
  std::string error;
  // The checksum is taken as already verified, so the caller must have checked these bytes
  // beforehand.
  std::optional<BundleFile::View> view = BundleFile::Decode(span, error, BundleFile::Checksum::AlreadyVerified);
  if (!CanOpen(view, error, "the bytes given")) return nullptr;
  return New<AssetBundle>(Key{}, std::move(owned), std::move(*view));
}

AssetBundle* AssetBundle::LoadFromFile(const std::filesystem::path& path) {
  std::optional<std::vector<std::uint8_t>> bytes = ReadAllBytes(path);
  if (!bytes) {
    Debug::LogError(Format("AssetBundle: cannot read the file '{0}'", path.string()));
    return nullptr;
  }
  return Open(std::move(*bytes), "the file '" + path.string() + "'");
}

// Copies the bytes, so the caller's buffer need not outlive the call.
AssetBundle* AssetBundle::LoadFromMemory(std::span<const std::uint8_t> bytes) {
  return Open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "the bytes given");
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  return OpenBundles();
}

AssetBundle* AssetBundle::FindOpen(std::string_view name) {
  for (AssetBundle* bundle : OpenBundles())
    if (bundle->name() == name) return bundle;
  return nullptr;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  // Unloading takes bundles out of the open list, so Refs to them are gathered first. They are
  // tested again because destroying one bundle may destroy another.
  std::vector<Ref<AssetBundle>> bundles(OpenBundles().begin(), OpenBundles().end());
  for (auto& bundle : bundles)
    if (bundle) bundle->Unload(unloadAllObjects);
}

// With false, the objects already loaded live on without their bundle. The bundle itself is
// destroyed in both cases, so it must not be used afterwards.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloadAllLoadedObjects) {
    // All objects are collected before the first is destroyed, since that may take others with it.
    std::vector<Ref<Object>> objects;
    for (InstanceId id : loaded_)
      if (Object* object = ObjectRegistry::Find(id)) objects.emplace_back(object);
    for (auto& object : objects)
      if (object) DestroyImmediate(object.Get());
  }
  DestroyImmediate(this);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& e : entries_) names.emplace_back(e.name);
  return names;
}

// The full name is tried first, then the bare file name. "Icon.png" finds "ui/icon.png", but
// "menu/icon.png" does not: a name with a slash must match in full.
int AssetBundle::Find(std::string_view name) const {
  std::string key = Lower(name);
  if (auto it = byName_.find(key); it != byName_.end()) return it->second;
  if (key.find('/') != std::string::npos) return -1;
  if (auto it = byFileName_.find(key); it != byFileName_.end()) return it->second;
  return -1;
}

bool AssetBundle::Contains(std::string_view name) const {
  return Find(name) >= 0;
}

Object* AssetBundle::LoadAsset(std::string_view name, const Type& type) {
  int index = Find(name);
  return index < 0 ? nullptr : LoadEntry(index, type);
}

std::vector<Object*> AssetBundle::LoadAllAssets(const Type& type) {
  std::vector<Object*> out;
  Ref<AssetBundle> self(this);
  for (std::size_t i = 0; i < entries_.size() && self; ++i) {
    const Type* kind = AssetTypes::FindKind(entries_[i].tag);
    // Entries of an unknown type are passed over silently here, whereas LoadEntry would log an
    // error. Those that fail to load are simply absent from the result.
    if (!kind || !kind->IsA(type)) continue;
    if (Object* object = LoadEntry(static_cast<int>(i), type)) out.push_back(object);
  }
  return out;
}

// Gives the object already loaded from the entry or reads it anew. The type is checked before
// anything is read, and a mismatch returns null without a message.
Object* AssetBundle::LoadEntry(int index, const Type& type) {
  const auto i = static_cast<std::size_t>(index);
  const BundleFile::EntryView& entry = entries_[i];
  const AssetTypes::Reader* reader = AssetTypes::FindReader(entry.tag);
  const Type* kind = AssetTypes::FindKind(entry.tag);
  if (!reader || !kind) {
    Debug::LogError(
        Format("AssetBundle '{0}': asset '{1}' has the unknown type '{2}'", name(), entry.name, entry.tag));
    return nullptr;
  }
  if (!kind->IsA(type)) return nullptr;
  // Because an id is kept rather than a pointer, an object destroyed since is not found and the
  // entry is read again.
  if (Object* existing = ObjectRegistry::Find(loaded_[i])) return existing;
  if (loading_[i]) return nullptr;
  // The outermost load sees depth 0 and the sixteenth nested level sees 15; the seventeenth sees
  // 16 and is refused.
  if (loadDepth >= kMaxLoadDepth) {
    Debug::LogError(Format("AssetBundle '{0}': asset '{1}' could not be read: references nested too deeply",
                           name(), entry.name));
    return nullptr;
  }

  // An entry without a description is valid and gets an empty object.
  json meta = json::object();
  if (!entry.meta.empty()) {
    std::string error;
    std::optional<json> parsed = ParseJsonBounded(entry.meta, error);
    if (!parsed || !parsed->is_object()) {
      Debug::LogError(Format("AssetBundle '{0}': asset '{1}' could not be read: {2}", name(), entry.name,
                             parsed ? "the description is not a JSON object" : error));
      return nullptr;
    }
    meta = std::move(*parsed);
  }
  std::string objectName = StemOf(entry.name);
  // A "name" string in the description replaces the name taken from the file name.
  if (auto n = meta.find("name"); n != meta.end() && n->is_string()) objectName = n->get<std::string>();

  BundleReadContext context(*this, entry, meta, std::move(objectName));
  // Tells after the read whether the bundle still exists, as code run by the reader may destroy
  // it.
  Ref<AssetBundle> self(this);
  Object* object = nullptr;
  {
    // Undone however the reader leaves.
    struct Reading {
      AssetBundle* bundle;
      Ref<AssetBundle>& self;
      std::size_t index;
      Reading(AssetBundle* b, Ref<AssetBundle>& s, std::size_t i) : bundle(b), self(s), index(i) {
        ++loadDepth;
        bundle->loading_[index] = true;
      }
      ~Reading() {
        --loadDepth;
        // The flag belongs to the bundle and is touched only if that is still alive; the depth is
        // global and always goes down.
        if (self) bundle->loading_[index] = false;
      }
    } reading(this, self, i);
    // Only JSON errors become a logged failure. Other exceptions go on to the caller, with the
    // guard still undoing its marks.
    try {
      object = (*reader)(context);
    } catch (const nlohmann::json::exception& e) {
      context.Problem(e.what());
      object = nullptr;
    }
  }
  Ref<Object> result(object);
  if (self) {
    if (result) {
      // Stored before the hooks run, so a hook that loads this asset again gets the same object.
      loaded_[i] = object->GetInstanceID();
      detail::AssetOrigins()[object->GetInstanceID()] = {name(), std::string(entry.name)};
    }
    if (!result) {
      std::string why =
          context.problems().empty() ? std::string("the reader gave nothing") : Join(context.problems());
      Debug::LogError(
          Format("AssetBundle '{0}': asset '{1}' could not be read: {2}", name(), entry.name, why));
    } else if (!context.problems().empty()) {
      // An object with problems is still returned, for instance with an unresolved reference, so
      // this is only a warning.
      Debug::LogWarning(
          Format("AssetBundle '{0}': asset '{1}': {2}", name(), entry.name, Join(context.problems())));
    }
  }
  // Nested loads leave their hooks queued for the outermost one. A hook may destroy the object
  // just read, in which case the Ref below yields null.
  if (loadDepth == 0) RunPendingEnables();
  return result.Get();
}

}  // namespace Runtime
