/*
 * Turns the answer to the launch query into decisions: whether the answer is usable, whether to
 * order a package upgrade, and which update URL to load from. CheckQueryDataIsValid parses the
 * text and hands out the tree that DecideUpgrade and UpdateUrlAt read; UpdateUrlFormat then shapes
 * a URL from plain text. DecideUpgrade compares versions, fills an UpdateApkData, writes it as
 * JSON and judges that JSON, not the fields it came from. No function here keeps state between
 * calls, and bad input ends in a return value or a log line.
 */
#include "host/launch_query.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "core/json/json_convert.h"
#include "core/json/json_scalars.h"
#include "core/json/utf8_chars.h"
#include "core/json_util.h"
#include "core/text_util/utf_text.h"
#include "platform/query_content.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL::LaunchQuery {
namespace {

using Json::Analysis::JsonObject;
using Platform::QueryContent;

constexpr std::string_view kLogTag = "[WebGLLoader] CheckPkgVertion";

// The text cut to at most `maxUnits` UTF-16 units, never inside a character;
// malformed bytes become U+FFFD.
std::string CutToUnits(std::string_view text, std::size_t maxUnits) {
  std::string out;
  std::size_t units = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const auto c = Json::Analysis::DecodeUtf8(p, end);
    units += static_cast<std::size_t>(c.Utf16Units());
    // Checked before the append, so a character that needs two units is dropped whole: with a
    // limit of 3, "ab" followed by an emoji counts 1, 2, 4 and yields "ab".
    if (units > maxUnits) break;
    if (c.valid) {
      out.append(p, c.bytes);
    } else {
      TextUtil::AppendUtf8(out, 0xFFFD);
    }
    p += c.bytes;
  }
  return out;
}

// Works left to right into a new string, so replaced text is not searched again. The pattern must
// not be empty, because the search would then never move forward.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
    out.append(text, at, hit - at);
    out += to;
  }
  out.append(text, at);
  text = std::move(out);
}

// Folds ASCII letters only and ignores the locale; other bytes pass unchanged, so EqualsNoCase
// compares them exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(char c) {
  return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// The pieces of "scheme://user@host:port/path?query#fragment"; a text
// without "://" after a valid scheme is all path.
struct UrlParts {
  std::string_view scheme, authority, path, query, fragment;
  bool hasQuery = false, hasFragment = false;

