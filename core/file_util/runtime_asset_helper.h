// Writing the body of a finished HTTP request to a file, at once or a slice
// per frame, and deleting files and directories with failures logged.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/http/web_request.h"
#include "runtime/routine.h"

class RuntimeAssetHelper {
 public:
  // The running sliced write started by TryWriteWebRequestDataByStream.
  struct WriteHandle {
    Runtime::RoutineHandle co;
    // Ends the write without a callback; the unfinished file is removed and
    // an older file at the path is left as it was.
    void Stop() const;
  };

  // Creates the directory part of the path (backslashes read as '/').
  static bool InsureDirectory(std::string_view path);
  // Ensures the directory and writes all of the body; false on failure.
  static bool WriteWebRequestData(std::string_view path, const Runtime::WebRequest& request);
  // False for a null request or an empty body, and for any failure.
  static bool TryWriteWebRequestData(std::string_view path, const Runtime::WebRequest* request);

  // Starts WriteWebRequestDataByStream on Vantor::Scheduler.
  static WriteHandle TryWriteWebRequestDataByStream(std::string path, const Runtime::WebRequest* request,
                                                    std::function<void(bool)> cb, int count);
  // The frame-stepped write, at most `count` bytes per frame: the first slice
  // in the step that starts it, cb(true) one frame after the last slice.
  // cb(false) at once for a null request, an empty body, a count below 1 or
  // a file that cannot be created, and in the step of a failed write. The
  // body is copied when the routine starts, so the request may go away. The
  // slices go to a temporary file beside the target, renamed over it only
  // when every byte is written; on failure or stop nothing is left behind.
  static Runtime::Routine WriteWebRequestDataByStream(std::string path, const Runtime::WebRequest* request,
                                                      std::function<void(bool)> cb, int count);

  // The number in a numeric format: "D<n>" (zero-padded), "X<n>"/"x<n>" (hex),
  // "N<n>" (grouped, n decimals, default 2), "F<n>" (n decimals, default 2),
  // "G" or "" (plain), or a custom run of '0' (zero-padded to its length) and
  // '#'. Any other format gives the plain number.
  static std::string IntToString(std::int32_t value, std::string_view format);

  // Deletes the file when it exists; a failure is logged as an error.
  static void DeleteFile(std::string_view path);
  // Every entry (files through DeleteFile, subdirectories recursively), then
  // the directory itself; failures are logged. Nothing when missing.
  static void DeleteDirectory(std::string_view directoryPath);
};
