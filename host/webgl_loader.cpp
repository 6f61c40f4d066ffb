/*
 * Boots the web build as a chain of asynchronous requests: the launch query, the version, then the
 * bundle manifest and the Lua bundle list side by side. The manifest leads to the shader and
 * settings bundles, the list to the login Lua bundle; once settings and login are both in,
 * pre-download and scripts start. Results meet in loadResult and loadStepCompleteDic: the boot
 * succeeds when no step is open, and isLoading lets a single outcome through. StartLoad has to
 * come first, and request callbacks check a token that Dispose expires, so late answers leave a
 * stopped loader alone.
 */
#include "host/webgl_loader.h"

#include "assets/shader_warmup.h"
#include "assets/pools/string_pool.h"
#include "assets/text_warmup.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/pools/webgl_asset_database.h"
#include "assets/pools/webgl_asset_pools.h"
#include "assets/webgl_base_res.h"
#include "assets/webgl_base_res_setting.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_cg_depends.h"
#include "assets/download/webgl_download_all_bundles.h"
#include "assets/download/webgl_load_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/download/webgl_loading_stack.h"
#include "assets/download/webgl_steal_download.h"
#include "assets/download/webgl_steal_download_setting.h"
#include "assets/download/webgl_update_url.h"
#include "core/json/json_array.h"
#include "core/json/json_object.h"
#include "host/decode_utility.h"
#include "host/lua_bundle_list.h"
#include "host/lua_bundle_loader.h"
#include "platform/query_content.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/log.h"
#include "runtime/random.h"