  // The host: the authority without user information and port.
  std::string_view Host() const {
    std::string_view host = authority;
    // The last '@' ends the user information, so "a@b@h:80" gives the host "h".
    if (std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    // A bracketed host may hold colons, so it ends at ']' and keeps its brackets. Without a
    // closing bracket the host is empty, which UnsafePackageUrl reports as having no host.
    if (host.starts_with('[')) {
      const std::size_t close = host.find(']');
      return close == std::string_view::npos ? std::string_view() : host.substr(0, close + 1);
    }
    return host.substr(0, host.find(':'));
  }
  // The authority without user information.
  std::string_view HostAndPort() const {
    const std::size_t at = authority.rfind('@');
    return at == std::string_view::npos ? authority : authority.substr(at + 1);
  }
};

bool IsSchemeChar(char c, bool first) {
  const bool letter = Lower(c) >= 'a' && Lower(c) <= 'z';
  return letter || (!first && (IsDigit(c) || c == '+' || c == '-' || c == '.'));
}

// Splits without decoding or copying: the parts are views into the caller's text, which must
// outlive them.
UrlParts ParseUrl(std::string_view url) {
  UrlParts parts;
  if (const std::size_t sep = url.find("://"); sep != std::string_view::npos && sep > 0) {
    bool valid = true;
    for (std::size_t i = 0; i < sep; ++i) valid = valid && IsSchemeChar(url[i], i == 0);
    if (valid) {
      parts.scheme = url.substr(0, sep);
      url.remove_prefix(sep + 3);
      const std::size_t authorityEnd = std::min(url.find_first_of("/?#"), url.size());
      parts.authority = url.substr(0, authorityEnd);
      url.remove_prefix(authorityEnd);
    }
  }
  // The fragment is cut off before the query is looked for, since a '?' after '#' belongs to the
  // fragment: "p#a?b" has the fragment "a?b" and no query.
  if (const std::size_t hash = url.find('#'); hash != std::string_view::npos) {
    parts.hasFragment = true;
    parts.fragment = url.substr(hash + 1);
    url = url.substr(0, hash);
  }
  if (const std::size_t question = url.find('?'); question != std::string_view::npos) {
    parts.hasQuery = true;
    parts.query = url.substr(question + 1);
    url = url.substr(0, question);
  }
  parts.path = url;
  return parts;
}

bool IsTokenChar(char c) {
  return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '-' || c == '_' || c == '=' || c == '+' ||
         c == '%' || c == '~';
}

// Long opaque runs with a digit in them: session tokens, device ids, keys.
bool LooksLikeToken(std::string_view segment) {
  constexpr std::size_t kMinTokenChars = 16;
  // The digit requirement keeps long plain words readable in logs, and a dot is not a token
  // character, so a file name with an extension is kept whole.
  return segment.size() >= kMinTokenChars && std::all_of(segment.begin(), segment.end(), IsTokenChar) &&
         std::any_of(segment.begin(), segment.end(), IsDigit);
}

// Why the package URL is unsafe to hand to the installer, or "" when it is safe.
std::string UnsafePackageUrl(std::string_view url, std::span<const std::string> trustedUrls) {
  // Hosts are compared as plain text, so nothing a URL parser elsewhere
  // might read differently is let through.
  const bool oddChar = std::any_of(url.begin(), url.end(), [](char c) {
    // Without the cast, bytes of 0x80 and above would be negative where char is signed, and would
    // count as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F || c == '\\';
  });
  if (oddChar) return "the package URL holds blanks, control characters or backslashes";
  const UrlParts parts = ParseUrl(url);
  if (parts.Host().empty()) return "the package URL has no host";
  // https passes with any host; the trusted URLs are consulted for http only.
  if (EqualsNoCase(parts.scheme, "https")) return {};
  if (!EqualsNoCase(parts.scheme, "http")) return "the package URL is neither https nor http";
  for (const std::string& trusted : trustedUrls) {
    const std::string_view host = ParseUrl(trusted).Host();
    // A trusted entry without a scheme has no host and matches nothing. Host() has already dropped
    // the port, so ports play no part in the match.
    if (!host.empty() && EqualsNoCase(host, parts.Host())) return {};
  }
  return "the package URL is http on a host that is not an update URL's";
}

bool IsMd5(std::string_view md5) {
  return md5.size() == 32 && std::all_of(md5.begin(), md5.end(), IsHex);
}

// The order's URL and md5 as the installer reads them: the fix-ups leave
// escapes that its JSON reader decodes ("\/" is "/").
std::optional<std::pair<std::string, std::string>> InstallerUrlAndMd5(const std::string& orderJson) {
  // With exceptions turned off, text that does not parse gives a discarded value, which is not an
  // object and ends as nullopt below.
  const nlohmann::json order = nlohmann::json::parse(orderJson, nullptr, false);
  if (!order.is_object()) return std::nullopt;
  const auto url = order.find("ApkUrl"), md5 = order.find("ApkMD5");
  if (url == order.end() || md5 == order.end() || !url->is_string() || !md5->is_string()) return std::nullopt;
  return std::pair{url->get<std::string>(), md5->get<std::string>()};
}

// Logs the reason and returns the default decision, the same one DecideUpgrade returns when there
// is nothing to upgrade. Refuse differs by returning Refused, which the caller can tell apart.
UpgradeDecision UpgradeError(std::string_view why) {
  Runtime::Debug::LogError(std::string("Upgrade APK Error!!!!：") + std::string(why));
  return {};
}

UpgradeDecision Refuse(std::string_view why, std::string_view url) {
  // The URL goes through RedactUrl so that its query, user information and token-like path
  // segments stay out of the log.
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "{0} refused the package order: {1} ({2})", kLogTag, why,
                            RedactUrl(url));
  return {UpgradeDecision::Refused, {}};
}

}  // namespace

