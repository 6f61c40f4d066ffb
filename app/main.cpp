// The game client: creates the runtime and runs frames headless.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <thread>

#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace {

bool ParseLogLevel(const std::string& text, Runtime::LogFilter& out) {
  if (text == "all") out = Runtime::LogFilter::All;
  else if (text == "errors") out = Runtime::LogFilter::ErrorsOnly;
  else if (text == "off") out = Runtime::LogFilter::Off;
  else return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Game client: boots the game headless and runs its frames"};
  int frames = 300;
  std::string dataDir = (std::filesystem::temp_directory_path() / "game-client-data").string();
  std::string logLevel = "all";
  bool realtime = false;
  app.add_option("--frames", frames, "Number of frames to run")->check(CLI::NonNegativeNumber);
  app.add_option("--data-dir", dataDir, "Persistent data folder");
  app.add_option("--log-level", logLevel, "all, errors or off")->check(CLI::IsMember({"all", "errors", "off"}));
  app.add_flag("--realtime", realtime, "Pace frames at 30 per second");
  CLI11_PARSE(app, argc, argv);

  Runtime::LogFilter filter = Runtime::LogFilter::All;
  ParseLogLevel(logLevel, filter);
  Runtime::Debug::SetFilter(filter);

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    Runtime::Debug::LogError(Runtime::Format("client: cannot create data folder {0}: {1}", dataDir, ec.message()));
    return 1;
  }
  Runtime::Paths::SetPersistentDataPath(dataDir);

  Runtime::RealClock clock;
  Runtime::Engine engine(clock);
  engine.Start();
  for (int i = 0; i < frames; ++i) {
    engine.RunFrame();
    if (realtime) std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
  Runtime::Debug::LogFormat(Runtime::LogType::Log, "client: ran {0} frames in {1:.3f} s", frames,
                            Runtime::Time::realtimeSinceStartup());
  return 0;
}