namespace SrpEngine::WebGL {

namespace {

using Runtime::Format;
using BundleResult = ::SrpEngine::WebGL::LoadResult;

void LogError(std::string_view text) { Runtime::Debug::LogError(text); }
void LogInfo(std::string_view text) { Runtime::Debug::Log(text); }

// Returns at least one part: empty text gives one empty string, so callers can take part 0 without
// a check. Empty parts are kept, so "1.2_" gives "1.2" and "".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// The version file may end with a line break; the versions never hold blanks.
std::string TrimLine(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return std::string(text);
}

// Requires an underscore with something in front of it. "1.2_3.4" passes, and so does "1.2_" with
// an empty Lua version; "_3.4" and "1.2" don't.
bool ValidPair(std::string_view pair) {
  const std::size_t at = pair.find('_');
  return at != std::string_view::npos && at > 0;
}

// Steps without a report name give null, which ReportStep skips. The version, shader and
// pre-download steps thus succeed without a named report.
const char* SuccessName(WebGLLoader::LoadStepType step) {
  using S = WebGLLoader::LoadStepType;
  switch (step) {
    case S::QueryUrl: return "query_suc";
    case S::ApkUpdate: return "upgrade_apk_suc";
    case S::AssetBundleTxt: return "assetbundle_txt_suc";
    case S::LuaAssetBundleMd5List: return "md5_suc";
    case S::LoadLoginLuaAssetBundle: return "login_lua_suc";
    case S::MiscSetting: return "baseressetting_succ";
    default: return nullptr;
  }
}

// The manifest step has a success name but none for failure, so when it fails, the completion
// callback is what tells the outside.
const char* FailureName(WebGLLoader::LoadStepType step) {
  using S = WebGLLoader::LoadStepType;
  switch (step) {
    case S::QueryUrl: return "query_fail";
    case S::ApkUpdate: return "upgrade_apk_fail";
    case S::LuaAssetBundleMd5List: return "md5_fail";
    case S::LoadLoginLuaAssetBundle: return "login_lua_fail";
    case S::MiscSetting: return "baseressetting_fail";
    default: return nullptr;
  }
}

// The new record has no bundle yet; DownloadLuaRecord sets ab when the download succeeds. Dispose
// uses ab to tell which bundles have to be released.
std::shared_ptr<WebGLLoader::LuaBundleRecord> MakeRecord(const LuaBundleLine& line) {
  auto record = std::make_shared<WebGLLoader::LuaBundleRecord>();
  record->abName = line.abName;
  record->md5 = line.md5;
  record->size = line.size;
  record->assetCount = line.assetCount;
  return record;
}

}  // namespace

const char* WebGLLoader::StepName(LoadStepType step) {
  // The names are indexed by the enum's number, so they have to stay in the order of LoadStepType
  // and grow together with kStepCount. A number out of range gives "?".
  static constexpr const char* kNames[kStepCount] = {
      "QueryUrl", "ApkUpdate", "VersionTxt", "AssetBundleTxt", "LuaAssetBundleMd5List",
      "LoadLoginLuaAssetBundle", "Shader", "MiscSetting", "PreDownloadRes"};
  const auto i = static_cast<std::int32_t>(step);
  return i >= 0 && i < kStepCount ? kNames[i] : "?";
}

WebGLLoader::WebGLLoader() = default;

WebGLLoader::~WebGLLoader() {
  // StopLoad has already disposed the loader. Dispose clears state that loaders share, so running
  // it a second time could wipe what a successor has set up since.
  if (!disposed_) Dispose();
}

// ---------------------------------------------------------------- steps

void WebGLLoader::StartLoad(LoadParams params, ProgressCallback progress, ResultCallback luaStart,
                            ResultCallback complete) {
  // A fresh result drops the records and the reason of an earlier boot. isLoading has to be set
  // before the first request, because success and failure are both ignored without it.
  loadResult = LoadResult{};
  loadResult.isLoading = true;
  loadParams = std::move(params);
  loadProgressCallback = std::move(progress);
  luaStartCallback = std::move(luaStart);
  loadCompeteCallback = std::move(complete);

  loadStepCompleteDic.clear();
  // The shader step is awaited as well: a failed shader bundle must fail
  // the boot whichever step happens to finish last.
  for (LoadStepType step : {LoadStepType::QueryUrl, LoadStepType::ApkUpdate, LoadStepType::VersionTxt,
                            LoadStepType::AssetBundleTxt, LoadStepType::LuaAssetBundleMd5List,
                            LoadStepType::LoadLoginLuaAssetBundle, LoadStepType::Shader,
                            LoadStepType::MiscSetting, LoadStepType::PreDownloadRes}) {
    // The boot waits for exactly the steps entered here. A step left out would not hold up the
    // completion, and one entered but never finished would block it.
    loadStepCompleteDic[step] = false;
  }

  if (!loadParams.isLoadAssetBundle) {
    // Development without bundles: nothing to fetch.
    for (auto& [step, done] : loadStepCompleteDic) done = true;
    // The result is final before the callbacks run, so the scripts already see a successful boot.
    // The settings callback gets null here and must cope with it.
    loadResult.isSucc = true;
    loadResult.isLoading = false;
    if (luaStartCallback) luaStartCallback(loadResult);
    if (settingLoadCallback) settingLoadCallback(nullptr);
    if (loadCompeteCallback) loadCompeteCallback(loadResult);
    return;
  }

  // The audit URL takes precedence over the normal list. Its index of -1 makes NextQueryUrl
  // refuse, so a failure there doesn't move on to the normal URLs.
  if (!loadParams.auditQueryUrl.empty()) {
    curQueryUrlIndex = -1;
    RequestQueryUrl(loadParams.auditQueryUrl);
  } else if (!loadParams.queryUrls.empty()) {
    curQueryUrlIndex = 0;
    RequestQueryUrl(loadParams.queryUrls[0]);
  } else {
    LogError("[WebGLLoader] RequestQueryUrl Fail, no query url");
    OnLoadFail(LoadStepType::QueryUrl, "没有可用的查询地址");
  }
}

// Uses find rather than the index operator, so asking about a step that was never entered gives
// false and doesn't add it to the steps the boot waits for.
bool WebGLLoader::IsStepComplete(LoadStepType step) const {
  const auto it = loadStepCompleteDic.find(step);
  return it != loadStepCompleteDic.end() && it->second;
}

void WebGLLoader::ReportStep(const char* name) {
  if (name && loadStepCallback) loadStepCallback(name);
}

// Handles partial progress as well: a value below 1 is passed on but leaves the step open. The
// progress callback runs before the completion check, so the last step's full value is delivered
// before the result.
void WebGLLoader::OnLoadStepSuccess(LoadStepType step, float progress) {
  if (!loadResult.isLoading) return;
  if (loadProgressCallback) loadProgressCallback(step, progress);
  if (progress >= 1.0f) loadStepCompleteDic[step] = true;
  ReportStep(SuccessName(step));
  if (!loadResult.isLoading) return;  // a callback may have failed or stopped the boot
  for (const auto& [s, done] : loadStepCompleteDic) {
    if (!done) return;
  }
  LogInfo("[WebGLLoader] OnAllSucc!");
  loadResult.isSucc = true;
  // Cleared before the callback, so that a report made from inside it can't finish the boot a
  // second time.
  loadResult.isLoading = false;
  if (loadCompeteCallback) loadCompeteCallback(loadResult);
}

// The first failure decides the outcome; later ones return at the top because isLoading is already
// false. Without a step no failure name is reported, which is how the version file fails.
void WebGLLoader::OnLoadFail(std::optional<LoadStepType> step, const std::string& failedReason) {
  if (!loadResult.isLoading) return;
  if (step) ReportStep(FailureName(*step));
  loadResult.failedReason = failedReason;
  loadResult.isSucc = false;
  loadResult.isLoading = false;
  if (loadCompeteCallback) loadCompeteCallback(loadResult);
}

// ---------------------------------------------------------------- launch query

std::string WebGLLoader::DecodeQueryContent(std::string_view queryUrl, std::string_view content) const {
  // The answer of the audit URL is Base64 with a key and then URL-encoded, so it is undone in that
  // order. Answers from other URLs are taken as they are. The check for an empty audit URL keeps
  // an empty query URL from matching it.
  if (!loadParams.auditQueryUrl.empty() && queryUrl == loadParams.auditQueryUrl) {
    return DecodeUtility::UrlDecode(DecodeUtility::DecodeBase64(content, loadParams.auditKey));
  }
  return std::string(content);
}

// The result depends on the DXT and mobile flags, so these have to be set before the launch answer
// arrives. With DXT the paths come to lie below "/dxt".
std::string WebGLLoader::UpdateUrlFormat(std::string_view updateUrl) const {
  return LaunchQuery::UpdateUrlFormat(updateUrl, useDxt, isMobileWeb);
}

// The array is lent for the duration of the call and may be null, so a callback that wants to keep
// the data has to copy it.
void WebGLLoader::SaveFallbackQueryUrl(const Json::Analysis::JsonArray* fallbackUrlData) {
  if (saveFallbackUrlCallback) saveFallbackUrlCallback(fallbackUrlData);
}

// Returns 0 when no new package is needed, 1 when the installer has accepted the order, and -1
// when the upgrade was refused or couldn't be handed over. DecideUpgrade also gets the update URLs
// of this answer, without the empty ones.
int WebGLLoader::CheckPkgVertion() {
  std::vector<std::string> trusted;
  for (const char* key : {"update_url", "update_url2"}) {
    std::string url = LaunchQuery::UpdateUrlAt(queryContentTab.get(), key);
    if (!url.empty()) trusted.push_back(std::move(url));
  }
  const LaunchQuery::UpgradeDecision decision =
      LaunchQuery::DecideUpgrade(appVersion, queryContentTab.get(), trusted);
  switch (decision.kind) {
    case LaunchQuery::UpgradeDecision::None: return 0;
    case LaunchQuery::UpgradeDecision::Refused: return -1;
    case LaunchQuery::UpgradeDecision::Order: break;
  }
  // Without an installer callback an ordered upgrade counts as failed (-1), so the boot doesn't go
  // on with an outdated package.
  return installerOrder && installerOrder(decision.orderJson) ? 1 : -1;
}

// Moves forward and doesn't wrap: with three URLs the index goes 0, 1, 2, and the next call gives
// false. The cast to int matters for an empty list, where an unsigned size minus 1 would be a huge
// number.
bool WebGLLoader::NextQueryUrl() {
  if (curQueryUrlIndex >= 0 && curQueryUrlIndex < static_cast<int>(loadParams.queryUrls.size()) - 1) {
    ++curQueryUrlIndex;
    return true;
  }
  return false;
}

// Both the text and the parsed table are replaced even when the check fails, so queryContentTab
// always belongs to the latest answer. On failure the reason is filled in for the caller to pass
// on.
bool WebGLLoader::HandleQueryResponse(const std::string& queryUrl, const std::string& body, std::string& reason) {
  queryContent = DecodeQueryContent(queryUrl, body);
  std::shared_ptr<Json::Analysis::JsonObject> tab;
  const bool valid = LaunchQuery::CheckQueryDataIsValid(queryContent, tab, reason);
  queryContentTab = std::move(tab);
  return valid;
}

void WebGLLoader::TakeUpdateUrls() {
  std::string url1 = LaunchQuery::UpdateUrlAt(queryContentTab.get(), "update_url");
  std::string url2 = LaunchQuery::UpdateUrlAt(queryContentTab.get(), "update_url2");
  // A debug URL replaces the first and clears the second, so failover can't lead away from it to a
  // URL of the answer.
  if (!loadParams.debugUpdateUrl.empty()) {
    url1 = loadParams.debugUpdateUrl;
    url2.clear();
  }
  WebGLUpdateUrl::Init(UpdateUrlFormat(url1), UpdateUrlFormat(url2), setDataCDNFunc);
}

void WebGLLoader::RequestQueryUrl(const std::string& queryUrl) {
  LogError(Format("[WebGLLoader] RequestQueryUrl, Start {0}", LaunchQuery::RedactUrl(queryUrl)));
  auto token = Token();
  // The last argument turns caching off, so an old launch answer can't stand in for the current
  // one.
  WebGLLoadUtility::RequestGet(
      queryUrl,
      [this, token, queryUrl](bool ok, const std::string& body) {
        if (token.expired()) return;
        if (!ok) {
          // Only a failed transport moves on to the next query URL. An answer that arrives but
          // doesn't pass the check below ends the boot at once.
          if (queryUrl != loadParams.auditQueryUrl && NextQueryUrl()) {
            RequestQueryUrl(loadParams.queryUrls[curQueryUrlIndex]);
            return;
          }
          LogError(Format("[WebGLLoader] RequestQueryUrl Fail {0}", LaunchQuery::RedactUrl(queryUrl)));
          OnLoadFail(LoadStepType::QueryUrl, "连接服务器失败");
          return;
        }
        std::string reason;
        if (!HandleQueryResponse(queryUrl, body, reason)) {
          OnLoadFail(LoadStepType::QueryUrl, reason);
          return;
        }
        OnLoadStepSuccess(LoadStepType::QueryUrl, 1);
        // The report may have run a callback that stopped the boot; without this check an upgrade
        // could still be ordered after that.
        if (!loadResult.isLoading) return;
        const int pkg = CheckPkgVertion();
        if (pkg == -1) {
          OnLoadFail(LoadStepType::ApkUpdate, "执行换包失败");
          return;
        }
        OnLoadStepSuccess(LoadStepType::ApkUpdate, 1);
        if (pkg == 1) return;  // the native installer takes over
        // The update URLs have to be in place before the version step, because version, manifest
        // and Lua list build their addresses from them.
        TakeUpdateUrls();
        WebGLAssetBundleManifest::Clear();
        WebGLLoadCache::Initialize();
        WebGLLoadUtility::Initialize(Platform::QueryContent::TextAt(queryContentTab.get(), {"param_list", "client_ip"}));
        SaveFallbackQueryUrl(queryContentTab ? queryContentTab->GetArrayValue({"param_list", "fallback_url"}).get()
                                             : nullptr);
        const std::string version =
            Platform::QueryContent::TextAt(queryContentTab.get(), {"version_info", "assets_info", "version"});
        LogInfo(Format("[WebGLLoader] RequestQueryUrl Success {0}, UpdateUrl = {1}, UpdateUrl2 = {2}, version = {3}",
                       LaunchQuery::RedactUrl(queryUrl), WebGLUpdateUrl::UpdateUrl1(), WebGLUpdateUrl::UpdateUrl2(),
                       version));
        StartVersionStep(version, queryUrl);
      },
      3, 15, false);
}

// Asks for the launch data again without the package check and without starting the version step.
// When no boot is running, OnLoadFail and OnLoadStepSuccess do nothing, so the complete callback
// is the one that hears the result.
void WebGLLoader::ReRequestQueryUrl(const std::string& queryUrl, BoolCallback complete) {
  auto token = Token();
  WebGLLoadUtility::RequestGet(
      queryUrl,
      [this, token, queryUrl, complete](bool ok, const std::string& body) {
        if (token.expired()) return;
        if (!ok) {
          if (queryUrl != loadParams.auditQueryUrl && NextQueryUrl()) {
            // The callback is handed on to the next attempt and not called here, so it runs once,
            // with the final result.
            ReRequestQueryUrl(loadParams.queryUrls[curQueryUrlIndex], complete);
            return;
          }
          LogError(Format("[WebGLLoader] RequestQueryUrl Fail {0}", LaunchQuery::RedactUrl(queryUrl)));
          OnLoadFail(LoadStepType::QueryUrl, "连接服务器失败");
          if (complete) complete(false);
          return;
        }
        std::string reason;
        if (!HandleQueryResponse(queryUrl, body, reason)) {
          OnLoadFail(LoadStepType::QueryUrl, reason);
          if (complete) complete(false);
          return;
        }
        OnLoadStepSuccess(LoadStepType::QueryUrl, 1);
        // Takes over new update URLs, while the asset and Lua versions stay as they were chosen
        // before.
        TakeUpdateUrls();
        WebGLLoadUtility::Initialize(Platform::QueryContent::TextAt(queryContentTab.get(), {"param_list", "client_ip"}));
        SaveFallbackQueryUrl(queryContentTab ? queryContentTab->GetArrayValue({"param_list", "fallback_url"}).get()
                                             : nullptr);
        const std::string version =
            Platform::QueryContent::TextAt(queryContentTab.get(), {"version_info", "assets_info", "version"});
        if (complete) complete(true);
        LogInfo(Format("[WebGLLoader] RequestQueryUrl Success {0}, UpdateUrl = {1}, UpdateUrl2 = {2}, version = {3}",
                       LaunchQuery::RedactUrl(queryUrl), WebGLUpdateUrl::UpdateUrl1(), WebGLUpdateUrl::UpdateUrl2(),
                       version));
      },
      3, 15, false);
}

// ---------------------------------------------------------------- version

bool WebGLLoader::ChoosePair(const std::string& versionText, bool second, const std::string& missingLog) {
  // For "1.2_3.4|5.6_7.8" the first pair gives 1.2 and 3.4, the second 5.6 and 7.8. If the second
  // is wanted but there is just one, the first is used and the missing text, if any, is logged.
  const std::vector<std::string> pairs = Split(versionText, '|');
  std::string pair = pairs[0];
  if (second) {
    if (pairs.size() > 1) pair = pairs[1];
    else if (!missingLog.empty()) LogError(missingLog);
  }
  // Leaves before either version is written, so a refused text keeps the previous pair intact.
  if (!ValidPair(pair)) return false;
  const std::vector<std::string> fields = Split(pair, '_');
  assetVersion = fields[0];
  luaVersion = fields.size() > 1 ? fields[1] : std::string();
  return true;
}

// An empty version is not an error: the version file is asked instead. A version from the query
// completes the version step here without a request of its own.
void WebGLLoader::StartVersionStep(const std::string& versionText, const std::string& queryUrl) {
  if (versionText.empty()) {
    RequestVersionTxt();
    return;
  }
  OnLoadStepSuccess(LoadStepType::VersionTxt, 1);
  if (!loadResult.isLoading) return;
  std::string missing;
  if (useDxt) {
    missing = Format("[WebGLLoader] RequestQueryUrl Fail，使用了DXT格式，却没有指定版本号 {0} {1}",
                     LaunchQuery::RedactUrl(queryUrl), versionText);
  } else if (isMobileWeb) {
    missing = Format("[WebGLLoader] RequestQueryUrl Fail，mobileWeb取不到版本号 {0} {1}",
                     LaunchQuery::RedactUrl(queryUrl), versionText);
  }
  // The text came with the launch answer, so a bad pair is reported as a failure of the query
  // step, not of the version step.
  if (!ChoosePair(versionText, useDxt || isMobileWeb, missing)) {
    LogError(Format("[WebGLLoader] RequestQueryUrl Fail, version is Invalid {0}  {1}", LaunchQuery::RedactUrl(queryUrl),
                    versionText));
    OnLoadFail(LoadStepType::QueryUrl, "version is Invalid: " + versionText);
    return;
  }
  // Both requests run side by side and may finish in either order. True makes each of them report
  // its start.
  LoadAssetBundleTxt(true);
  LoadLuaAssetBundleMd5List(true);
}

// Compares with the URL the request was sent to, not with the current one, because another request
// may have switched in the meantime.
void WebGLLoader::MarkUpdateUrlFail(const std::string& url) {
  if (url == WebGLUpdateUrl::UpdateUrl1()) updateUrl1Fail = true;
  else if (url == WebGLUpdateUrl::UpdateUrl2()) updateUrl2Fail = true;
}

// With one update URL its first failure is enough. With two, both have to be marked, and the marks
// count across requests: version failing on the first and manifest on the second gives true.
bool WebGLLoader::AllUpdateUrlFail() const {
  return updateUrl1Fail && (WebGLUpdateUrl::UpdateUrl2().empty() || updateUrl2Fail);
}

void WebGLLoader::RequestVersionTxt() { RequestOnUpdateUrl(UpdateRequest::Version, false); }
void WebGLLoader::LoadAssetBundleTxt(bool needReport) { RequestOnUpdateUrl(UpdateRequest::Manifest, needReport); }
void WebGLLoader::LoadLuaAssetBundleMd5List(bool needReport) {
  RequestOnUpdateUrl(UpdateRequest::LuaList, needReport);
}

// The version, manifest and Lua-list requests share the update-URL failover:
// a transport failure marks the URL the request used and repeats the request
// on the other URL until both have failed.
void WebGLLoader::RequestOnUpdateUrl(UpdateRequest request, bool needReport) {
  // The base is kept for the callback, so that a failure is charged to the URL that was really
  // used.
  const std::string base = WebGLUpdateUrl::GetUpdateUrl();
  std::string url;
  bool useCache = true;
  switch (request) {
    case UpdateRequest::Version:
      // version.txt has the same name for each release, so an old copy would hide a new version.
      // The disk copy is deleted, a random parameter makes the address differ, and caching is off.
      // The other two files carry the version in their names and may be cached.
      WebGLLoadUtility::DelDiskCacheFile("version.txt");
      url = Format("{0}/version.txt?version={1}", base, Runtime::Random::Range(1, 1000000));
      useCache = false;
      break;
    case UpdateRequest::Manifest:
      // The null name makes a repeated attempt silent, so the start is reported once per step
      // however many URLs are tried.
      ReportStep(needReport ? "assetbundletxt_start" : nullptr);
      url = Format("{0}/AssetBundle.txt_{1}.txt", base, assetVersion);
      LogInfo(Format("[WebGLLoader] LoadAssetBundleTxt, Start {0}", url));
      break;
    case UpdateRequest::LuaList:
      ReportStep(needReport ? "md5_start" : nullptr);
      url = Format("{0}/LuaAssetBundle/lua_md5_list.txt_{1}", base, luaVersion);
      LogInfo(Format("[WebGLLoader] LoadLuaAssetBundleMd5List, Start {0}", url));
      break;
  }
  auto token = Token();
  WebGLLoadUtility::RequestGet(
      url,
      [this, token, request, base, url](bool ok, const std::string& text) {
        if (token.expired()) return;
        if (!ok) {
          MarkUpdateUrlFail(base);
          if (!AllUpdateUrlFail()) {
            WebGLUpdateUrl::SwitchUpdateUrl();
            // The whole request is built again, so the address picks up the URL just switched to.
            // False keeps the start from being reported twice.
            RequestOnUpdateUrl(request, false);
            return;
          }
          switch (request) {
            case UpdateRequest::Version:
              LogError(Format("[WebGLLoader] LoadVersionTxt Fail {0}", url));
              // No step is named, so no failure report goes out; the completion callback still
              // gets a failed result with an empty reason.
              OnLoadFail(std::nullopt, "");
              break;
            case UpdateRequest::Manifest:
              LogError(Format("[WebGLLoader] LoadAssetBundleTxt Fail {0}", url));
              OnLoadFail(LoadStepType::AssetBundleTxt, "");
              break;
            case UpdateRequest::LuaList:
              LogError(Format("[WebGLLoader] LoadLuaAssetBundleMd5List Fail {0}", url));
              OnLoadFail(LoadStepType::LuaAssetBundleMd5List, "");
              break;
          }
          return;
        }
        switch (request) {
          case UpdateRequest::Version: {
            // The step is closed directly, without the completion check in OnLoadStepSuccess. That
            // check couldn't succeed here, as the manifest and the Lua list are requested further
            // down.
            if (loadProgressCallback) loadProgressCallback(LoadStepType::VersionTxt, 1);
            loadStepCompleteDic[LoadStepType::VersionTxt] = true;
            const std::string body = TrimLine(text);
            const std::string missing =
                useDxt ? Format("[WebGLLoader] LoadVersionTxt 失败，使用了DXT格式，却没有指定版本号, {0}", body) : "";
            if (!ChoosePair(body, useDxt, missing)) {
              // Picks the pair again for the log alone; the choice has to follow the same rule as
              // ChoosePair, or the log would name the wrong text.
              const std::vector<std::string> pairs = Split(body, '|');
              const std::string& pair = useDxt && pairs.size() > 1 ? pairs[1] : pairs[0];
              LogError(Format("[WebGLLoader] LoadVersionTxt Fail, version is Invalid {0}  {1}", url, pair));
              OnLoadFail(std::nullopt, "");
              return;
            }
            LogInfo(Format("[WebGLLoader] LoadVersionTxt Succes, url = {0}, luaVersion = {1}", url,
                           assetVersion + "_" + luaVersion));
            // Both addresses contain a version, so they can't be requested until ChoosePair has
            // stored the two numbers.
            LoadAssetBundleTxt(true);
            LoadLuaAssetBundleMd5List(true);
            break;
          }
          case UpdateRequest::Manifest:
            if (!WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text)) {
              // A damaged copy must not be read again at the next start.
              WebGLLoadUtility::DeleteLocalCopy(url);
              LogError(Format("[WebGLLoader] LoadAssetBundleTxt Fail {0}", url));
              OnLoadFail(LoadStepType::AssetBundleTxt, "");
              return;
            }
            OnLoadStepSuccess(LoadStepType::AssetBundleTxt, 1);
            LogInfo(Format("[WebGLLoader] LoadAssetBundleTxt Success {0}  {1} ", url, text.size()));
            // A callback may have ended the boot during the report; no further bundles are started
            // then.
            if (!loadResult.isLoading) return;
            TryLoadShader();
            TryLoadMiscSetting();
            break;
          case UpdateRequest::LuaList:
            // ParseLuaList has already logged and reported the failure. What remains is to drop
            // the local copy, so that the next start fetches the list again.
            if (!ParseLuaList(text)) {
              WebGLLoadUtility::DeleteLocalCopy(url);
              return;
            }
            OnLoadStepSuccess(LoadStepType::LuaAssetBundleMd5List, 1);
            LogInfo(Format("[WebGLLoader] LoadLuaAssetBundleMd5List Success {0} ,  luaCount = {1}", url,
                           loadResult.luaAbDic.size()));
            LogInfo("[WebGLLoader] TryLoadLoginLuaAssetBundle, Start");
            if (!loadResult.isLoading) return;
            TryLoadLoginLuaAssetBundle();
            break;
        }
      },
      3, 15, useCache);
}

