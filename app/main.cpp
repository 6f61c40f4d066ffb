#include <CLI/CLI.hpp>

#include "runtime/log.h"

int main(int argc, char** argv) {
  CLI::App app{"Game client"};
  int frames = 600;
  app.add_option("--frames", frames, "Number of frames to run");
  CLI11_PARSE(app, argc, argv);
  Runtime::Debug::LogFormat(Runtime::LogType::Log, "client: {0} frames", frames);
  return 0;
}
