// The update server, seen through the runtime's HTTP client as the boot
// loader sees it.
#include "app/update_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "runtime/http/http_client.h"
#include "runtime/http/web_request.h"
#include "runtime/log.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using App::UpdateServer;
using App::UpdateServerOptions;
using Runtime::WebRequestResult;

// Gives each test its own temporary folder and HTTP client. Tests change the folder through Write
// or fs::remove before a Start, since that is when the server reads it.
class UpdateServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "update_server_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // A small update-server layout; one body holds every byte value.
    Write("version.txt", "2.0_3.1");
    Write("AssetBundle.txt_2.0.txt", "ui/main 0123 8 1\n");
    Write("LuaAssetBundle/lua_md5_list.txt_3.1", "_ios\nlua/login_ab 4567 6 1\n");
    std::string binary;
    // Covers zero, line breaks and bytes above 127, so a body cut at a zero byte or changed as
    // text would show up.
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    Write("ui/main_0123.ab", binary);
    Write(".bundle-pack", "marker");
  }
  void TearDown() override {
    // The error_code form keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  void Write(const std::string& relative, const std::string& bytes) {
    fs::path path = folder / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // out before a server reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  UpdateServerOptions Options() const {
    UpdateServerOptions o;
    o.folder = folder;
    o.packageVersion = "1.4.2";
    return o;
  }

  struct Answer {
    WebRequestResult result = WebRequestResult::InProgress;
    long status = 0;
    std::string body;
  };
  // Sends the request and drives the client by hand until the answer is there. The result is
  // returned even for a 404, so callers can check failures as well as successes.
  Answer Get(const std::string& url) {
    auto request = Runtime::WebRequest::Get(url);
    request->SetTimeout(10);
    request->Send(client);
    // Bounds the loop, so a request that never finishes fails the expectation below instead of
    // hanging the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    client.Poll();
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
      client.Wait(20);
      client.Poll();
    }
    EXPECT_TRUE(request->IsDone()) << url;
    return {request->Result(), request->ResponseCode(), std::string(request->Text())};
  }
  // Fetches the launch query and parses it. The suffix goes straight after the URL, so it must
  // bring its own "?".
  json Query(UpdateServer& server, const std::string& suffix = "") {
    Answer a = Get(server.QueryUrl() + suffix);
    EXPECT_EQ(a.result, WebRequestResult::Success);
    // With exceptions turned off, bad JSON gives a discarded value; that is not an object, so the
    // next check fails and prints the body.
    json parsed = json::parse(a.body, nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << a.body;
    return parsed;
  }
  std::string Served(const std::string& url) {
    Answer a = Get(url);
    EXPECT_EQ(a.result, WebRequestResult::Success) << url;
    return a.body;
  }

  fs::path folder;
  Runtime::HttpClient client;
};

TEST_F(UpdateServerTest, TheLaunchQueryPointsTheLoaderAtTheServerItself) {
  UpdateServer server(Options());
  ASSERT_TRUE(server.Start());
  ASSERT_FALSE(server.Url().empty());
  EXPECT_EQ(server.QueryUrl(), server.Url() + "/query");
  // The channel agent takes a query URL holding "?" for the audit service.
  EXPECT_EQ(server.QueryUrl().find('?'), std::string::npos);

  // This json type compares objects by content, so the order of the keys in the answer is not
  // checked here.
  const json expected = {
      {"param_list",
       {{"update_url", server.Url()},
        {"client_ip", "127.0.0.1"},
        {"fallback_url", json::array()},
        {"switch_list", {{"update_package", false}, {"newui_audit_version", false}}}}},
      {"version_info", {{"assets_info", {{"version", "2.0_3.1"}}}, {"package_info", {{"version", "1.4.2"}}}}}};
  EXPECT_EQ(Query(server), expected);
  // The loader's query string (os, plat, pkg, ...) changes nothing.
  EXPECT_EQ(Query(server, "?os=android&plat=1&pkg=demo"), expected);
  // The text kept by the server must match what went over HTTP.
  EXPECT_EQ(json::parse(server.QueryResponse()), expected);
}

TEST_F(UpdateServerTest, AGameServerIsNamedInTheParametersWhenGiven) {
  UpdateServerOptions o = Options();
  o.gameServer = "127.0.0.1:7001";
  UpdateServer server(o);
  ASSERT_TRUE(server.Start());
  // Had the key been absent, operator[] would have given null, which does not equal the address.
  EXPECT_EQ(Query(server)["param_list"]["game_server"], "127.0.0.1:7001");
  // The second server runs beside the first, which works because each takes its own port.
  UpdateServer plain(Options());
  ASSERT_TRUE(plain.Start());
  EXPECT_FALSE(Query(plain)["param_list"].contains("game_server"));
}

TEST_F(UpdateServerTest, WithoutTheVersionInTheQueryTheLoaderReadsVersionTxt) {
  UpdateServerOptions o = Options();
  o.versionInQuery = false;
  UpdateServer server(o);
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(Query(server)["version_info"]["assets_info"]["version"], "");
  // Leaving the version out of the query does not stop version.txt from being served, and
  // VersionText() still holds it.
  EXPECT_EQ(Served(server.UpdateUrl() + "/version.txt?version=123456"), "2.0_3.1");
  EXPECT_EQ(server.VersionText(), "2.0_3.1");
}