// ---------------------------------------------------------------- Lua bundle list

bool WebGLLoader::ParseLuaList(const std::string& text) {
  std::string error;
  std::optional<LuaBundleList> list = ParseLuaBundleList(text, error);
  if (!list) {
    LogError(Format("[WebGLLoader] LoadLuaAssetBundleMd5List Fail {0}", error));
    OnLoadFail(LoadStepType::LuaAssetBundleMd5List, error);
    return false;
  }
  // State of an earlier list is replaced after the new text has been parsed, so a damaged list
  // leaves the previous records untouched.
  suffixBundleNames = list->suffixBundleNames;
  loadResult.luaAbDic.clear();
  waitLoadAbQueue.clear();
  suffixBundleName2BundleItem.clear();
  totalLoadCount = 0;
  for (const LuaBundleLine& line : list->all) {
    Record record = MakeRecord(line);
    // The record is shared, not copied: dictionary, queue and the single items below point to the
    // same object. A bundle stored in it by a download is therefore visible through each of them.
    loadResult.luaAbDic.emplace(line.abName, record);
    if (line.suffix) suffixBundleName2BundleItem.emplace(line.abName, record);
  }
  // An entry the list doesn't have becomes null. An entry it does have must also be among all
  // lines, because at() throws for an unknown name.
  auto recordOf = [&](const std::optional<LuaBundleLine>& line) -> Record {
    return line ? loadResult.luaAbDic.at(line->abName) : nullptr;
  };
  logingLuaAbItem = recordOf(list->login);
  xinshouLuaAbItem = recordOf(list->xinshou);
  releasableLuaAbItem = recordOf(list->releasable);
  // Queue order is list order, and the count is taken here because the queue shrinks as downloads
  // start. For a batch of 25 bundles the total stays 25.
  for (const LuaBundleLine& line : list->gameBatch) {
    waitLoadAbQueue.push_back(loadResult.luaAbDic.at(line.abName));
    ++totalLoadCount;
  }
  return true;
}

