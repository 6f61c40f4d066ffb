// Feeds arbitrary text to the launch query's pure steps as the boot loader
// runs them: validation, then the upgrade decision and the update URLs on the
// parsed response. The text also goes through the audit descrambling and the
// URL decoding. Checks that the answers agree with each other and that what
// reaches the installer or the log is what those steps promise.
#include "host/launch_query.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_util/utf_text.h"
#include "host/decode_utility.h"

namespace LQ = SrpEngine::WebGL::LaunchQuery;
using SrpEngine::WebGL::DecodeUtility;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The host of "scheme://user@host:port/...", or "".
std::string Host(const std::string& url) {
  const std::size_t start = url.find("://");
  if (start == std::string::npos) return {};
  std::string authority = url.substr(start + 3, url.find_first_of("/?#", start + 3) - start - 3);
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  return authority.substr(0, authority.find(':'));
}

constexpr std::string_view kNoUpdateUrl = "更新url获取失败：";

void CheckRedacted(std::string_view url) {
  const std::string redacted = LQ::RedactUrl(url);
  const std::size_t question = redacted.find('?');
  Check(question == std::string::npos || redacted.substr(question) == "?...");
  Check(redacted.size() <= url.size() + 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string decoded = DecodeUtility::UrlDecode(text);
  Check(decoded.size() <= text.size());
  const std::string descrambled = DecodeUtility::DecodeBase64(text, LQ::kDefaultAuditKey);
  Check(TextUtil::Utf16Length(descrambled) <= static_cast<std::int64_t>(text.size()));

  std::shared_ptr<Json::Analysis::JsonObject> tab;
  std::string reason;
  const bool valid = LQ::CheckQueryDataIsValid(text, tab, reason);
  Check(valid == reason.empty());
  Check(tab != nullptr || reason == "Query解析失败");
  if (std::string_view(reason).starts_with(kNoUpdateUrl)) {
    const std::string_view shown = std::string_view(reason).substr(kNoUpdateUrl.size());
    Check(TextUtil::Utf16Length(shown) <= static_cast<std::int64_t>(LQ::kMaxReasonResponseChars));
  }
  if (!tab) return 0;

  std::vector<std::string> urls;
  for (const char* key : {"update_url", "update_url2"}) {
    std::string url = LQ::UpdateUrlAt(tab.get(), key);
    Check(url.find('\\') == std::string::npos);
    for (const bool dxt : {false, true})
      for (const bool mobile : {false, true}) {
        const std::string formatted = LQ::UpdateUrlFormat(url, dxt, mobile);
        // A URL of a lone "/" loses it and is left empty unless "/dxt" follows.
        Check(formatted.empty() == (url.empty() || (url == "/" && !dxt)));
        if (dxt && !url.empty()) Check(formatted.ends_with("/dxt"));
      }
    CheckRedacted(url);
    urls.push_back(std::move(url));
  }

  for (const char* app : {"0", "1.2.3", "99999.0"}) {
    const LQ::UpgradeDecision decision = LQ::DecideUpgrade(app, tab.get(), urls);
    Check(decision.orderJson.empty() == (decision.kind != LQ::UpgradeDecision::Order));
    if (decision.kind != LQ::UpgradeDecision::Order) continue;
    // An order carries its eight fields and a package the installer may fetch.
    const nlohmann::json order = nlohmann::json::parse(decision.orderJson, nullptr, false);
    Check(order.is_object() && order.size() == 8);
    Check(order["ApkMD5"].is_string() && order["ApkMD5"].get<std::string>().size() == 32);
    Check(order["ApkSize"].is_number_integer() && order["ClearCache"] == false);
    const std::string url = order["ApkUrl"].get<std::string>();
    Check(url.find_first_of(" \\\r\n\t") == std::string::npos);
    const std::string lower = Lower(url);
    if (!lower.starts_with("https://")) {
      Check(lower.starts_with("http://"));
      bool trusted = false;
      for (const std::string& updateUrl : urls)
        trusted = trusted || (!Host(Lower(updateUrl)).empty() && Host(Lower(updateUrl)) == Host(lower));
      Check(trusted);
    }
    CheckRedacted(url);
  }
  return 0;
}
