// The client's in-process update server: serves an update-server folder (the
// layout bundle-pack writes) over HTTP on 127.0.0.1 with an ephemeral port,
// and answers the launch query at "/query" with the JSON the boot loader
// reads, pointing the loader back at this server.
//
// Files are read from the folder when the server starts; a path is served
// by its path alone (the query string is ignored) and an unknown path
// answers 404. The server answers on its own thread; start, stop and read
// the URLs from one thread, the counters from any.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/http_test_server.h"

namespace App {

struct UpdateServerOptions {
  // The update-server folder to serve.
  std::filesystem::path folder;
  // The app's own version, answered as version_info.package_info.version.
  std::string packageVersion = "1.0.0";
  // Answer the folder's version.txt as version_info.assets_info.version;
  // false answers the empty text, which makes the boot loader fetch
  // version.txt itself.
  bool versionInQuery = true;
  // Also serve the folder under "/mirror" and answer that as
  // param_list.update_url2.
  bool secondUpdateUrl = false;
  // Requested paths that start with this answer 404 although the folder has
  // them ("/LuaAssetBundle/" fails the Lua list on the first update URL
  // only, so the boot switches to the second). Empty: none.
  std::string withheldPrefix;
  // "host:port" of a game server, answered as param_list.game_server; empty
  // answers none (the sample scripts then skip their network part).
  std::string gameServer;
};

class UpdateServer {
 public:
  static constexpr const char* kQueryPath = "/query";
  static constexpr const char* kMirrorPath = "/mirror";

  explicit UpdateServer(UpdateServerOptions options);
  // Stops the server.
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // Reads the folder and starts serving; false with an error line when the
  // folder or its version.txt cannot be read or nothing can listen. Starting
  // again after Stop reads the folder again and takes a new port.
  bool Start();
  void Stop();
  bool IsRunning() const;

  // "http://127.0.0.1:<port>"; empty while not running.
  std::string Url() const;
  // The launch query's URL: Url() + "/query".
  std::string QueryUrl() const;
  // The update URLs the query answers: Url(), and Url() + "/mirror" when a
  // second URL is configured (else empty).
  std::string UpdateUrl() const;
  std::string UpdateUrl2() const;
  // The JSON text answered at "/query"; empty while not running.
  std::string QueryResponse() const;
  // The "<asset>_<lua>" text of the folder's version.txt, read at Start.
  const std::string& VersionText() const { return versionText_; }

  // Requests received (every path, the query and 404s included) and body
  // bytes answered, since the server was made.
  int Hits() const;
  std::uint64_t BytesServed() const;

 private:
  UpdateServerOptions options_;
  TestSupport::HttpTestServer http_;
  std::string versionText_;
  std::string queryResponse_;
  std::vector<std::string> servedPaths_;
};

}  // namespace App