// Loads one Lua bundle and calls done with the result, on success as well as on failure. Once the
// loader has been disposed, done isn't called at all.
void WebGLLoader::DownloadLuaRecord(const Record& item, std::function<void(bool)> done) {
  auto token = Token();
  ++luaBundleRequests_;
  WebGLLoadUtility::DownloadLuaAssetBundle(
      item->abName, item->md5, item->size,
      [this, token, item, done = std::move(done)](Runtime::AssetBundle* bundle, BundleResult result) {
        if (token.expired()) {
          // Dispose releases the bundles it finds in the records, and this one came too late to be
          // stored there. It has to be released here, or it would stay in the cache.
          if (bundle && result == BundleResult::Succ) WebGLBundleCache::ReleaseAssetBundle(item->abName);
          return;
        }
        const bool ok = bundle && result == BundleResult::Succ;
        if (ok) {
          // The record gets its bundle before it is handed to the Lua loader, which may then use
          // it at once.
          item->ab.Reset(bundle);
          if (luaBundleLoader) luaBundleLoader->TryAddLuaBundle(item->abName, item);
        }
        done(ok);
      });
}

void WebGLLoader::TryLoadLoginLuaAssetBundle() {
  ReportStep("login_lua_start");
  Record item = logingLuaAbItem;
  DownloadLuaRecord(item, [this, item](bool ok) {
    if (!ok) {
      LogError(Format("[WebGLLoader] LoadLuaConfigAssetBundleOnce Fail {0} {1}", item->abName, item->md5));
      OnLoadFail(LoadStepType::LoadLoginLuaAssetBundle, "");
      return;
    }
    // The step has to be closed first, since TryStartLuaState asks whether it is complete. The
    // same order is needed for the settings bundle.
    OnLoadStepSuccess(LoadStepType::LoadLoginLuaAssetBundle, 1);
    TryStartLuaState();
  });
}

