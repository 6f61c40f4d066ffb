#include "host/launch_query.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/json_convert.h"
#include "core/text_util/string_util.h"
#include "core/text_util/utf_text.h"
#include "host/decode_utility.h"
#include "platform/query_content.h"
#include "runtime/log.h"

namespace HostTest {
namespace {

using namespace SrpEngine::WebGL;
using namespace SrpEngine::WebGL::LaunchQuery;
using Json::Analysis::JsonObject;
using Runtime::LogType;

constexpr std::string_view kTestKey = "Zq2WmX7pLr4Ts8Vb1Nc6Hd3Jf5Gy0AkE";
static_assert(kTestKey.size() == 32);

// What the audit service sends: "N" + N filler characters + the payload
// XOR-ed with the key per UTF-16 unit, as UTF-8, in Base64.
std::string Scramble(std::string_view payload, std::string_view filler, std::string_view key = kTestKey) {
  std::u16string units = TextUtil::ToUtf16(payload);
  const std::u16string keyUnits = TextUtil::ToUtf16(key);
  for (std::size_t i = 0; i < units.size(); ++i) units[i] ^= keyUnits[i % keyUnits.size()];
  const auto n = TextUtil::Utf16Length(filler);
  return StringUtil::ToBase64Str(std::to_string(n) + std::string(filler) + TextUtil::FromUtf16(units));
}

std::shared_ptr<JsonObject> Parse(std::string_view text) {
  auto read = Json::Analysis::JsonConvert::AnalysisJson(text);
  return Json::Analysis::JsonCast<JsonObject>(read.root);
}

TEST(DecodeBase64Test, ScrambledResponseReadsBackAsAValidQuery) {
  // Percent escapes in the payload, text beyond the BMP, and a payload longer
  // than the key so that the key cycles.
  const std::string payload =
      R"({"ret":"ok","param_list":{"update_url":"https%3A%2F%2Fcdn.example.com%2FWeb%2F",)"
      R"("client_ip":"10.0.0.7"},"notice":"公告 🎮 %25 done"})";
  // The filler is counted in characters, not bytes.
  const std::string body = Scramble(payload, "é中x");

  const std::string descrambled = DecodeUtility::DecodeBase64(body, kTestKey);
  EXPECT_EQ(descrambled, payload);
  const std::string decoded = DecodeUtility::UrlDecode(descrambled);
  std::shared_ptr<JsonObject> tab;
  std::string reason;
  ASSERT_TRUE(CheckQueryDataIsValid(decoded, tab, reason)) << reason;
  EXPECT_EQ(UpdateUrlAt(tab.get(), "update_url"), "https://cdn.example.com/Web/");
  EXPECT_EQ(UpdateUrlFormat(UpdateUrlAt(tab.get(), "update_url"), false, true),
            "https://cdn.example.com/Web/Mobile");
  EXPECT_EQ(Platform::QueryContent::TextAt(tab.get(), {"notice"}), "公告 🎮 % done");

  // Another key yields text that is no longer the response.
  EXPECT_NE(DecodeUtility::DecodeBase64(body, kDefaultAuditKey), payload);
}

TEST(DecodeBase64Test, FillerDigitAndBrokenInput) {
  Runtime::LogCapture log;
  // The digit 0: only the digit itself is dropped.
  EXPECT_EQ(DecodeUtility::DecodeBase64(Scramble("{}", ""), kTestKey), "{}");

  // A letter first: logged with that character, nothing comes back, and the
  // query reads as unparsable.
  const std::string letterFirst = StringUtil::ToBase64Str("x3abc{}");
  EXPECT_EQ(DecodeUtility::DecodeBase64(letterFirst, kTestKey), "");
  EXPECT_EQ(log.Count(LogType::Error, "Base64Decode fail:x"), 1);
  std::shared_ptr<JsonObject> tab = std::make_shared<JsonObject>();
  std::string reason;
  EXPECT_FALSE(CheckQueryDataIsValid(DecodeUtility::DecodeBase64(letterFirst, kTestKey), tab, reason));
  EXPECT_EQ(reason, "Query解析失败");
  EXPECT_EQ(tab, nullptr);

  log.Clear();
  for (const std::string& bad :
       {std::string(""), std::string("not base64!"), std::string("YWJj="), StringUtil::ToBase64Str("3ab"),
        StringUtil::ToBase64Str("3abc"), StringUtil::ToBase64Str("9")}) {
    EXPECT_EQ(DecodeUtility::DecodeBase64(bad, kTestKey), "") << bad;
  }
  EXPECT_EQ(DecodeUtility::DecodeBase64(Scramble("{}", "ab"), ""), "");
  EXPECT_TRUE(log.Lines().empty());
}

TEST(UrlDecodeTest, EachEscapeIsDecodedOnce) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a%2Fb%2fc", "a/b/c"},
      {"%41%2541", "A%41"},
      {"%2541%41", "%41A"},  // the created "%41" stays
      {"%2541", "%41"},
      {"%252541", "%2541"},
      {"%%41", "%A"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%G1%1G", "%G1%1G"},
      {"%E9t%C3%A9", "\u00e9t\u00c3\u00a9"},  // each escape is one character U+00XX
      {"%00", std::string_view("\0", 1)},
      {"plain 中文", "plain 中文"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeUtility::UrlDecode(in), out) << in;
}

TEST(CheckQueryDataIsValidTest, ReasonsInOrder) {
  struct Case {
    std::string_view response;
    bool valid;
    std::string_view reason;
  };
  const Case cases[] = {
      {R"({"param_list":{"update_url":"http://a"}})", true, ""},
      {R"({"ret":"ok","param_list":{"update_url":""}})", true, ""},
      {"", false, "Query解析失败"},
      {"[1,2]", false, "Query解析失败"},
      {R"({"ret":)", false, "Query解析失败"},
      // A ban wins over a usable response.
      {R"({"ret":"login block","msg":{"ip":"1.2.3.4","device":"d-1"},"param_list":{"update_url":"http://a"}})",
       false, "IP已被封禁：1.2.3.4"},
      {R"({"ret":"login block","msg":{"ip":"","device":"d-1"}})", false, "您的设备已被封禁,设备为:d-1"},
      {R"({"ret":"login block","msg":"x"})", false, "您的设备已被封禁"},
      {R"({"ret":"login block"})", false, "您的设备已被封禁"},
      {R"({"ret":"ok","param_list":{"update_url2":"http://b"}})", false,
       R"(更新url获取失败：{"ret":"ok","param_list":{"update_url2":"http://b"}})"},
  };
  for (const Case& c : cases) {
    std::shared_ptr<JsonObject> tab;
    std::string reason = "stale";
    EXPECT_EQ(CheckQueryDataIsValid(c.response, tab, reason), c.valid) << c.response;
    EXPECT_EQ(reason, c.reason) << c.response;
    // The parsed object is kept for every response that parses, valid or not.
    EXPECT_EQ(tab != nullptr, c.reason != "Query解析失败") << c.response;
  }
}

TEST(CheckQueryDataIsValidTest, LongResponseIsCutInTheReason) {
  // 8 + 100 + 91 units (far more bytes), then a character of two units that
  // would end at unit 201.
  std::string head = R"({"pad":")";
  for (int i = 0; i < 100; ++i) head += "中";
  head += std::string(91, 'x');
  const std::string response = head + "🎮" + std::string(300, 'y') + R"("})";
  std::shared_ptr<JsonObject> tab;
  std::string reason;
  EXPECT_FALSE(CheckQueryDataIsValid(response, tab, reason));
  EXPECT_EQ(reason, "更新url获取失败：" + head);

