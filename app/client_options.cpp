/*
 * Ties each command-line switch to a field of the caller's ClientOptions, so parsing writes
 * straight into that struct, which must outlive the parse. Frame numbers are checked and
 * normalised as text before CLI11 converts them, and the log level must match one of three words.
 */
#include "app/client_options.h"

#include <charconv>

namespace App {
namespace {

// A frame count or number: decimal digits that fit an int, rewritten in the
// plain form (CLI11 would read "010" as octal). CLI11's own range check
// names its bounds as doubles, 309 digits each.
CLI::Validator WholeFrames(std::string message) {
  return CLI::Validator(
      [message](std::string& input) -> std::string {
        int value = -1;
        const char* end = input.data() + input.size();
        const auto [stop, ec] = std::from_chars(input.data(), end, value);
        // The whole text must be one number: "12x" stops before the end, empty text and
        // 99999999999 set ec, and "-5" parses but is negative.
        if (ec != std::errc{} || stop != end || value < 0) return message;
        input = std::to_string(value);
        return {};
      },
      "FRAMES");
}

}  // namespace

void AddClientOptions(CLI::App& app, ClientOptions& options) {
  // A transform keeps the rewritten text; check would test a copy and drop the rewrite.
  app.add_option("--frames", options.frames, "Frames to run after the boot has started (600)")
      ->transform(WholeFrames("expected a whole number of frames, 0 or more"));
  // main passes this name to app.count, so the two must change together.
  app.add_option("--data-dir", options.dataDir, "Persistent data folder (the disk cache lives there)");
  app.add_option("--query-url", options.queryUrl,
                 "Launch-query URL of an update server; default: the built-in sample server");
  app.add_option("--sample-dir", options.sampleDir, "Update-server folder the built-in server serves");
  app.add_option("--log-level", options.logLevel, "Engine log: all, errors or off")
      ->check(CLI::IsMember({"all", "errors", "off"}));
  app.add_flag("--realtime", options.realtime, "Pace frames at 30 per second");
  app.add_flag("--no-jvm", options.noJvm,
               "Do not start the embedded JVM (the Android bridges give neutral answers)");
  app.add_option("--boot-timeout", options.bootTimeout, "Seconds the boot may take before the run gives up");
  app.add_flag("--overlay", options.overlay,
               "Switch the development overlay on and print its text at the end");
  // Negative input is refused, so the default -1 stays free to mean no trace.
  app.add_option("--trace-frame", options.traceFrame, "Print the render trace of frame N at the Full level")
      ->transform(WholeFrames("expected a frame number, 0 or more"));
}

}  // namespace App