// ---------------------------------------------------------------- shader and settings

void WebGLLoader::TryLoadShader() {
  LogInfo(Format("[WebGLLoader] TryLoadShader, Start {0}", shaderAbName));
  auto token = Token();
  WebGLLoadUtility::DownloadAssetBundle(
      shaderAbName,
      [this, token](Runtime::AssetBundle* bundle, BundleResult result) {
        if (token.expired()) return;
        if (!bundle || result != BundleResult::Succ) {
          LogError(Format("[WebGLLoader] TryLoadShader Fail {0}", shaderAbName));
          OnLoadFail(LoadStepType::Shader, "");
          return;
        }
        LogInfo(Format("[WebGLLoader] TryLoadShader, Succ {0}", shaderAbName));
        ShaderWarmup::Initialize(bundle);
        OnLoadStepSuccess(LoadStepType::Shader, 1);
        // The warm-up fills the time until the scripts start. If they have already started,
        // TryStartLuaState has stopped it, and a shader bundle that arrives late must not set it
        // going again.
        if (!luaStateBegin) ShaderWarmup::StartWarmup(0, 0.01f);
      },
      LoadPriority::WxSync);
}

// Loads five assets and applies none of them unless all five are there, so the shared pools aren't
// left half set up. The names are gathered first, so one log line lists everything that is
// missing.
bool WebGLLoader::ApplyMiscSetting(Runtime::AssetBundle* bundle) {
  auto* baseResSetting = bundle->LoadAsset<WebGLBaseResSetting>("baseressetting.asset");
  auto* strings = bundle->LoadAsset<WebGLStringPoolSetting>("stringpool.asset");
  auto* database = bundle->LoadAsset<WebGLAssetDatabase>("database.asset");
  auto* steal = bundle->LoadAsset<WebGLStealDownloadSetting>("stealdownloadsetting.asset");
  auto* cgDepends = bundle->LoadAsset<WebGLCgDepends>("cgdepends.asset");
  std::string missing;
  if (!baseResSetting) missing += " baseressetting.asset";
  if (!strings) missing += " stringpool.asset";
  if (!database) missing += " database.asset";
  if (!steal) missing += " stealdownloadsetting.asset";
  if (!cgDepends) missing += " cgdepends.asset";
  if (!missing.empty()) {
    LogError(Format("[WebGLLoader] TryLoadMiscSetting Fail {0}, missing:{1}", settingAbName, missing));
    return false;
  }
  auto baseRes = std::make_shared<WebGLBaseRes>();
  baseRes->Initialize(*baseResSetting);
  // Published through the cache, because TryPreDownloadRes takes it from there and Dispose clears
  // it there.
  WebGLBundleCache::baseRes = baseRes;
  StringPool::Initialize(*strings);
  WebGLBundleCache::database = database;
  database->Initialize();
  WebGLStealDownload::Initialize(*steal);
  // Works on the manifest's data, which is why the settings bundle is requested after the manifest
  // has been parsed.
  WebGLAssetBundleManifest::BuildCGDependMap(*cgDepends);
  TextWarmup::Initialize(bundle);
  return true;
}