  const std::string exact = R"({"pad":")" + std::string(192, 'x');
  EXPECT_FALSE(CheckQueryDataIsValid(exact + "tail\"}", tab, reason));
  EXPECT_EQ(reason, "更新url获取失败：" + exact);
}

TEST(CompareVersionsTest, FieldByFieldAsIntegers) {
  struct Case {
    std::string_view a, b;
    std::optional<int> result;
  };
  const Case cases[] = {
      {"1.2.3", "1.2.10", -1},
      {"1.3", "1.2.10", 1},
      {"1.2.10", "1.3", -1},
      {"1.2.10", "1.2.9", 1},
      {"1.2", "1.2.0", 0},
      {"1.2.0.0", "1.2", 0},
      {"01.002", "1.2", 0},
      {"2", "10", -1},
      {"99999999999999999999.1", "99999999999999999998.9", 1},
      {"", "1", std::nullopt},
      {"1", "", std::nullopt},
      {"1..2", "1", std::nullopt},
      {".1", "1", std::nullopt},
      {"1.", "1", std::nullopt},
      {"1.a", "1", std::nullopt},
      {"v1.2", "1", std::nullopt},
      {"1.2 ", "1", std::nullopt},
      {"-1", "1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(UpdateUrlTest, Format) {
  struct Case {
    std::string_view url;
    bool dxt, mobile;
    std::string_view formatted;
  };
  const Case cases[] = {
      {"", true, true, ""},
      {"http://h/Web/", false, true, "http://h/Web/Mobile"},
      {"http://h/Web/", false, false, "http://h/Web/PC"},
      {"http://h/Web/", true, true, "http://h/Web/dxt"},
      {"http://h/Web/", true, false, "http://h/Web/dxt"},
      {"http://h/Web", false, false, "http://h/Web/PC"},
      {"http://h/res//", false, false, "http://h/res/"},
      {"http://h/res", true, false, "http://h/res/dxt"},
      {"http://h/web/", false, false, "http://h/web"},
      {"http://h/Web2/", false, true, "http://h/Web2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UpdateUrlFormat(c.url, c.dxt, c.mobile), c.formatted) << c.url << c.dxt << c.mobile;
}

TEST(UpdateUrlTest, TextAtParamListWithoutBackslashes) {
  const auto tab = Parse(R"({"param_list":{"update_url":"http:\/\/a.example\/Web\/","update_url2":"",)"
                         R"("n":12}})");
  EXPECT_EQ(UpdateUrlAt(tab.get(), "update_url"), "http://a.example/Web/");
  EXPECT_EQ(UpdateUrlAt(tab.get(), "update_url2"), "");
  EXPECT_EQ(UpdateUrlAt(tab.get(), "n"), "12");
  EXPECT_EQ(UpdateUrlAt(tab.get(), "missing"), "");
  EXPECT_EQ(UpdateUrlAt(Parse(R"({"param_list":"http://a"})").get(), "update_url"), "");
  EXPECT_EQ(UpdateUrlAt(nullptr, "update_url"), "");
}

TEST(RedactUrlTest, KeepsSchemeHostAndPath) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"http://q.example.com/query?device=abc123&data=xyz", "http://q.example.com/query?..."},
      {"https://user:secret@q.example.com:8443/a/b", "https://q.example.com:8443/a/b"},
      {"http://h/api/0123456789abcdef0123/info", "http://h/api/0123.../info"},
      {"http://h/s/Zm9vYmFyLWJhei0xMjM0NQ==", "http://h/s/Zm9v..."},
      {"http://h/LuaAssetBundle/lua_md5_list.txt_2.0.0", "http://h/LuaAssetBundle/lua_md5_list.txt_2.0.0"},
      {"http://h/AssetBundleManifest", "http://h/AssetBundleManifest"},
      {"http://h/Web/", "http://h/Web/"},
      {"http://h/page#token=1", "http://h/page#..."},
      {"http://h?x=1#y", "http://h?..."},
      {"not a url?x=1", "not a url?..."},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RedactUrl(in), out) << in;
}

// A response with the upgrade switch on and the given package_info.
std::shared_ptr<JsonObject> UpgradeTab(std::string_view packageInfo, std::string_view switchValue = "true") {
  auto tab = Parse(std::string(R"({"param_list":{"update_url":"http://cdn.example.com/Web","switch_list":)") +
                   R"({"update_package":)" + std::string(switchValue) +
                   R"(}},"version_info":{"package_info":)" + std::string(packageInfo) + "}}");
  EXPECT_NE(tab, nullptr) << packageInfo;
  return tab;
}

constexpr std::string_view kMd5 = "0123456789abcdef0123456789ABCDEF";

std::string Package(std::string_view url, std::string_view md5 = kMd5, std::string_view version = "1.2.10") {
  return R"({"version":")" + std::string(version) + R"(","url":")" + std::string(url) + R"(","md5":")" +
         std::string(md5) + R"(","size":10})";
}

const std::vector<std::string> kTrusted = {"http://cdn.example.com/Web/Mobile", "", "no url"};

TEST(DecideUpgradeTest, OrderTextWithItsFixUps) {
  const auto tab = UpgradeTab(
      R"({"version":"1.2.10","url":"https:\/\/cdn.example.com\/pkg\/game.apk","md5":"0123456789abcdef0123456789ABCDEF",)"
      R"("name":"新版本","desc":"say \"hi\"","size":1048576.9,"msg":"a\\b"})");
  Runtime::LogCapture log;
  const UpgradeDecision decision = DecideUpgrade("1.2.3", tab.get(), kTrusted);
  ASSERT_EQ(decision.kind, UpgradeDecision::Order);
  EXPECT_EQ(
      decision.orderJson,
      R"({"ApkUrl":"https:\/\/cdn.example.com\/pkg\/game.apk","ApkMD5":"0123456789abcdef0123456789ABCDEF",)"
      R"("ApkVersion":"1.2.10","ApkName":"新版本","ApkDesc":"say \"hi\"","ApkSize":1048576,)"
      R"("Msg":"a\\\\b","ClearCache":false})");
  const auto installer = nlohmann::json::parse(decision.orderJson);
  EXPECT_EQ(installer["ApkUrl"], "https://cdn.example.com/pkg/game.apk");
  EXPECT_EQ(installer["ApkDesc"], "say \"hi\"");
  EXPECT_TRUE(log.Lines().empty());

  // Absent optional texts are empty; the size is truncated toward zero.
  const auto bare =
      UpgradeTab(R"({"version":"2","url":"https://h/a.apk","md5":"0123456789abcdef0123456789abcdef",)"
                 R"("size":-2.9})");
  EXPECT_EQ(DecideUpgrade("1.9", bare.get(), {}).orderJson,
            R"({"ApkUrl":"https://h/a.apk","ApkMD5":"0123456789abcdef0123456789abcdef","ApkVersion":"2",)"
            R"("ApkName":"","ApkDesc":"","ApkSize":-2,"Msg":"","ClearCache":false})");
}

