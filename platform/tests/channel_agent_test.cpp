/*
 * Drives the web channel agent through its static interface and checks what it leaves behind:
 * query URLs, the stored fallback list, event calls and log lines. Fixture tests that build URLs,
 * store lists or raise events first call UseSetting, because the base URLs and the save key come
 * from the setting. A list then goes through SaveFallbackUrl into PlayerPrefs and comes back
 * through GetQueryUrls, or through GetAuditQueryUrl if an entry is a template. The UrlText tests
 * need no agent and skip the fixture. The last two tests are one scenario: the first stores a list
 * and starts the second as a new process to read it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/json/json_array.h"
#include "core/json/json_scalars.h"
#include "platform/url_text.h"
#include "platform/viraz_manager_handler.h"
#include "platform_fixture.h"
#include "runtime/log.h"
#include "testsupport/child_process.h"

namespace {

using Platform::RuntimePlatform;
using PlatformTest::PlatformFixture;
using Runtime::LogCapture;
using Runtime::LogType;
using SrpEngine::WebGL::WebGLPlatType;
using Texts = std::vector<std::string>;

// Without a JVM the device bridge answers "": the device value is empty.
constexpr const char* kQuery = "?os=android&plat=dev&pkg=&data=&device=";

class ChannelAgentTest : public PlatformFixture {
 protected:
  // Callers keep the returned array in a local and pass get(), so the agent's raw pointer stays
  // valid during the call.
  static std::shared_ptr<Json::Analysis::JsonArray> Array(std::initializer_list<const char*> texts) {
    auto array = std::make_shared<Json::Analysis::JsonArray>();
    for (const char* t : texts) array->Add(std::make_shared<Json::Analysis::JsonString>(t));
    return array;
  }
  // Shows the joined text as stored, before GetQueryUrls filters it again. The key is worked out
  // at each call, so the setting must still be the one used for the save.
  static std::string SavedList() {
    return Runtime::PlayerPrefs::GetString(WebGLChannelAgent::GetFallbackUrlSaveKey());
  }
};

TEST_F(ChannelAgentTest, FallbackUrlsComeFirstAndTheBaseLast) {
  UseSetting(WebGLPlatType::Android, false, "http://c/q");
  auto saved = Array({"http://a/q", "http:\\/\\/b\\/q"});  // escaped slashes arrive with backslashes
  WebGLChannelAgent::SaveFallbackUrl(saved.get());
  EXPECT_EQ(SavedList(), "http://a/q,http://b/q");
  EXPECT_EQ(WebGLChannelAgent::GetFallbackUrlSaveKey(), "WebGLChannelAgent_QueryFallbackUrlsdev");
  // Stored entries keep their order and the setting's URL is tried after them. None has a
  // placeholder, so each gets the standard query part appended.
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(),
            (Texts{std::string("http://a/q") + kQuery, std::string("http://b/q") + kQuery,
                   std::string("http://c/q") + kQuery}));
  EXPECT_EQ(WebGLChannelAgent::GetAuditQueryUrl(), "");
}

TEST_F(ChannelAgentTest, TemplatesAreAuditUrlsOnly) {
  UseSetting(WebGLPlatType::Android, false, "http://c/q");
  // The placeholders make this entry a template: it is stored like the others, but it may only
  // come back as the audit URL.
  auto saved = Array({"http://t/q?p={{plat}}&o={{os}}&s={{speed}}"});
  WebGLChannelAgent::SaveFallbackUrl(saved.get());
  EXPECT_EQ(WebGLChannelAgent::GetAuditQueryUrl(), "http://t/q?p=dev&o=android&s=");
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(), (Texts{std::string("http://c/q") + kQuery}));

  // Every placeholder, twice where given; values are escaped.
  WebGLChannelAgent::platSetting()->channelId = "a b&c={{pkg}}";
  // The channel id itself contains a placeholder, which must come out escaped. If an inserted
  // value were scanned again, its {{pkg}} would vanish, as the package value is empty here. The
  // '|' signs of the template stay as they are, since only inserted values are escaped.
  EXPECT_EQ(
      WebGLChannelAgent::QueryUrlFormat("http://t/q?{{plat}}|{{plat}}|{{pkg}}|{{asset}}|{{device}}|{{os}}|"
                                        "{{speed}}|{{data}}"),
      "http://t/q?a%20b%26c%3D%7B%7Bpkg%7D%7D|a%20b%26c%3D%7B%7Bpkg%7D%7D||||android||");
  // Without a placeholder the same escaped id goes into the appended query part instead.
  EXPECT_EQ(WebGLChannelAgent::QueryUrlFormat("http://c/q"),
            "http://c/q?os=android&plat=a%20b%26c%3D%7B%7Bpkg%7D%7D&pkg=&data=&device=");
}

TEST_F(ChannelAgentTest, SeveralBaseUrlsAndEmptyPieces) {
  // The setting may hold a ','-separated list as well. These are three pieces: a plain URL, an
  // empty one, and a template that leaves the query list and becomes the audit URL.
  UseSetting(WebGLPlatType::Android, false, "http://c/q,,http://d/q?x={{os}}");
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(),
            (Texts{std::string("http://c/q") + kQuery, kQuery}));  // the empty piece has nothing before '?'
  EXPECT_EQ(WebGLChannelAgent::GetAuditQueryUrl(), "http://d/q?x=android");
}

TEST_F(ChannelAgentTest, OnlyAbsoluteHttpFallbacksAreKept) {
  UseSetting(WebGLPlatType::Android, false, "http://c/q");
  LogCapture log;
  // The host with a comma would pass as an absolute URL, but the stored text is split at ',' and
  // would give two broken pieces when read back.
  auto saved = Array({"https://ok.example/q", "file:///etc/passwd", "javascript:alert(1)", "/relative/q",
                      "http://", "http://two,urls/q", "HTTP://UPPER.example:8080/q"});
  // An entry that is not a string is refused and counted too. The six are the file, javascript and
  // relative entries, the one without a host, the one with a comma, and this number.
  saved->Add(std::make_shared<Json::Analysis::JsonNumber>(5));
  WebGLChannelAgent::SaveFallbackUrl(saved.get());
  EXPECT_EQ(SavedList(), "https://ok.example/q,HTTP://UPPER.example:8080/q");
  EXPECT_EQ(log.Count(LogType::Warning,
                      "[WebGLChannelAgent] 6 fallback query URL(s) refused: not absolute http(s)"),
            1);

  // A list tampered with on disk is filtered again when read.
  Runtime::PlayerPrefs::SetString(WebGLChannelAgent::GetFallbackUrlSaveKey(), "ftp://x/q,http://a/q");
  // The ftp entry is dropped on the way out, so the filter does not depend on the text having been
  // written by SaveFallbackUrl.
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(),
            (Texts{std::string("http://a/q") + kQuery, std::string("http://c/q") + kQuery}));
}

TEST_F(ChannelAgentTest, EmptyArraySavesEmptyTextAndNullKeepsTheList) {
  UseSetting(WebGLPlatType::Android, false, "http://c/q");
  auto first = Array({"http://a/q"});
  WebGLChannelAgent::SaveFallbackUrl(first.get());
  // Null means that no list was given and changes nothing, while the empty array below is a real
  // list and replaces the stored one.
  WebGLChannelAgent::SaveFallbackUrl(nullptr);
  EXPECT_EQ(SavedList(), "http://a/q");
  auto empty = Array({});
  WebGLChannelAgent::SaveFallbackUrl(empty.get());
  // Tells a stored empty text from a key that was never written or was removed.
  EXPECT_TRUE(Runtime::PlayerPrefs::HasKey(WebGLChannelAgent::GetFallbackUrlSaveKey()));
  EXPECT_EQ(SavedList(), "");
  // An empty stored text adds no entry, unlike an empty piece in the setting's URL list.
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(), (Texts{std::string("http://c/q") + kQuery}));
}

TEST_F(ChannelAgentTest, ANewListOfOnlyRefusedEntriesKeepsTheSavedOne) {
  UseSetting(WebGLPlatType::Android, false, "http://c/q");
  auto good = Array({"http://a/q", "http://b/q"});
  WebGLChannelAgent::SaveFallbackUrl(good.get());
  LogCapture log;
  // The array has entries but none passes, and the empty text counts as refused, which makes
  // three. Unlike an empty array, this must not wipe the stored list.
  auto bad = Array({"file:///x", "http://two,urls/q", ""});
  WebGLChannelAgent::SaveFallbackUrl(bad.get());
  EXPECT_EQ(SavedList(), "http://a/q,http://b/q");
  EXPECT_EQ(log.Count(LogType::Warning,
                      "[WebGLChannelAgent] 3 fallback query URL(s) refused: not absolute http(s)"),
            1);
  // One good entry among bad ones replaces the list.
  auto mixed = Array({"ftp://x/q", "http://d/q"});
  WebGLChannelAgent::SaveFallbackUrl(mixed.get());
  // The new list replaces the old one and is not merged with it: the a and b entries are gone.
  EXPECT_EQ(SavedList(), "http://d/q");
}

TEST_F(ChannelAgentTest, ChannelIdFromTheResponseButTheSaveKeyStaysPut) {
  UseSetting(WebGLPlatType::Android, false, "http://c/q");
  EXPECT_EQ(WebGLChannelAgent::GetChannelID(), "dev");
  UseResponse(R"({"param_list":{"channel_id":""}})");
  EXPECT_EQ(WebGLChannelAgent::GetChannelID(), "dev");  // empty: the setting's
  UseResponse(R"({"param_list":{"channel_id":"1001"}})");
  EXPECT_EQ(WebGLChannelAgent::GetChannelID(), "1001");
  // The query part carries the response's id ...
  EXPECT_EQ(WebGLChannelAgent::QueryUrlFormat("http://c/q"),
            "http://c/q?os=android&plat=1001&pkg=&data=&device=");
  // ... but the list saved now is found again at the next start, before any response.
  auto saved = Array({"http://a/q"});
  WebGLChannelAgent::SaveFallbackUrl(saved.get());
  // The key ends in the setting's id although GetChannelID now answers 1001. A key made from 1001
  // would not be found at the next start, when only the setting's id is known.
  EXPECT_EQ(WebGLChannelAgent::GetFallbackUrlSaveKey(), "WebGLChannelAgent_QueryFallbackUrlsdev");
  // Taking the response away imitates that next start. The id falls back to the setting's, so the
  // expected query says plat=dev again.
  Platform::QueryContent::SetSource({});
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls().front(), std::string("http://a/q") + kQuery);
}

TEST_F(ChannelAgentTest, OperatingSystemWords) {
  const std::pair<RuntimePlatform, const char*> cases[] = {
      {RuntimePlatform::WindowsPlayer, "windows"}, {RuntimePlatform::WindowsEditor, "windows"},
      {RuntimePlatform::OSXEditor, "windows"},     {RuntimePlatform::OSXPlayer, "unknown"},
      {RuntimePlatform::IPhonePlayer, "ios"},      {RuntimePlatform::Android, "android"},
      {RuntimePlatform::WebGLPlayer, "webgl"},     {RuntimePlatform::LinuxPlayer, "unknown"},
  };
  for (const auto& [platform, word] : cases) {
    // The platform is process-wide, and the fixture's reset puts it back after the test. The word
    // depends on this value alone, so no setting is installed here.
    Platform::EngineFacts::Current().platform = platform;
    EXPECT_EQ(WebGLChannelAgent::GetOSStr(), word) << Platform::RuntimePlatformName(platform);
  }
}

TEST_F(ChannelAgentTest, NavigationMessages) {
  UseSetting(WebGLPlatType::Android);
  Texts seen;
  WebGLChannelAgent::LoginEvent = [&](const std::string& t) { seen.push_back("login:" + t); };
  WebGLChannelAgent::LoginEvent2 = [&](const std::string& t) { seen.push_back("login2:" + t); };
  WebGLChannelAgent::LogoutEvent = [&](const std::string& t) { seen.push_back("logout:" + t); };
  // This event receives the whole list with the name in front, whereas the login and logout events
  // receive only the text after the name.
  WebGLChannelAgent::FromJSCallbackEvent = [&](const Texts& t) {
    std::string joined = "js:";
    for (const auto& s : t) joined += s + ";";
    seen.push_back(joined);
  };
  LogCapture log;
  WebGLChannelAgent::OnNavigaCallBack(R"(["LoginCallBack","{\"token\":\"t0p\"}"])");
  WebGLChannelAgent::OnNavigaCallBack(R"(["LoginCallBack2","x"])");
  WebGLChannelAgent::OnNavigaCallBack(R"(["logoutCallBack","y"])");
  WebGLChannelAgent::OnNavigaCallBack(R"(["share","a","b"])");
  WebGLChannelAgent::OnNavigaCallBack(R"(["LOGINCALLBACK","z"])");
  WebGLChannelAgent::OnNavigaCallBack(R"(["LoginCallBack"])");  // no text: ignored
  WebGLChannelAgent::OnNavigaCallBack("[]");
  WebGLChannelAgent::OnNavigaCallBack("not json");
  // The first text picks the event by exact spelling, so the upper-case name goes to the general
  // event. Eight messages give six entries: the login without a text adds nothing, and just one of
  // the last two messages is passed on, with an empty list.
  EXPECT_EQ(seen, (Texts{"login:{\"token\":\"t0p\"}", "login2:x", "logout:y", "js:share;a;b;",
                         "js:LOGINCALLBACK;z;", "js:"}));
  // The login text never reaches the log.
  EXPECT_EQ(log.CountContaining(LogType::Log, "t0p"), 0);
  // The log line gives the name and the number of texts, never their content. For input that is no
  // list it gives the length, 8 bytes for "not json".
  EXPECT_TRUE(log.Has(LogType::Log, "SDK OnNavigaCallBack:LoginCallBack (2 texts)"));
  EXPECT_TRUE(log.Has(LogType::Log, "SDK OnNavigaCallBack:<not a list of texts, 8 bytes>"));
  EXPECT_EQ(log.CountContaining(LogType::Warning, "LoginCallBack without its text ignored"), 1);
}

TEST_F(ChannelAgentTest, LoginAndLogoutWithoutAnSdk) {
  UseSetting(WebGLPlatType::Android);
  Texts seen;
  // Raising an event that nobody has set must be harmless, as an empty std::function throws when
  // called.
  WebGLChannelAgent::Login("{}");  // no event set: nothing
  WebGLChannelAgent::LoginEvent = [&](const std::string& t) { seen.push_back(t); };
  WebGLChannelAgent::LogoutEvent = [&](const std::string& t) { seen.push_back("out:" + t); };
  WebGLChannelAgent::Login("{}");
  WebGLChannelAgent::Logout("{}");
  // With needSDK off, Login answers at once through LoginEvent with this fixed text, and Logout
  // answers with an empty one.
  EXPECT_EQ(seen, (Texts{"{error: \"Interface is invalid at editor mode\"}", "out:"}));
}

TEST_F(ChannelAgentTest, WithAnSdkLoginGoesToTheJavaScriptBridge) {
  UseSetting(WebGLPlatType::Web, true);
  auto* handler = ViRAZ::ViRAZManagerHandler::Instance();
  ASSERT_TRUE(handler);
  // Initialize registered the navigation handler.
  ASSERT_TRUE(handler->TqCallbackResultList());
  // The name is the callbackId under which the page answers, so it must match the message further
  // down.
  EXPECT_TRUE(handler->TqCallbackResultList()->contains("navigaCallBack"));
  bool called = false;
  WebGLChannelAgent::LoginEvent = [&](const std::string&) { called = true; };
  WebGLChannelAgent::Login("{}");
  WebGLChannelAgent::Logout("{}");
  // With needSDK on, no event is raised locally: the answer has to come from the page.
  EXPECT_FALSE(called);
  EXPECT_EQ(handler->TqCallbackResultList()->size(), 1u);  // posted without callbacks

  // A navigation answer from the page reaches the agent.
  Texts seen;
  // Replaces the handler that sets the flag, so from here on only the page's answer is recorded.
  WebGLChannelAgent::LoginEvent = [&](const std::string& t) { seen.push_back(t); };
  // The res member is JSON text inside a JSON string, hence the doubled quoting: the handler
  // unwraps the outer object and the agent then reads the inner array.
  handler->GetTqCallbackResult(
      R"({"callbackId":"navigaCallBack","type":"complete","res":"[\"LoginCallBack\",\"ok\"]"})");
  EXPECT_EQ(seen, (Texts{"ok"}));
}

TEST(UrlText, AbsoluteAndListableHttpUrls) {
  struct Case {
    const char* url;
    bool absolute;  // may be used as a report URL
    bool listable;  // may be an entry of a ','-separated list
  };
  // Listable is the stricter test: no row is listable without being absolute. A comma, blank or
  // backslash only bars a URL from a list, while a missing host or a control byte fails both, and
  // so does a blank inside the host.
  const Case cases[] = {
      {"http://a/q", true, true},
      {"https://a.example:8443/q?x=1", true, true},
      {"http://[::1]:80/q", true, true},
      {"HTTP://UPPER.example/q", true, true},
      // A report URL's query may hold ',' and blanks; a list entry may not.
      {"http://r.example/log?ids=1,2&name=a b", true, false},
      {"http://a/q\\b", true, false},
      {"http://a,b/q", true, false},
      {"", false, false},
      {"http:/a", false, false},
      {"http://", false, false},
      {"http://:80/q", false, false},
      {"https:///q", false, false},
      {"ftp://a/q", false, false},
      {"file:///x", false, false},
      {"//a/q", false, false},
      {"http://a b/q", false, false},
      {"http://a/q\n", false, false},
      {"http://a/q?x=\x7f", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Platform::UrlText::IsAbsoluteHttpUrl(c.url), c.absolute);
    EXPECT_EQ(Platform::UrlText::IsListableHttpUrl(c.url), c.listable);
  }
  // Each blank is replaced on its own, so two in a row give %20%20, and the comma stays.
  EXPECT_EQ(Platform::UrlText::ForRequest("http://r/log?n=a b  c,d"), "http://r/log?n=a%20b%20%20c,d");
}

TEST(UrlText, LogFormShowsTheHostOnly) {
  using Platform::UrlText::ForLog;
  // User, password, path and query are cut, leaving scheme, host and port. Without a host there is
  // only the fixed text, so a query that carries a device id is not shown either.
  EXPECT_EQ(ForLog("http://u:pw@query.example:8080/init.php?device=D&data=X"), "http://query.example:8080");
  EXPECT_EQ(ForLog("https://a.example"), "https://a.example");
  EXPECT_EQ(ForLog("?os=android&device=D"), "<no host>");
  EXPECT_EQ(ForLog("http:///x"), "<no host>");
}

// Every byte: ASCII letters, digits and "-._~" stay, all else is %XX, in any
// locale (a Latin-1 locale classes bytes such as 0xE9 as letters).
TEST(UrlText, QueryEscapingIsTheSameInEveryLocale) {
  // Static storage lets the lambda below use the table without capturing it.
  static constexpr char kHex[] = "0123456789ABCDEF";
  PlatformTest::UnderEveryLocale([] {
    for (int byte = 0; byte < 256; ++byte) {
      // Where char is signed, bytes from 128 up turn negative and fall outside each range below,
      // so they count as escaped. The hex digits are taken from the int, which stays positive.
      const auto c = static_cast<char>(byte);
      const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.' || c == '_' || c == '~';
      // For example 0xE9 gives kHex[14] and kHex[9], so "%E9".
      const std::string expected = kept ? std::string(1, c) : std::string{'%', kHex[byte >> 4], kHex[byte & 15]};
      EXPECT_EQ(Platform::UrlText::EscapeQueryValue(std::string(1, c)), expected) << "byte " << byte;
    }
    // The last letter is two bytes in UTF-8 and gives two escapes. The plus sign must be escaped,
    // since form decoding reads a bare one as a blank.
    EXPECT_EQ(Platform::UrlText::EscapeQueryValue("aZ09-._~ +/=é"), "aZ09-._~%20%2B%2F%3D%C3%A9");
    EXPECT_TRUE(Platform::UrlText::IsAbsoluteHttpUrl("HTTPS://a/q"));
  });
}

// ---- The saved list across two processes ----

constexpr const char* kChildDirVariable = "PLATFORM_FALLBACK_CHILD_DIR";

TEST_F(ChannelAgentTest, FallbackUrlsSavedAreReadByTheNextProcess) {
  UseSetting(WebGLPlatType::Android, false, "http://c/q");
  // Saved after a response that named another channel id.
  UseResponse(R"({"param_list":{"channel_id":"1001"}})");
  // The gopher entry is refused at the save, so the child expects only two stored URLs before the
  // setting's own.
  auto saved = Array({"http://a/q", "http://b/q", "gopher://x/q"});
  {
    LogCapture quiet;
    WebGLChannelAgent::SaveFallbackUrl(saved.get());
  }
  // The child shares no memory with this process, so the preferences must be on disk before it
  // starts.
  WebGLPlayerPrefs::Save();
  // The variable hands over this test's folder and also keeps the child from skipping itself. The
  // child must finish before the fixture is destroyed, which deletes the folder.
  ASSERT_EQ(
      TestSupport::RunChildTest("FallbackChild.ReadsTheSavedList", {{kChildDirVariable, dataDir.string()}}),
      0);
}

// The child half of the test above; skipped when run on its own.
TEST(FallbackChild, ReadsTheSavedList) {
  const char* folder = std::getenv(kChildDirVariable);
  if (!folder) GTEST_SKIP() << "runs as the child of FallbackUrlsSavedAreReadByTheNextProcess";
  // Set up by hand, because PlatformFixture would choose an empty folder of its own instead of the
  // parent's.
  Runtime::FakeClock clock;
  Runtime::Engine engine(clock);
  // The path comes before the preferences reset, as in the fixture, so that they are read from the
  // parent's folder.
  Runtime::Paths::SetPersistentDataPath(folder);
  Runtime::PlayerPrefs::ResetForTests();
  SrpEngine::WebGL::WebGLPlatSetting setting;
  // The channel id keeps its default, as in the parent, so both processes arrive at the same save
  // key.
  setting.platType = WebGLPlatType::Android;
  setting.queryUrl = "http://c/q";
  WebGLChannelAgent::SetSettingSource([setting] { return setting; });
  WebGLChannelAgent::Initialize();
  // No response yet: the id is the setting's, and so is the key.
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(),
            (Texts{std::string("http://a/q") + kQuery, std::string("http://b/q") + kQuery,
                   std::string("http://c/q") + kQuery}));
}

}  // namespace
