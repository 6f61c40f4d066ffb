// Step reports: the boot loader announces its steps by name, and for the
// steps that matter one line of sixteen TAB-separated fields is posted to
// the report URL that the launch-query response names. Nothing is queued
// or retried. All state is static; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/json/json_object.h"

class ReportMgr {
 public:
  static constexpr std::string_view GAME_ID = "kd31";
  static constexpr std::string_view FORK_ID = "wx";
  static constexpr std::int32_t STEP_CONNECT_PHP_SERVER_SUC = 9000;
  static constexpr std::int32_t STEP_MD5_START = 9005;
  static constexpr std::int32_t STEP_MD5_FAILED = 9006;
  static constexpr std::int32_t STEP_MD5_SUC = 9007;
  static constexpr std::int32_t STEP_LOGIN_LUA_START = 9008;
  static constexpr std::int32_t STEP_LOGIN_LUA_FAILED = 9009;
  static constexpr std::int32_t STEP_LOGIN_LUA_SUC = 9010;
  static constexpr std::int32_t STEP_UPGRADE_SUCC = 10011;
  static constexpr std::int32_t STEP_UPGRADE_FAIL = 10012;

  // Posts (url, line). Unset, the line goes out with GameUtil::RequestPost:
  // a form-encoded POST run as a routine of the host, with the script
  // utilities' time-out; the answer is not read and failures are not
  // reported. Tests may replace it.
  using PostSender = std::function<void(const std::string& url, const std::string& line)>;
  static inline PostSender postSender;

  // Start-up and restart hooks; nothing to do.
  static void Initialize() {}
  static void OnGameStop() {}

  // The boot loader's step callback: listed names (exact, case included) post their step.
  static void OnWebGLLoadStepCallback(const std::string& stepStr);
  // The step id of a listed name, or 0.
  static std::int32_t StepIdOf(std::string_view stepStr);
  // Builds the line and posts it; an empty URL logs an error line instead,
  // and one that is not absolute http(s) a warning. Blanks in the URL are
  // sent as "%20"; ',' and the rest of the query go as they are.
  static void Step(std::int32_t stepId);
  // The sixteen fields joined by TAB; a TAB or line break inside a field becomes a blank.
  static std::string BuildLine(std::int32_t stepId);

  // param_list/report_url2, else param_list/report_url, backslashes removed; "" without either.
  static std::string GetReportUrl();
  static std::string GetAgentID();
  static std::string GetPackageVersion();
  static std::string GetAssetVersion();
  // The first four UTF-8 bytes (zeros for the missing ones) as a little-endian int32.
  static std::int32_t StrToInt32(std::string_view str);
  static std::string GetDeviceID();

  // The launch-query response, taken on the first access at which the host
  // has one and kept for the process; null before.
  static std::shared_ptr<const Json::Analysis::JsonObject> QueryTab();

  // Forgets the response and the sender (tests).
  static void ResetForTests();
};
