// The client's command line: what it may be told, and the checks on it.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

namespace App {

struct ClientOptions {
  int frames = 600;
  std::string dataDir = (std::filesystem::temp_directory_path() / "game-client-data").string();
  std::string queryUrl;
  std::string sampleDir;
  std::string logLevel = "all";
  bool realtime = false;
  bool noJvm = false;
  bool overlay = false;
  double bootTimeout = 60;
  int traceFrame = -1;
};

// Declares the options on `app`, each bound to its field of `options`; the
// fields' values are the defaults.
void AddClientOptions(CLI::App& app, ClientOptions& options);

}  // namespace App