TEST(DecideUpgradeTest, Decisions) {
  using Kind = UpgradeDecision::Kind;
  struct Case {
    std::string_view name, appVersion;
    std::string packageInfo;
    std::string_view switchValue;
    Kind kind;
    // A part of the one error line expected; none when empty.
    std::string_view logged;
  };
  const std::string safe = Package("https://cdn.example.com/game.apk");
  const Case cases[] = {
      {"switch false", "1.0", safe, "false", Kind::None, ""},
      {"switch not bool", "1.0", safe, R"("true")", Kind::None, ""},
      {"same version", "1.2.10", safe, "true", Kind::None, ""},
      {"app newer by field", "1.3", safe, "true", Kind::None, ""},
      {"no package version", "1.0", R"({"url":"https://h/a.apk","md5":"x","size":1})", "true", Kind::None,
       ""},
      {"package_info not object", "1.0", R"("1.2.10")", "true", Kind::None, ""},
      {"older by field", "1.2.3", safe, "true", Kind::Order, ""},
      {"older by last field", "1.2.9", safe, "true", Kind::Order, ""},
      {"app 1.2.10 against 1.3", "1.2.10", Package("https://h/a.apk", kMd5, "1.3"), "true", Kind::Order, ""},
      {"http on an update host", "1.0", Package("http://CDN.example.com:8080/game.apk"), "true", Kind::Order,
       ""},
      {"HTTPS in capitals", "1.0", Package("HTTPS://other.example/game.apk"), "true", Kind::Order, ""},
      {"app version not a number", "dev", safe, "true", Kind::None, "Upgrade APK Error!!!!："},
      {"package version not a number", "1.0", Package("https://h/a.apk", kMd5, "1.x"), "true", Kind::None,
       "Upgrade APK Error!!!!："},
      {"no url", "1.0", R"({"version":"2","md5":"x","size":1})", "true", Kind::None,
       "Upgrade APK Error!!!!："},
      {"no md5", "1.0", R"({"version":"2","url":"https://h/a.apk","size":1})", "true", Kind::None,
       "Upgrade APK Error!!!!："},
      {"no size", "1.0", R"({"version":"2","url":"https://h/a.apk","md5":"x"})", "true", Kind::None,
       "Upgrade APK Error!!!!："},
      {"size text", "1.0", R"({"version":"2","url":"https://h/a.apk","md5":"x","size":"10"})", "true",
       Kind::None, "Upgrade APK Error!!!!："},
      {"size too big", "1.0", R"({"version":"2","url":"https://h/a.apk","md5":"x","size":3000000000})",
       "true", Kind::None, "Upgrade APK Error!!!!："},
      {"http on a foreign host", "1.0", Package("http://evil.example/game.apk"), "true", Kind::Refused,
       "refused the package order"},
      {"http with a trusted user part", "1.0", Package("http://cdn.example.com@evil.example/game.apk"),
       "true", Kind::Refused, "refused the package order"},
      {"other scheme", "1.0", Package("ftp://cdn.example.com/game.apk"), "true", Kind::Refused,
       "refused the package order"},
      {"escaped slashes the installer keeps", "1.0", Package(R"(https:\u002f\u002fh\u002fa.apk)"), "true",
       Kind::Refused, "refused the package order"},
      {"blank in url", "1.0", Package("https://h/a b.apk"), "true", Kind::Refused,
       "refused the package order"},
      {"empty md5", "1.0", Package("https://h/a.apk", ""), "true", Kind::Refused, "md5"},
      {"short md5", "1.0", Package("https://h/a.apk", kMd5.substr(1)), "true", Kind::Refused, "md5"},
      {"md5 not hex", "1.0", Package("https://h/a.apk", "0123456789abcdef0123456789abcdeg"), "true",
       Kind::Refused, "md5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const auto tab = UpgradeTab(c.packageInfo, c.switchValue);
    Runtime::LogCapture log;
    const UpgradeDecision decision = DecideUpgrade(c.appVersion, tab.get(), kTrusted);
    EXPECT_EQ(decision.kind, c.kind);
    EXPECT_EQ(decision.orderJson.empty(), c.kind != Kind::Order);
    const std::vector<std::string> errors = log.Texts(LogType::Error);
    if (c.logged.empty()) {
      EXPECT_TRUE(log.Lines().empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
    }
  }

  const auto noSwitch = Parse(R"({"version_info":{"package_info":{"version":"9"}}})");
  EXPECT_EQ(DecideUpgrade("1.0", noSwitch.get(), kTrusted).kind, Kind::None);
  EXPECT_EQ(DecideUpgrade("1.0", nullptr, kTrusted).kind, Kind::None);
  // Without update URLs only https is trusted.
  Runtime::LogCapture log;
  EXPECT_EQ(DecideUpgrade("1.0", UpgradeTab(Package("http://cdn.example.com/a.apk")).get(), {}).kind,
            Kind::Refused);
}

}  // namespace
}  // namespace HostTest
