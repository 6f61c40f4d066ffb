// The boot loader: walks the client from nothing to a running Lua VM. The
// launch query (with its audit descrambling and the package-upgrade check),
// the version, the bundle manifest and the Lua bundle list, the login Lua
// bundle, the shader and settings bundles, the Lua start and the
// base-resource pre-download; then the scripts' later requests for Lua
// bundles, scene bundles and bundle lists. Every request goes through the
// download scheduler; the update URLs come from WebGLUpdateUrl.
//
// One loader per boot. Completions arrive from the scheduler's passes on the
// main thread; the host steps the loader inside its loading block, and the
// loader's step is the loading stack's (WebGLLoadingStack).
//
// The boot chain is in webgl_loader.cpp, the scripts' downloads after the
// boot in webgl_loader_script_downloads.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/asset_bundle_item.h"
#include "host/launch_query.h"

class LuaBundleLoader;

namespace Json::Analysis {
class JsonArray;
class JsonObject;
}  // namespace Json::Analysis

namespace Runtime {
class AssetBundle;
}

namespace SrpEngine::WebGL {

class WebGLLoader {
 public:
  enum class LoadStepType : std::int32_t {
    QueryUrl = 0,
    ApkUpdate = 1,
    VersionTxt = 2,
    AssetBundleTxt = 3,
    LuaAssetBundleMd5List = 4,
    LoadLoginLuaAssetBundle = 5,
    Shader = 6,
    MiscSetting = 7,
    PreDownloadRes = 8,
  };
  static constexpr int kStepCount = 9;
  static const char* StepName(LoadStepType step);

  struct LoadParams {
    std::vector<std::string> queryUrls;
    std::string auditQueryUrl;
    // When not empty it replaces the update URLs of the query response.
    std::string debugUpdateUrl;
    bool isLoadAssetBundle = true;
    // The audit query service's descrambling key (a deployment setting).
    std::string auditKey{LaunchQuery::kDefaultAuditKey};
  };

  // One Lua bundle of the Lua bundle list; the Lua source loader shares it.
  struct LuaBundleRecord : AssetBundleItem {
    std::string md5;
    std::int32_t size = 0;
  };

  struct LoadResult {
    bool isSucc = false;
    bool isLoading = false;
    std::string failedReason;
    std::map<std::string, std::shared_ptr<LuaBundleRecord>, std::less<>> luaAbDic;
  };

  using ProgressCallback = std::function<void(LoadStepType step, float progress)>;
  using ResultCallback = std::function<void(const LoadResult& result)>;
  using StepCallback = std::function<void(const std::string& stepName)>;
  using FallbackUrlSaver = std::function<void(const Json::Analysis::JsonArray* urls)>;
  using TextSetter = std::function<void(const std::string& text)>;
  using SettingLoadCallback = std::function<void(Runtime::AssetBundle* settingBundle)>;
  using BoolCallback = std::function<void(bool ok)>;
  using NumberCallback = std::function<void(float progress)>;
  // Hands an installer order to the native device tool; true when accepted.
  using InstallerOrder = std::function<bool(const std::string& orderJson)>;

  static constexpr const char* loginLuaAbName = "lua/login_ab";
  static constexpr const char* releasableLuaAbName = "lua/releasablecfg_ab";
  static constexpr const char* gameCfgLuaAbName = "lua/gamecfg_ab";
  static constexpr const char* gameLuaAbName = "lua/game_ab";
  static constexpr const char* xinshouLuaAbName = "lua/xinshou_ab";
  static constexpr const char* monsterCfgLuaAbName = "lua/monster_cfg_ab";
  static constexpr const char* shaderAbName = "shaders";
  static constexpr const char* settingAbName = "misc/setting";
  static constexpr const char* buildVersion = "V2";
  static constexpr int maxLoadingCount = 10;

  WebGLLoader();
  ~WebGLLoader();
  WebGLLoader(const WebGLLoader&) = delete;
  WebGLLoader& operator=(const WebGLLoader&) = delete;

  // Wiring, before StartLoad.
  StepCallback loadStepCallback;
  FallbackUrlSaver saveFallbackUrlCallback;
  TextSetter setDataCDNFunc;
  InstallerOrder installerOrder;
  // The application's version text, for the package-upgrade check.
  std::string appVersion = "1.0.0";
  void SetIsUseDxt(bool value) { useDxt = value; }
  void SetIsMobileWeb(bool value) { isMobileWeb = value; }
  void SetLuaBundleLoader(LuaBundleLoader* loader) { luaBundleLoader = loader; }
  void SetSettingLoadCallback(SettingLoadCallback callback) { settingLoadCallback = std::move(callback); }

  void StartLoad(LoadParams params, ProgressCallback progress, ResultCallback luaStart, ResultCallback complete);
  // One step of the services the boot started.
  void Update();
  // Ends the boot for a restart and disposes.
  void StopLoad();
  void Dispose();

  // ---- launch query ----
  void RequestQueryUrl(const std::string& queryUrl);
  void ReRequestQueryUrl(const std::string& queryUrl, BoolCallback complete);
  std::string DecodeQueryContent(std::string_view queryUrl, std::string_view content) const;
  // 1: an installer order was accepted (the boot stops here); -1: refused; 0: none.
  int CheckPkgVertion();
  std::string UpdateUrlFormat(std::string_view updateUrl) const;
  void SaveFallbackQueryUrl(const Json::Analysis::JsonArray* fallbackUrlData);