// On false, invalidReason holds the text to show. The tree is null only when the text does not
// parse to an object; a blocked login or a missing update URL still leaves it filled.
bool CheckQueryDataIsValid(std::string_view queryContent, std::shared_ptr<JsonObject>& tab,
                           std::string& invalidReason) {
  invalidReason.clear();
  const Json::Analysis::JsonReadResult read = Json::Analysis::JsonConvert::AnalysisJson(queryContent);
  tab = read.Ok() ? Json::Analysis::JsonCast<JsonObject>(read.root) : nullptr;
  if (!tab) {
    invalidReason = "Query解析失败";
    return false;
  }
  // Tested before the update URL, so a blocked login reports the block even if the answer also
  // carries a URL. The IP reason wins over the device reason.
  if (QueryContent::TextAt(tab.get(), {"ret"}) == "login block") {
    if (std::string ip = QueryContent::TextAt(tab.get(), {"msg", "ip"}); !ip.empty()) {
      invalidReason = "IP已被封禁：" + ip;
    } else if (std::string device = QueryContent::TextAt(tab.get(), {"msg", "device"}); !device.empty()) {
      invalidReason = "您的设备已被封禁,设备为:" + device;
    } else {
      invalidReason = "您的设备已被封禁";
    }
    return false;
  }
  if (QueryContent::Has(tab.get(), {"param_list", "update_url"})) return true;
  invalidReason = "更新url获取失败：" + CutToUnits(queryContent, kMaxReasonResponseChars);
  return false;
}

// Returns -1, 0 or 1, or nullopt if either text is not a version. A missing field counts as "0",
// so "1.2" equals "1.2.0".
std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  // Splits into fields of digits without leading zeros; false unless the
  // text is digit runs joined by single dots.
  auto fields = [](std::string_view text, std::vector<std::string_view>& out) {
    if (text.empty()) return false;
    for (std::size_t start = 0;;) {
      const std::size_t dot = std::min(text.find('.', start), text.size());
      std::string_view field = text.substr(start, dot - start);
      // An empty field rejects the whole text, which covers "1..2", ".1" and "1.".
      if (field.empty() || !std::all_of(field.begin(), field.end(), IsDigit)) return false;
      while (field.size() > 1 && field.front() == '0') field.remove_prefix(1);
      out.push_back(field);
      if (dot == text.size()) return true;
      start = dot + 1;
    }
  };
  std::vector<std::string_view> fa, fb;
  if (!fields(a, fa) || !fields(b, fb)) return std::nullopt;
  for (std::size_t i = 0; i < std::max(fa.size(), fb.size()); ++i) {
    // Digit texts without leading zeros order by length, then by text, so
    // fields of any length compare without overflow.
    const std::string_view x = i < fa.size() ? fa[i] : "0", y = i < fb.size() ? fb[i] : "0";
    // The longer number is the larger: in "1.10" against "1.9" the second fields have 2 and 1
    // digits, so the result is 1, where plain text order would say the opposite.
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

// These names become the JSON keys. InstallerUrlAndMd5 looks up "ApkUrl" and "ApkMD5" by the same
// spelling, so a rename has to be made in both places.
void UpdateApkData::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "ApkUrl", ApkUrl);
  Runtime::Visit(v, "ApkMD5", ApkMD5);
  Runtime::Visit(v, "ApkVersion", ApkVersion);
  Runtime::Visit(v, "ApkName", ApkName);
  Runtime::Visit(v, "ApkDesc", ApkDesc);
  Runtime::Visit(v, "ApkSize", ApkSize);
  Runtime::Visit(v, "Msg", Msg);
  Runtime::Visit(v, "ClearCache", ClearCache);
}

std::string UpdateApkJson(const UpdateApkData& data) {
  std::string text = JsonUtil::ToJson(&data);
  // Takes one level of escaping off quotes, and the next line does so for slashes. A value holding
  // \/ is written as \\/ and becomes \/ here, which a JSON reader decodes to a plain slash.
  ReplaceAll(text, "\\\\\\\"", "\\\"");
  ReplaceAll(text, "\\\\/", "\\/");
  return text;
}

