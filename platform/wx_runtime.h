// Stand-in for the WeChat mini-game runtime, which is not on this machine
// and is not taken by the Android app: the records and switches that the
// mini-game branches of the bridges read and write, kept as inspectable
// state so those branches can be exercised. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/field_visitor.h"

namespace Platform {

struct WxSafeArea {
  double left = 0, right = 0, top = 0, bottom = 0, width = 0, height = 0;
};

// The runtime's system information record.
struct WxSystemInfo {
  std::string platform;  // "android", "ios", "windows", "devtools", ...
  std::string SDKVersion;
  std::string model;
  std::string system;
  double benchmarkLevel = 0;
  double screenWidth = 0;
  double screenHeight = 0;
  WxSafeArea safeArea;
  std::string deviceOrientation = "portrait";
};

// The runtime's device information record.
struct WxDeviceInfo {
  std::string brand, model, system, platform;
  double memorySize = 0;
};

// A user-information record, as the authorisation button hands it over.
struct WxUserInfo {
  std::string nickName, avatarUrl, country, province, city, language;
  std::int32_t gender = 0;
  void VisitFields(Runtime::FieldVisitor& v);
};

// One answer of the user-information button.
struct WxUserInfoResponse {
  WxUserInfo userInfo;
  std::string rawData, signature, encryptedData, iv, cloudID;
  void VisitFields(Runtime::FieldVisitor& v);
};

// A button the runtime draws over the game (game club or user information).
struct WxButton {
  double left = 0, top = 0, width = 0, height = 0;
  std::string imageUrl;
  bool shown = true;
};

// The parameter record an inner-audio context is made from.
struct WxInnerAudioContextParam {
  std::string src;
  double startTime = 0;
  bool autoplay = false;
  double volume = 1;
  bool loop = false;
  double playbackRate = 1;
  bool needDownload = false;
};

// One inner-audio context. Tests raise its can-play and ended events; once
// destroyed it raises nothing and ignores play and stop.
class WxInnerAudioContext {
 public:
  explicit WxInnerAudioContext(WxInnerAudioContextParam p) : param(std::move(p)), loop(param.loop), volume(param.volume) {}

  // The record it was made from, as it was then.
  const WxInnerAudioContextParam param;
  bool loop;
  double volume;

  void OnCanplay(std::function<void()> handler) { canplay_.push_back(std::move(handler)); }
  // Removes every can-play handler.
  void OffCanplay() { canplay_.clear(); }
  void OnEnded(std::function<void()> handler) { ended_.push_back(std::move(handler)); }
  void Play();
  void Stop();
  void Destroy();

  bool playing() const { return playing_; }
  bool destroyed() const { return destroyed_; }
  int plays() const { return plays_; }
  int stops() const { return stops_; }
  std::size_t canplayHandlers() const { return canplay_.size(); }

  // Test side: the runtime's events. Ended also ends playing.
  void RaiseCanplay();
  void RaiseEnded();

 private:
  static void Raise(const std::vector<std::function<void()>>& handlers);
  std::vector<std::function<void()>> canplay_, ended_;
  bool playing_ = false;
  bool destroyed_ = false;
  int plays_ = 0;
  int stops_ = 0;
};

class WxRuntime {
 public:
  using StorageValue = std::variant<std::int32_t, float, std::string>;

  static WxRuntime& Current();
  // A fresh runtime (tests).
  static void Reset() { Current() = WxRuntime(); }

  WxSystemInfo systemInfo;
  WxDeviceInfo deviceInfo;
  // Times each record was fetched.
  int systemInfoFetches = 0;
  int deviceInfoFetches = 0;
  // The launch options' query pairs, in order.
  std::vector<std::pair<std::string, std::string>> launchQuery;
  bool cloudTest = false;
  int preferredFramesPerSecond = 60;
  std::string userDataPath = "wxfile://usr";
  std::string clipboard;
  // Set: the clipboard write fails.
  bool clipboardFails = false;
  bool keepScreenOn = false;
  // Non-empty: keep-screen-on fails with this message.
  std::string keepScreenOnError;
  std::string dataCdn;
  double batteryLevel = 100;
  // The synchronous key-value storage.
  std::map<std::string, StorageValue, std::less<>> storage;
  // The file system: path -> bytes (the file cache and the user folder).
  std::map<std::string, std::string, std::less<>> files;
  // The user's settings ("scope.userInfo" -> granted); nullopt makes the query fail.
  std::optional<std::map<std::string, bool, std::less<>>> settings =
      std::map<std::string, bool, std::less<>>();
  // Buttons the runtime currently shows or keeps.
  int liveButtons = 0;
  // The show and hide handlers registered with the runtime.
  std::function<void()> onShow, onHide;

  // Inner-audio contexts: every one made is kept (destroyed ones too) so
  // tests can reach it after its owner let go.
  WxInnerAudioContext* CreateInnerAudioContext(const WxInnerAudioContextParam& param);
  std::vector<std::unique_ptr<WxInnerAudioContext>> innerAudioContexts;
  int innerAudioContextsMade() const { return static_cast<int>(innerAudioContexts.size()); }
  int innerAudioContextsDestroyed() const;
};

}  // namespace Platform