void WebGLLoader::TryLoadMiscSetting() {
  LogInfo(Format("[WebGLLoader] TryLoadMiscSetting, Start {0}", settingAbName));
  auto token = Token();
  WebGLLoadUtility::DownloadAssetBundle(
      settingAbName,
      [this, token](Runtime::AssetBundle* bundle, BundleResult result) {
        if (token.expired()) return;
        // The order of the conditions matters: ApplyMiscSetting uses the bundle without a check,
        // so it must not be reached with null.
        if (!bundle || result != BundleResult::Succ || !ApplyMiscSetting(bundle)) {
          LogError(Format("[WebGLLoader] TryLoadMiscSetting Fail {0}", settingAbName));
          OnLoadFail(LoadStepType::MiscSetting, "");
          return;
        }
        LogInfo(Format("[WebGLLoader] TryLoadResSetting, Succ {0}", settingAbName));
        OnLoadStepSuccess(LoadStepType::MiscSetting, 1);
        TryStartLuaState();
      },
      LoadPriority::WxSync);
}

// ---------------------------------------------------------------- Lua start and pre-download

void WebGLLoader::TryStartLuaState() {
  // Called after the login bundle and again after the settings, in whichever order they arrive.
  // The first call finds the other step open and returns; the second goes through, and
  // luaStateBegin keeps the start from being repeated.
  if (!loadResult.isLoading || luaStateBegin) return;
  if (!IsStepComplete(LoadStepType::LoadLoginLuaAssetBundle) || !IsStepComplete(LoadStepType::MiscSetting)) return;
  // Set before the pre-download begins, because that may call back at once and a shader bundle
  // arriving from now on looks at this flag.
  luaStateBegin = true;
  TryPreDownloadRes();
  ShaderWarmup::StopWarmup();
  // Even when the pre-download failed at once, the scripts start and hear it.
  if (luaStartCallback) luaStartCallback(loadResult);
}