  // ---- script-called after a successful boot ----
  void StartDownloadLuaAssetBundles(NumberCallback loadLuaProgress, BoolCallback loadLuaComplete);
  void StartDownloadXinshouLuaAssetBundles(BoolCallback loadLuaComplete);
  void StartDownloadSceneBundles(const std::string& sceneBundleName, BoolCallback loadComplete);
  void PreDownloadBundles(std::vector<std::string> bundleNames, float cacheTime, BoolCallback loadComplete);

  // ---- accessors ----
  const std::string& GetAssetVersion() const { return assetVersion; }
  const std::string& GetLuaVersion() const { return luaVersion; }
  const std::string& GetQueryContent() const { return queryContent; }
  std::shared_ptr<Json::Analysis::JsonObject> GetQueryContentTab() const { return queryContentTab; }
  const LoadResult& GetLoadResult() const { return loadResult; }
  bool IsStepComplete(LoadStepType step) const;
  int CurQueryUrlIndex() const { return curQueryUrlIndex; }
  int LoadingCount() const { return loadingCount; }
  int LoadedCount() const { return loadedCount; }
  int TotalLoadCount() const { return totalLoadCount; }
  int WaitingLuaBundleCount() const { return static_cast<int>(waitLoadAbQueue.size()); }
  bool IsLuaStateBegin() const { return luaStateBegin; }
  // Lua bundles asked of the download scheduler during this loader's life.
  int LuaBundleRequests() const { return luaBundleRequests_; }

  // The suffix bundle holding a Lua asset of that file name, or "".
  static std::string TryGetSuffixLuaBundleName(std::string_view luaAssetName);

 private:
  using Record = std::shared_ptr<LuaBundleRecord>;
  enum class UpdateRequest { Version, Manifest, LuaList };

  void OnLoadStepSuccess(LoadStepType step, float progress);
  void OnLoadFail(std::optional<LoadStepType> step, const std::string& failedReason);
  void ReportStep(const char* name);
  bool HandleQueryResponse(const std::string& queryUrl, const std::string& body, std::string& reason);
  void TakeUpdateUrls();
  bool NextQueryUrl();

  void StartVersionStep(const std::string& versionText, const std::string& queryUrl);
  bool ChoosePair(const std::string& versionText, bool second, const std::string& missingLog);
  void RequestVersionTxt();
  void LoadAssetBundleTxt(bool needReport);
  void LoadLuaAssetBundleMd5List(bool needReport);
  void RequestOnUpdateUrl(UpdateRequest request, bool needReport);
  void MarkUpdateUrlFail(const std::string& url);
  bool AllUpdateUrlFail() const;

  bool ParseLuaList(const std::string& text);
  void TryLoadLoginLuaAssetBundle();
  void TryLoadShader();
  void TryLoadMiscSetting();
  bool ApplyMiscSetting(Runtime::AssetBundle* bundle);
  void TryStartLuaState();
  void TryPreDownloadRes();

  void LoadLuaAssetBundles();
  void LoadLuaAssetBundleOnce();
  void OnLoadLuaBundle(const LuaBundleRecord& item);
  void DownloadLuaRecord(const Record& item, std::function<void(bool)> done);
  void StartStealDownload(std::shared_ptr<std::vector<std::string>> names, std::size_t index, float cacheTime,
                          BoolCallback loadComplete);
  bool CheckBootDone(const char* errorLine, std::string_view suffix = {}) const;

  // Handlers hold a weak token, so answers after Dispose are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::weak_ptr<int> Token() const { return alive_; }

  LoadParams loadParams;
  ProgressCallback loadProgressCallback;
  ResultCallback loadCompeteCallback;
  ResultCallback luaStartCallback;
  std::string queryContent;
  std::shared_ptr<Json::Analysis::JsonObject> queryContentTab;
  bool updateUrl1Fail = false;
  bool updateUrl2Fail = false;
  std::string assetVersion;
  std::string luaVersion;
  LoadResult loadResult;
  std::map<LoadStepType, bool> loadStepCompleteDic;
  std::deque<Record> waitLoadAbQueue;
  bool useDxt = false;
  bool isMobileWeb = false;
  int curQueryUrlIndex = -1;
  Record logingLuaAbItem;
  Record xinshouLuaAbItem;
  Record releasableLuaAbItem;
  int loadedCount = 0;
  int loadingCount = 0;
  int totalLoadCount = 0;
  BoolCallback loadLuaComplete;
  NumberCallback loadLuaProgress;
  bool luaStateBegin = false;
  SettingLoadCallback settingLoadCallback;
  LuaBundleLoader* luaBundleLoader = nullptr;
  std::vector<std::string> suffixBundleNames;
  std::map<std::string, Record, std::less<>> suffixBundleName2BundleItem;
  int luaBundleRequests_ = 0;
  bool disposed_ = false;

  static std::map<std::string, std::string, std::less<>>& SuffixLuaAssetName2BundleName();
};

}  // namespace SrpEngine::WebGL
