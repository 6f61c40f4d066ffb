// Reading the files packed in the Android package through the activity's
// asset manager over JNI: the path the app takes on the phone, beside the
// packaged-files folder reader of Core::PackagedFiles. The asset manager is
// taken once, on first use, from the current activity that the engine's
// Java player class publishes. Files are read whole (a stream's available()
// may report less than the file, and one read may deliver less) and decoded
// as UTF-8, a byte-order mark dropped. Directory listings are cached per
// directory for the reader's life. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "runtime/android/java_object.h"

namespace Platform {

class AndroidPackagedFiles {
 public:
  // Files larger than this are refused rather than read.
  static constexpr std::int64_t kMaxFileBytes = 256ll << 20;

  struct Text {
    std::optional<std::string> value;
    std::string error;  // set when there is no value
  };

  // Takes the asset manager on first use: "Can not get method:
  // currentActivity" (error) without an activity, "Can not get
  // assetManager." (error) when it has none; the reader then stays without.
  AndroidPackagedFiles() = default;

  // The whole file, or the failure: no asset manager, a refused name, a
  // missing file, a Java failure, a stream whose reads keep delivering
  // nothing, or a file over the limit.
  Text ReadAllText(std::string_view path);
  // Whether the last part of the path is an entry of its directory.
  bool Existed(std::string_view path);
  // The asset manager's listing of the directory ("" is the root); empty
  // without an asset manager. Cached, empty listings too.
  const std::set<std::string>& GetFilesInDir(std::string_view dir);
  // Whether the set-up found an asset manager (runs the set-up).
  bool HasAssetManager();

 private:
  void SetUp();

  bool setUp_ = false;
  Runtime::Jni::Object assetManager_;
  std::map<std::string, std::set<std::string>, std::less<>> folderLookup_;
};

}  // namespace Platform