void WebGLLoader::TryPreDownloadRes() {
  // The local copy keeps the object alive through the call, even if a callback disposes the loader
  // and resets the shared pointer.
  std::shared_ptr<WebGLBaseRes> baseRes = WebGLBundleCache::baseRes;
  auto token = Token();
  auto finish = [this, token](bool ok) {
    if (token.expired()) return;
    LogInfo(Format("[WebGLLoader] TryPreDownloadRes, Succ {0}", ok));
    if (!ok) {
      OnLoadFail(LoadStepType::PreDownloadRes, "");
      return;
    }
    // The settings callback has to get the bundle before the next line asks the cache to unload
    // it. The step is closed last, because that may complete the boot.
    if (settingLoadCallback) settingLoadCallback(WebGLBundleCache::PeekAssetBundle(settingAbName));
    WebGLBundleCache::TryAssetBundleUnloadFalse(settingAbName);
    OnLoadStepSuccess(LoadStepType::PreDownloadRes, 1);
  };
  if (!baseRes) {
    // Without base resources there is nothing to pre-download, which counts as a failure and takes
    // the same way out as a failed download.
    finish(false);
    return;
  }
  baseRes->PreDownload(
      [this, token](float p) {
        if (token.expired()) return;
        LogInfo(Format("[WebGLLoader] TryPreDownloadRes, Progress: {0}", p));
        // A full value is held back. Passing it on would close the step before finish has handed
        // out the settings bundle, and the boot could complete too early.
        if (p < 1.0f) OnLoadStepSuccess(LoadStepType::PreDownloadRes, p);
      },
      finish);
}

