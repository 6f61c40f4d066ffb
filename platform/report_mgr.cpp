/*
 * Turns a step id into one line of 16 tab-separated fields and posts it to the address named in
 * the launch-query response. Step names enter through OnWebGLLoadStepCallback and are mapped to
 * ids; Step then resolves the address, checks it, and only afterwards builds the line. The
 * address, agent id and versions are read from one cached response table, which the whole process
 * shares.
 */
#include "platform/report_mgr.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/game_util.h"
#include "platform/device_tool.h"
#include "platform/engine_facts.h"
#include "platform/query_content.h"
#include "platform/url_text.h"
#include "platform/webgl_channel_agent.h"
#include "platform/webgl_device.h"
#include "runtime/log.h"

namespace {

using Platform::QueryContent;

struct State {
  std::shared_ptr<const Json::Analysis::JsonObject> queryTab;
};

State& S() {
  static State state;
  return state;
}

// A field as written into the line: the separators cannot appear inside one.
std::string Field(std::string text) {
  // Each separator is replaced by one blank, so a model text "A<tab>B" stays one field instead of
  // shifting those after it.
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

constexpr std::array<std::pair<std::string_view, std::int32_t>, 9> kSteps{{
    {"query_suc", ReportMgr::STEP_CONNECT_PHP_SERVER_SUC},
    {"md5_start", ReportMgr::STEP_MD5_START},
    {"md5_fail", ReportMgr::STEP_MD5_FAILED},
    {"md5_suc", ReportMgr::STEP_MD5_SUC},
    {"login_lua_start", ReportMgr::STEP_LOGIN_LUA_START},
    {"login_lua_fail", ReportMgr::STEP_LOGIN_LUA_FAILED},
    {"login_lua_suc", ReportMgr::STEP_LOGIN_LUA_SUC},
    {"upgrade_apk_suc", ReportMgr::STEP_UPGRADE_SUCC},
    {"upgrade_apk_fail", ReportMgr::STEP_UPGRADE_FAIL},
}};

}  // namespace

std::shared_ptr<const Json::Analysis::JsonObject> ReportMgr::QueryTab() {
  // Only a non-null response is kept: the source is asked again until one arrives, and after that
  // the same table serves every call, even if the source changes, until ResetForTests.
  if (!S().queryTab) S().queryTab = QueryContent::Get();
  return S().queryTab;
}

std::int32_t ReportMgr::StepIdOf(std::string_view stepStr) {
  for (const auto& [name, id] : kSteps)
    if (name == stepStr) return id;
  // 0 marks an unknown name, which the callback logs but does not report.
  return 0;
}

void ReportMgr::OnWebGLLoadStepCallback(const std::string& stepStr) {
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "OnWebGLLoadStepCallback =  {0}", stepStr);
  if (const std::int32_t id = StepIdOf(stepStr)) Step(id);
}

std::string ReportMgr::GetReportUrl() {
  auto tab = QueryTab();
  std::string url;
  // The key's presence decides, not its text: an existing but empty report_url2 still wins over
  // report_url.
  if (QueryContent::Has(tab.get(), {"param_list", "report_url2"}))
    url = QueryContent::TextAt(tab.get(), {"param_list", "report_url2"});
  else
    url = QueryContent::TextAt(tab.get(), {"param_list", "report_url"});
  // Drops the escapes left in JSON text, so "a\/b" becomes "a/b".
  std::erase(url, '\\');
  return url;
}

std::string ReportMgr::GetAgentID() {
  return QueryContent::TextAt(QueryTab().get(), {"param_list", "agent_id"});
}

std::string ReportMgr::GetPackageVersion() {
  return QueryContent::TextAt(QueryTab().get(), {"version_info", "package_info", "version"});
}

std::string ReportMgr::GetAssetVersion() {
  return QueryContent::TextAt(QueryTab().get(), {"version_info", "assets_info", "version"});
}

std::int32_t ReportMgr::StrToInt32(std::string_view str) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  // Copies the first four bytes at most; shorter text leaves the remaining bytes 0, and empty text
  // gives 0.
  std::memcpy(bytes, str.data(), std::min<std::size_t>(str.size(), 4));
  // Packs raw bytes, lowest first, and does not parse digits: "12" is 49 + 50 * 256 = 12849. The
  // last byte is widened to unsigned before the shift so that it cannot overflow a signed int.
  const std::uint32_t value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
  return static_cast<std::int32_t>(value);
}

std::string ReportMgr::GetDeviceID() {
  return Vantor::DeviceTool::GetDeviceID();
}

std::string ReportMgr::BuildLine(std::int32_t stepId) {
  const bool weixin = WebGLChannelAgent::IsWeixin();
  const auto& facts = Platform::EngineFacts::Current();
  // The position is the format: the step id is the eleventh field, and "-" holds the place of
  // unused ones. A path missing from the response gives an empty field, but its tab stays.
  const std::string fields[16] = {
      "12",
      std::string(GAME_ID),
      std::string(FORK_ID),
      GetAgentID(),
      "-",
      std::to_string(StrToInt32(WebGLChannelAgent::GetChannelID())),
      "-",
      "-",
      "-",
      "-",
      std::to_string(stepId),
      weixin ? WebGLDevice::GetWxSystem() : facts.operatingSystem,
      weixin ? WebGLDevice::GetWxDeviceModel() : facts.deviceModel,
      Vantor::DeviceTool::GetDeviceID(),
      GetPackageVersion(),
      GetAssetVersion(),
  };
  std::string line;
  for (int i = 0; i < 16; ++i) {
    if (i > 0) line += '\t';
    line += Field(fields[i]);
  }
  return line;
}

void ReportMgr::Step(std::int32_t stepId) {
  const std::string url = GetReportUrl();
  // Also the case while no response has arrived: the step is logged and dropped, not queued for
  // later.
  if (url.empty()) {
    Runtime::Debug::LogError("[ReportMgr] url为空，请补上！！！");
    return;
  }
  // The line carries device data: it goes to web servers only.
  if (!Platform::UrlText::IsAbsoluteHttpUrl(url)) {
    Runtime::Debug::LogFormat(Runtime::LogType::Warning,
                              "[ReportMgr] report url refused, not absolute http(s): {0}",
                              Platform::UrlText::ForLog(url));
    return;
  }
  const std::string line = BuildLine(stepId);
  std::string target = Platform::UrlText::ForRequest(url);
  // A set postSender takes the place of the real request.
  if (postSender)
    postSender(target, line);
  else
    GameUtil::RequestPost(std::move(target), line);
}

void ReportMgr::ResetForTests() {
  S().queryTab.reset();
  postSender = {};
}