TEST_F(UpdateServerTest, FilesAreServedByPathWhole) {
  UpdateServer server(Options());
  ASSERT_TRUE(server.Start());
  const std::string url = server.UpdateUrl();
  const std::string bundle = Served(url + "/ui/main_0123.ab?r=7");
  // Must stop the test on a short body, as the loop below indexes 256 bytes.
  ASSERT_EQ(bundle.size(), 256u);
  // The cast matters where char is signed: byte 200 would otherwise compare as -56.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(static_cast<unsigned char>(bundle[i]), i);
  EXPECT_EQ(Served(url + "/LuaAssetBundle/lua_md5_list.txt_3.1"), "_ios\nlua/login_ab 4567 6 1\n");
  EXPECT_EQ(Served(url + "/AssetBundle.txt_2.0.txt"), "ui/main 0123 8 1\n");

  // Four ways to miss: a file that is not there, a hidden file, the mirror path with no second URL
  // configured, and a folder.
  for (const char* missing : {"/ui/other_0123.ab", "/.bundle-pack", "/mirror/version.txt", "/ui"}) {
    Answer a = Get(url + missing);
    EXPECT_EQ(a.result, WebRequestResult::ProtocolError) << missing;
    EXPECT_EQ(a.status, 404) << missing;
  }
}

TEST_F(UpdateServerTest, HitsAndBytesCountEveryAnswer) {
  UpdateServer server(Options());
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(server.Hits(), 0);
  EXPECT_EQ(server.BytesServed(), 0u);
  Served(server.UpdateUrl() + "/ui/main_0123.ab");
  Served(server.UpdateUrl() + "/version.txt");
  EXPECT_EQ(server.Hits(), 2);
  // The bundle has 256 bytes and "2.0_3.1" has 7, which makes 263.
  EXPECT_EQ(server.BytesServed(), 256u + 7u);
  const std::string query = Served(server.QueryUrl());
  EXPECT_EQ(server.Hits(), 3);
  // The query's length varies with the port number in its URLs, so it is taken from the body
  // received.
  EXPECT_EQ(server.BytesServed(), 263u + query.size());
}

// A second update URL and a withheld prefix: the Lua list fails on the
// first URL and is served from the second, which is how failover is shown.
TEST_F(UpdateServerTest, ASecondUrlServesWhatTheFirstWithholds) {
  UpdateServerOptions o = Options();
  o.secondUpdateUrl = true;
  o.withheldPrefix = "/LuaAssetBundle/";
  UpdateServer server(o);
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(server.UpdateUrl2(), server.Url() + "/mirror");
  const json params = Query(server)["param_list"];
  EXPECT_EQ(params["update_url"], server.UpdateUrl());
  EXPECT_EQ(params["update_url2"], server.UpdateUrl2());

  const std::string list = "/LuaAssetBundle/lua_md5_list.txt_3.1";
  // The prefix is matched from the start of the path: "/LuaAssetBundle/..." is withheld, while
  // "/mirror/LuaAssetBundle/..." starts differently and is served.
  EXPECT_EQ(Get(server.UpdateUrl() + list).status, 404);
  EXPECT_EQ(Served(server.UpdateUrl2() + list), "_ios\nlua/login_ab 4567 6 1\n");
  // Everything else is on both.
  EXPECT_EQ(Served(server.UpdateUrl() + "/version.txt"), Served(server.UpdateUrl2() + "/version.txt"));
}

TEST_F(UpdateServerTest, AStartReadsTheFolderAsItIsThen) {
  UpdateServer server(Options());
  ASSERT_TRUE(server.Start());
  // Taken before Stop, after which Url() is empty.
  const std::string firstUrl = server.Url();
  server.Stop();
  EXPECT_FALSE(server.IsRunning());
  EXPECT_TRUE(server.Url().empty());

  fs::remove(folder / "ui/main_0123.ab");
  // The added line break checks that the version in the query is trimmed; the expected text below
  // has none.
  Write("version.txt", "2.1_3.1\n");
  ASSERT_TRUE(server.Start());
  EXPECT_NE(server.Url(), firstUrl);
  EXPECT_EQ(Query(server)["param_list"]["update_url"], server.Url());
  EXPECT_EQ(Query(server)["version_info"]["assets_info"]["version"], "2.1_3.1");
  EXPECT_EQ(Get(server.UpdateUrl() + "/ui/main_0123.ab").status, 404);
}

TEST_F(UpdateServerTest, AFolderWithoutTheLayoutIsRefused) {
  // Must exist before the first refused Start so that it catches both error lines.
  Runtime::LogCapture log;
  UpdateServerOptions o = Options();
  o.folder = folder / "absent";
  UpdateServer absent(o);
  EXPECT_FALSE(absent.Start());
  EXPECT_FALSE(absent.IsRunning());

  // The folder itself still exists here, so this reaches the second reason for refusal.
  fs::remove(folder / "version.txt");
  UpdateServer noVersion(Options());
  EXPECT_FALSE(noVersion.Start());
  // One line for the absent folder and one for the absent version.txt.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "UpdateServer: cannot serve"), 2);
}

}  // namespace