// ---------------------------------------------------------------- frame step and stop

void WebGLLoader::Update() { WebGLLoadingStack::Update(); }

void WebGLLoader::StopLoad() {
  // Cleared first, so nothing that happens during the stop can complete or fail the boot. The
  // completion callback isn't run: a stopped boot ends without a result.
  loadResult.isLoading = false;
  loadProgressCallback = nullptr;
  luaStartCallback = nullptr;
  settingLoadCallback = nullptr;
  suffixBundleNames.clear();
  suffixBundleName2BundleItem.clear();
  SuffixLuaAssetName2BundleName().clear();
  Dispose();
}

void WebGLLoader::Dispose() {
  disposed_ = true;
  // Replaced before anything is cleared, so that an answer set off by the clearing already finds
  // its token expired.
  alive_ = std::make_shared<int>(0);  // answers still under way find their token expired
  for (auto& [name, item] : loadResult.luaAbDic) {
    // A record without a bundle was never downloaded or failed, so there is nothing to give back.
    // For the others the reference is dropped first, then the cache gets one release for the one
    // successful download.
    if (item->ab) {
      item->ab.Reset(nullptr);
      WebGLBundleCache::ReleaseAssetBundle(name);
    }
  }
  // Must come after the loop, because the records are what tells which bundles to release.
  loadResult.luaAbDic.clear();
  waitLoadAbQueue.clear();
  if (WebGLBundleCache::baseRes) {
    WebGLBundleCache::baseRes->Dispose();
    WebGLBundleCache::baseRes.reset();
  }
  // From here on shared state is cleared, not just this loader's own. A successor should therefore
  // start its boot after this has run.
  WebGLLoadUtility::Clear();
  WebGLLoadCache::Clear();
  ShaderWarmup::Clear();
  TextWarmup::Clear();
  WebGLStealDownload::Clear();
  WebGLAssetPools::DestroyGlobalPoolData();
  // The download of all bundles is optional, so it is cleared only if it was set up.
  if (WebGLDownloadAllBundles::IsInitialized()) WebGLDownloadAllBundles::Clear();
}

}  // namespace SrpEngine::WebGL