// An order needs the switch on, a package version newer than the application's, complete package
// data and a URL and md5 that pass the checks. Each earlier exit gives the default decision,
// logged when the data is malformed; a failed final check gives Refused.
UpgradeDecision DecideUpgrade(std::string_view appVersion, const JsonObject* tab,
                              std::span<const std::string> trustedUrls) {
  if (!tab) return {};
  const auto switchValue = tab->GetValue({"param_list", "switch_list", "update_package"});
  const auto* on = switchValue ? switchValue->As<Json::Analysis::JsonBoolean>() : nullptr;
  // Only a JSON boolean true turns upgrades on; the text "true" or the number 1 does not.
  if (!on || !on->Value) return {};

  // Comparing with "0" serves only to validate the application version, so that a later nullopt
  // can be blamed on the package version.
  if (!CompareVersions(appVersion, "0"))
    return UpgradeError("the application version is not a version: " + std::string(appVersion));
  const std::string packageVersion = QueryContent::TextAt(tab, {"version_info", "package_info", "version"});
  if (packageVersion.empty()) return {};
  const std::optional<int> order = CompareVersions(appVersion, packageVersion);
  if (!order) return UpgradeError("the package version is not a version: " + CutToUnits(packageVersion, 64));
  if (*order >= 0) return {};

  const auto info = tab->GetValue({"version_info", "package_info"});
  const JsonObject* package = info ? info->As<JsonObject>() : nullptr;
  if (!package) return UpgradeError("package_info is not an object");
  for (const char* key : {"url", "md5"})
    if (!package->Item(key)) return UpgradeError(std::string("package_info has no ") + key);
  const auto sizeElement = package->Item("size");
  const auto* size = sizeElement ? sizeElement->As<Json::Analysis::JsonNumber>() : nullptr;
  if (!size) return UpgradeError("package_info size is not a number");
  const double truncated = std::trunc(size->Value);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // check must come before the cast to int32, which is undefined for values out of range.
  if (!(truncated >= INT32_MIN && truncated <= INT32_MAX))
    return UpgradeError("package_info size is out of the 32-bit range");

  UpdateApkData data;
  data.ApkUrl = QueryContent::TextAt(package, {"url"});
  data.ApkMD5 = QueryContent::TextAt(package, {"md5"});
  data.ApkVersion = packageVersion;
  data.ApkName = QueryContent::TextAt(package, {"name"});
  data.ApkDesc = QueryContent::TextAt(package, {"desc"});
  data.ApkSize = static_cast<std::int32_t>(truncated);
  data.Msg = QueryContent::TextAt(package, {"msg"});
  std::string orderJson = UpdateApkJson(data);

  // Judge the order by what the installer will read, not by the raw values.
  const auto installer = InstallerUrlAndMd5(orderJson);
  // There is no read-back URL at this point, so the raw one is logged.
  if (!installer) return Refuse("its text does not read back as JSON", data.ApkUrl);
  const auto& [url, md5] = *installer;
  if (const std::string why = UnsafePackageUrl(url, trustedUrls); !why.empty()) return Refuse(why, url);
  if (!IsMd5(md5)) return Refuse("the md5 is not 32 hex digits", url);
  // The text handed out is the very one that was judged; changing it after the checks would make
  // them meaningless.
  return {UpgradeDecision::Order, std::move(orderJson)};
}

std::string UpdateUrlFormat(std::string_view updateUrl, bool useDxt, bool isMobileWeb) {
  if (updateUrl.empty()) return {};
  std::string url(updateUrl);
  if (url.ends_with('/')) url.pop_back();
  if (useDxt) url += "/dxt";
  // Runs after the dxt suffix is added, so it applies only without it: "x/Web/" becomes "x/Web/PC"
  // or "x/Web/Mobile", but "x/Web/dxt" with useDxt.
  if (url.ends_with("/Web")) url += isMobileWeb ? "/Mobile" : "/PC";
  return url;
}

std::string UpdateUrlAt(const JsonObject* tab, std::string_view key) {
  std::string url = QueryContent::TextAt(tab, {"param_list", key});
  // Drops each backslash, so a URL that still carries escaped slashes, such as a\/b, comes out as
  // a/b.
  std::erase(url, '\\');
  return url;
}

std::string RedactUrl(std::string_view url) {
  const UrlParts parts = ParseUrl(url);
  std::string out;
  if (!parts.scheme.empty()) {
    out.append(parts.scheme).append("://").append(parts.HostAndPort());
  }
  const std::string_view path = parts.path;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (LooksLikeToken(segment)) {
      out.append(segment.substr(0, 4)).append("...");
    } else {
      out.append(segment);
    }
    if (slash == std::string_view::npos) break;
    out += '/';
    start = slash + 1;
  }
  // Only the presence of a query or fragment is shown, and a query hides the fragment's mark.
  if (parts.hasQuery) {
    out += "?...";
  } else if (parts.hasFragment) {
    out += "#...";
  }
  return out;
}

}  // namespace SrpEngine::WebGL::LaunchQuery
