/*
 * Loads a whole folder into an HTTP server's memory and builds the launch answer that points back
 * to it. Start reads the files, registers them under their server paths, brings the HTTP server
 * up, and then writes the query answer, which needs the port. The paths registered are remembered
 * in servedPaths_, and Stop uses that list to take the content out again, so a later Start begins
 * with none of the old files. The URL getters depend on the running state and give empty text when
 * the server is down.
 */
#include "app/update_server.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/log.h"

namespace App {
namespace {

namespace fs = std::filesystem;

bool ReadWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Every file below `root` (hidden ones left out, such as bundle-pack's
// marker), as server paths "/a/b.ab" with their bytes.
bool ReadTree(const fs::path& root, std::vector<std::pair<std::string, std::string>>& files, std::string& error) {
  // The error_code forms report failures here instead of throwing; an error while stepping ends
  // the walk.
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.filename().string().starts_with(".")) {
      // Without this the walk would go into a hidden folder and serve the files below it, whose
      // own names need not start with a dot.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    std::string bytes;
    if (!ReadWhole(path, bytes)) {
      error = "cannot read " + path.string();
      return false;
    }
    // The generic form uses forward slashes on every platform: root/ui/main_0123.ab becomes
    // "/ui/main_0123.ab".
    files.emplace_back("/" + fs::relative(path, root, ec).generic_string(), std::move(bytes));
  }
  if (ec) error = ec.message();
  return !ec;
}

// Keeps the first line without its trailing spaces: "2.1_3.1 \r\nmore" gives "2.1_3.1". Leading
// spaces stay, and text with no line break is taken whole.
std::string TrimmedLine(const std::string& text) {
  std::size_t end = text.find_first_of("\r\n");
  std::string line = text.substr(0, end);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

UpdateServer::UpdateServer(UpdateServerOptions options) : options_(std::move(options)) {}

UpdateServer::~UpdateServer() {
  Stop();
}

bool UpdateServer::Start() {
  if (http_.IsRunning()) return true;
  std::vector<std::pair<std::string, std::string>> files;
  std::string error;
  std::string version;
  if (!fs::is_directory(options_.folder)) {
    error = "no such folder";
  } else if (!ReadWhole(options_.folder / "version.txt", version)) {
    error = "no version.txt in it";
  } else {
    ReadTree(options_.folder, files, error);
  }
  // The error text doubles as the failure flag for all three branches above. Nothing has been
  // registered yet, so there is nothing to undo.
  if (!error.empty()) {
    Runtime::Debug::LogError(
        Runtime::Format("UpdateServer: cannot serve {0}: {1}", options_.folder.string(), error));
    return false;
  }
  versionText_ = TrimmedLine(version);

  // Both names of a file go through the same prefix check, on the full server path. A skipped path
  // is not remembered either, as it has no content to remove.
  const auto serve = [&](const std::string& path, std::string bytes) {
    if (!options_.withheldPrefix.empty() && path.starts_with(options_.withheldPrefix)) return;
    http_.SetContent(path, std::move(bytes));
    servedPaths_.push_back(path);
  };
  for (auto& [path, bytes] : files) {
    // The mirror gets a copy, and must come first because the next line moves the bytes away.
    if (options_.secondUpdateUrl) serve(kMirrorPath + path, bytes);
    serve(path, std::move(bytes));
  }
  if (!http_.Start()) {
    // Takes out the files registered above, so a failed start leaves no content behind.
    Stop();
    return false;
  }

  // Keys in the order the launch query's readers list them.
  nlohmann::ordered_json params = {{"update_url", UpdateUrl()}};
  if (options_.secondUpdateUrl) params["update_url2"] = UpdateUrl2();
  params["client_ip"] = "127.0.0.1";
  if (!options_.gameServer.empty()) params["game_server"] = options_.gameServer;
  params["fallback_url"] = nlohmann::ordered_json::array();
  params["switch_list"] = {{"update_package", false}, {"newui_audit_version", false}};
  nlohmann::ordered_json response = {
      {"param_list", params},
      {"version_info",
       {{"assets_info", {{"version", options_.versionInQuery ? versionText_ : std::string()}}},
        {"package_info", {{"version", options_.packageVersion}}}}}};
  queryResponse_ = response.dump();
  // Registered last, because the answer holds URLs that are empty until the HTTP server runs.
  http_.SetContent(kQueryPath, queryResponse_);
  servedPaths_.push_back(kQueryPath);
  return true;
}

// Also used by the destructor and by a failed Start. versionText_ is left alone, so VersionText()
// still gives the last version read.
void UpdateServer::Stop() {
  http_.Stop();
  // A later Start serves the folder as it is then.
  for (const std::string& path : servedPaths_) http_.RemoveContent(path);
  servedPaths_.clear();
  queryResponse_.clear();
}

bool UpdateServer::IsRunning() const {
  return http_.IsRunning();
}

std::string UpdateServer::Url() const {
  return http_.IsRunning() ? http_.Url() : std::string();
}

std::string UpdateServer::QueryUrl() const {
  return http_.IsRunning() ? Url() + kQueryPath : std::string();
}

std::string UpdateServer::UpdateUrl() const {
  return Url();
}

std::string UpdateServer::UpdateUrl2() const {
  return options_.secondUpdateUrl && http_.IsRunning() ? Url() + kMirrorPath : std::string();
}

std::string UpdateServer::QueryResponse() const {
  return queryResponse_;
}

int UpdateServer::Hits() const {
  return http_.TotalHits();
}

std::uint64_t UpdateServer::BytesServed() const {
  return http_.BodyBytesSent();
}

}  // namespace App
