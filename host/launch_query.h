// The pure pieces of the launch query: validating the response, the
// package-upgrade decision and its installer order, the update URLs taken from
// the response, and URLs made fit for the log. Nothing here keeps state or
// does I/O; the boot loader does the requests and the native calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json/json_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL::LaunchQuery {

// The audit response's descrambling key: a deployment setting (32 ASCII
// letters and digits shared with the audit query service). The loader takes
// the key from its parameters; this is their default.
inline constexpr std::string_view kDefaultAuditKey = "u8jzPde0IgxLd6GncfBAepfJBd0Kh8oO";

// The "更新url获取失败：{0}" reason carries the response; it is logged and shown
// on screen, so only this many characters (UTF-16 units) of it are kept.
inline constexpr std::size_t kMaxReasonResponseChars = 200;

// Parses the response (the system's JSON dialect) and checks it: a ban
// ("login block" in `ret`) or a missing `param_list`/`update_url` make it
// invalid with the reason for the player. `tab` is the parsed object, also for
// an invalid response, and null when the text is not a JSON object.
// `invalidReason` is "" for a valid response.
bool CheckQueryDataIsValid(std::string_view queryContent, std::shared_ptr<Json::Analysis::JsonObject>& tab,
                           std::string& invalidReason);

// -1, 0 or 1 as a is older than, the same as or newer than b, comparing the
// dot-separated fields as integers (a missing field counts 0: "1.2" equals
// "1.2.0"). Nothing when either is not digits separated by single dots.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// The installer order handed to the native device tool, fields in this order.
struct UpdateApkData {
  std::string ApkUrl, ApkMD5, ApkVersion, ApkName, ApkDesc;
  std::int32_t ApkSize = 0;
  std::string Msg;
  bool ClearCache = false;

  void VisitFields(Runtime::FieldVisitor& v);
};

// The order's JSON text: the engine's JSON writer, then its two backslash
// fix-ups (`\\\"` to `\"`, then `\\/` to `\/`).
std::string UpdateApkJson(const UpdateApkData& data);

struct UpgradeDecision {
  enum Kind {
    // No upgrade: the switch is off, the package is not newer, or the order
    // could not be built (logged as "Upgrade APK Error!!!!：" and its cause).
    None,
    // `orderJson` is the order to hand to DeviceTool::UpdateApk.
    Order,
    // An order was due but is unsafe to carry out (logged at error level):
    // its URL is neither https nor on the host of a trusted URL, its md5 is not
    // 32 hex digits (both as the installer reads them).
    Refused,
  } kind = None;
  std::string orderJson;
};

// The package-upgrade check on the response `tab` for the running
// application's version. `trustedUrls` are the update URLs: an http package
// URL must be on one of their hosts.
UpgradeDecision DecideUpgrade(std::string_view appVersion, const Json::Analysis::JsonObject* tab,
                              std::span<const std::string> trustedUrls);

// "" for "", else one trailing "/" removed, "/dxt" appended with DXT bundles,
// then "/Mobile" (mobile browser) or "/PC" appended when it ends with "/Web".
std::string UpdateUrlFormat(std::string_view updateUrl, bool useDxt, bool isMobileWeb);

// The text of `param_list`/<key> (update_url or update_url2) with every
// backslash removed; "" when absent or when `tab` is null.
std::string UpdateUrlAt(const Json::Analysis::JsonObject* tab, std::string_view key);

// The URL for a log line: scheme, host and path kept; user information
// dropped; a query cut to "?..." and a fragment to "#..."; a path segment that
// looks like a token (16 or more letters, digits and -_=+%~ with a digit among
// them) cut to its first 4 characters and "...".
std::string RedactUrl(std::string_view url);

}  // namespace SrpEngine::WebGL::LaunchQuery
