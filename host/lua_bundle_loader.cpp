/*
 * Turns a script name into the bytes of a text asset: ReadFile normalises the name, GetAbName
 * picks the bundle, and the item in luabDic supplies the asset. The name sets serve both as the
 * lookup index and as the record of files not read yet, which the delayed checks in Update print
 * for a bundle that is still loaded. Each file served lowers its item's assetCount, and at zero
 * the item is queued. Nothing is unloaded inside ReadFile, because the VM still has to compile
 * from those bytes; UnloadTextAssets empties the queues afterwards.
 */
#include "host/lua_bundle_loader.h"

#include <cctype>
#include <cmath>
#include <exception>

#include "core/srp_time.h"
#include "runtime/assets/resources.h"
#include "runtime/log.h"

using Runtime::Debug;
using Runtime::LogType;
using Runtime::Lua::FileBytes;

namespace {

// How long after the scripts' report the release checks run, in seconds.
constexpr int kUnloadCheckDelay = 30;

bool IsLoaded(const SrpEngine::WebGL::AssetBundleItem* item) {
  return item && item->ab;
}

// "ui/hero.lua" gives "hero.lua", and a path without a slash comes back whole. The result is a
// view into the argument, so it must not outlive it.
std::string_view FileNameOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The cast drops the fraction: at frame time 12.7 the check is due at 12 + 30 = 42, so the wait
// can be up to a second short.
int CheckTimeFromNow() {
  return static_cast<int>(SrpEngine::Modules::SRPTime::GetFrameTime()) + kUnloadCheckDelay;
}

}  // namespace

LuaBundleLoader::LuaBundleLoader() = default;

LuaBundleLoader::LuaBundleLoader(Services services) : services_(std::move(services)) {}

LuaBundleLoader::~LuaBundleLoader() = default;

// The order is the lookup order: a name held by two bundles is served from the earlier slot.
// IsReleasableLua takes its slot by index 1, so moving the entries means changing it too. The
// releasable slot does not shrink, so its files can be looked up again after a read.
const std::array<LuaBundleLoader::NameSetSlot, 6>& LuaBundleLoader::Slots() {
  static const std::array<NameSetSlot, 6> slots = {{
      {kLoginAb, &LuaBundleLoader::loginAbLuaNameSet, true},
      {kReleasableCfgAb, &LuaBundleLoader::releasableAbLuaNameSet, false},
      {kGameCfgAb, &LuaBundleLoader::gameCfgAbLuaNameSet, true},
      {kGameAb, &LuaBundleLoader::gameAbLuaNameSet, true},
      {kXinshouAb, &LuaBundleLoader::xinshouAbLuaNameSet, true},
      {kMonsterCfgAb, &LuaBundleLoader::monsterAbLuaNameSet, true},
  }};
  return slots;
}

LuaBundleLoader::AssetBundleItem* LuaBundleLoader::FindItem(std::string_view bundleName) const {
  auto it = luabDic.find(bundleName);
  return it == luabDic.end() ? nullptr : it->second.get();
}

void LuaBundleLoader::TryBuildNameSet(const NameSetSlot& slot) {
  std::optional<std::set<std::string>>& set = this->*slot.set;
  // A set is filled once. One that has shrunk to empty still counts as built, so names already
  // served do not come back.
  if (set) return;
  AssetBundleItem* item = FindItem(slot.bundleName);
  if (!IsLoaded(item)) return;
  set.emplace();
  // Folders are dropped, so assets with the same file name in different folders share one entry.
  for (const std::string& name : item->ab->GetAllAssetNames()) set->emplace(FileNameOf(name));
}

void LuaBundleLoader::TryBuildAllNameSets() {
  for (const NameSetSlot& slot : Slots()) TryBuildNameSet(slot);
}

void LuaBundleLoader::TryAddLuaBundle(const std::string& bundleName,
                                      std::shared_ptr<AssetBundleItem> bundleItem) {
  if (bundleItem) luabDic.emplace(bundleName, std::move(bundleItem));
  TryBuildAllNameSets();
}

// "UI/Hero" and "UI/Hero.lua" both become "hero.lua.bytes". The cast to unsigned char is needed
// because tolower is undefined for negative values, which non-ASCII bytes can be.
std::string LuaBundleLoader::ToLuaName(std::string_view fileName) {
  std::string name(FileNameOf(fileName));
  if (!name.ends_with(".lua")) name += ".lua";
  name += ".bytes";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string LuaBundleLoader::GetAbName(const std::string& luaName) {
  TryBuildAllNameSets();
  // The suffix lookup comes before the sets, and a hit returns without taking the name out of any
  // of them.
  if (services_.tryGetSuffixLuaBundleName) {
    if (std::optional<std::string> suffix = services_.tryGetSuffixLuaBundleName(luaName)) return *suffix;
  }
  for (const NameSetSlot& slot : Slots()) {
    std::optional<std::set<std::string>>& set = this->*slot.set;
    if (!set) continue;
    auto it = set->find(luaName);
    if (it == set->end()) continue;
    if (slot.shrinks) set->erase(it);
    return slot.bundleName;
  }
  // Reached when no set holds the name, for instance on a second read of a file from a shrinking
  // set: "hero.lua.bytes" then gives "lua/h", and ReadFile reports a miss unless a bundle of that
  // name was added.
  return "lua/" + luaName.substr(0, 1);
}

FileBytes LuaBundleLoader::ReadWithDefaultReader(std::string_view fileName) {
  FileBytes bytes = FileLoader::ReadFile(fileName);
  // Files from the default reader count as well, so a later bundle miss gives an empty chunk.
  if (bytes) hasRead_ = true;
  return bytes;
}

FileBytes LuaBundleLoader::Miss() const {
  // An empty chunk, never the previous file's bytes: those may be unloaded.
  static const char kEmpty = 0;
  return hasRead_ ? FileBytes{&kEmpty, 0} : FileBytes{};
}

// The returned view points into lastFullPath_ and holds until the next call that finds a match. No
// match gives an empty view.
std::string_view LuaBundleLoader::FullPathOf(const AssetBundleItem& item, const std::string& luaName) {
  // The asset LoadAsset found by file name: the first in table order.
  for (const std::string& name : item.ab->GetAllAssetNames()) {
    if (FileNameOf(name) == luaName) {
      lastFullPath_ = item.abName + "/" + name;
      return lastFullPath_;
    }
  }
  return {};
}

FileBytes LuaBundleLoader::ReadFile(std::string_view fileName) {
  if (!isReadLuaInAssetBundle || luabDic.empty()) return ReadWithDefaultReader(fileName);
  // This set is built once the login bundle is in the map and loaded, and it stays set after that
  // bundle is released, so the test stops mattering after the first success.
  if (!loginAbLuaNameSet) {
    Debug::LogFormat(LogType::Error, "[LuaBundleLoader] BigBug,  loginAB还没有初始完毕？不符合预期， {0}",
                     fileName);
    return ReadWithDefaultReader(fileName);
  }
  std::string luaName = ToLuaName(fileName);
  // The name leaves its set here, before the asset is known to load, so a failure further down
  // still counts it as read.
  std::string abName = GetAbName(luaName);
  if (luaName.find("auto_new") != std::string::npos) Debug::LogError(luaName);

  auto it = luabDic.find(abName);
  if (it == luabDic.end()) {
    Debug::LogFormat(LogType::Error, "[LuaBundleLoader] ReadFile, 不存在luaAbItem {0} , {1}, {2}", fileName,
                     abName, luaName);
    return Miss();
  }
  // A shared reference of its own, which can later be moved into the release queue while the map
  // keeps the item.
  std::shared_ptr<AssetBundleItem> item = it->second;
  if (!item->ab) {
    Debug::LogFormat(LogType::Error, "[LuaBundleLoader] ReadFile, AB已被释放，无法再请求加载 {0} , {1},  {2}",
                     fileName, abName, luaName);
    return Miss();
  }
  Runtime::TextAsset* text = item->ab->LoadAsset<Runtime::TextAsset>(luaName);
  if (!text) {
    Debug::LogFormat(LogType::Error, "[LuaBundleLoader] ReadFile, 不存在textAsset {0} , {1}, {2} ", fileName,
                     abName, luaName);
    return Miss();
  }
  // The asset's own bytes, in place. A non-null pointer even for an empty
  // file, which is an empty chunk, not a missing one.
  static const char kEmpty = 0;
  FileBytes bytes{text->dataSize() ? reinterpret_cast<const char*>(text->data()) : &kEmpty, text->dataSize()};
  if (fullPathChunkNames) bytes.fullPath = FullPathOf(*item, luaName);
  hasRead_ = true;
  // The queue's reference holds the text asset until the release pass, after the compile has used
  // its bytes.
  if (services_.isLowMem && services_.isLowMem()) waitUnloadTextAssets.emplace_back(text);

  // With a count of 2, the first read leaves 1 and the second leaves 0, which queues the item. The
  // releasable bundle is counted too but not queued, whatever its count.
  --item->assetCount;
  if (abName != kReleasableCfgAb && item->assetCount <= 0) waitUnloadAbItems.push_back(std::move(item));
  return bytes;
}

void LuaBundleLoader::ReleaseBundle(AssetBundleItem& item) {
  // Taken out of the item first, so a failing release cannot serve it again.
  Runtime::Ref<Runtime::AssetBundle> bundle = std::move(item.ab);
  item.ab = nullptr;
  try {
    if (services_.releaseAssetBundle) {
      // The service works by name alone; the local reference to the bundle is dropped on return.
      services_.releaseAssetBundle(item.abName);
    } else if (bundle) {
      bundle->Unload(false);
    }
  } catch (const std::exception& e) {
    Debug::LogException("Exception", e.what(), "LuaBundleLoader.ReleaseBundle");
  }
}

void LuaBundleLoader::UnloadTextAssets() {
  std::vector<Runtime::Ref<Runtime::TextAsset>> texts;
  // Swapping the queue into a local leaves the member empty, so anything queued during the pass
  // waits for the next one and cannot disturb this loop.
  texts.swap(waitUnloadTextAssets);
  for (const Runtime::Ref<Runtime::TextAsset>& text : texts) {
    if (text) Runtime::Resources::UnloadAsset(text.Get());
  }
  std::vector<std::shared_ptr<AssetBundleItem>> items;
  items.swap(waitUnloadAbItems);
  for (const std::shared_ptr<AssetBundleItem>& item : items) {
    // An item can be queued twice, or released by OnEnterGameScene while it waits; the test makes
    // the second release a no-op.
    if (item->ab) ReleaseBundle(*item);
  }
}

void LuaBundleLoader::OnEnterGameScene() {
  AssetBundleItem* login = FindItem(kLoginAb);
  // The item stays in luabDic without its bundle, so a late read of a login file that still
  // resolves to it is reported as already released instead of unknown.
  if (IsLoaded(login)) ReleaseBundle(*login);
  nextCheckLoginLuaAbUnloadStateTime = CheckTimeFromNow();
}

void LuaBundleLoader::OnStartRequireGameLua() {
  nextCheckGameLuaAbUnloadStateTime = CheckTimeFromNow();
}

// Does nothing when the bundle is gone. Otherwise it logs the message and then one line for each
// name left in the set, which are the files that kept the bundle from being used up.
void LuaBundleLoader::CheckReleased(const char* bundleName, const char* message,
                                    const std::optional<std::set<std::string>>& names) {
  if (!IsLoaded(FindItem(bundleName))) return;
  Debug::LogFormat(LogType::Error, message, bundleName);
  if (!names) return;
  for (const std::string& name : *names) {
    Debug::LogFormat(LogType::Error, "[LuaBundleLoader] 未Require的文件：,  {0}", name);
  }
}

void LuaBundleLoader::Update() {
  UnloadTextAssets();
  float now = SrpEngine::Modules::SRPTime::GetFrameTime();
  auto due = [&](int& checkTime) {
    // With a check time of 42, a frame at 41.9 is too early and one at 42.0 runs it. While bundle
    // reading is off the time is kept, so the check stays pending.
    if (checkTime <= 0 || now < static_cast<float>(checkTime) || !isReadLuaInAssetBundle) return false;
    // Cleared before the check runs, so each scheduling gives one report, not one per frame.
    checkTime = 0;
    return true;
  };
  if (due(nextCheckLoginLuaAbUnloadStateTime)) {
    CheckReleased(kLoginAb,
                  "[LuaBundleLoader] 优化失效, 没有释放掉loginLuaAb，将占用额外内存, 请重新收集, {0}",
                  loginAbLuaNameSet);
  }
  if (due(nextCheckGameLuaAbUnloadStateTime)) {
    CheckReleased(kXinshouAb,
                  "[LuaBundleLoader] 优化失效, 没有释放掉xinshouLuaAb，将占用额外内存, 请重新收集,  {0}",
                  xinshouAbLuaNameSet);
    CheckReleased(kGameAb,
                  "[LuaBundleLoader] 优化失效, 没有释放掉gameLuaAb，将占用额外内存, 请重新收集,  {0}",
                  gameAbLuaNameSet);
    CheckReleased(kGameCfgAb,
                  "[LuaBundleLoader] 优化失效, 没有释放掉gameCfgLuaAb，将占用额外内存, 请重新收集,  {0}",
                  gameCfgAbLuaNameSet);
  }
}

bool LuaBundleLoader::IsReleasableLua(std::string_view luaName) {
  // Tried on each call, since the bundle may have been loaded since the last one; until then the
  // answer is false.
  TryBuildNameSet(Slots()[1]);
  if (!releasableAbLuaNameSet) return false;
  std::string name(luaName);
  name += ".lua.bytes";
  return releasableAbLuaNameSet->count(name) > 0;
}

void LuaBundleLoader::RequireLuaFile(std::string_view luaName) {
  if (!luaState) throw Runtime::Lua::LuaException("LuaBundleLoader has no Lua state");
  luaState->Require(luaName);
}
