// The crash-report service client. Headless there is no service: the client
// keeps what the host gives it (channel, version, user and scene ids) so that
// it can be checked, and sends nothing anywhere.
#pragma once

#include <string>

namespace Runtime {

class CrashReport {
 public:
  struct State {
    std::string channelId;
    std::string appVersion;
    std::string userId;
    std::string sceneId;
    std::string appId;
    bool initialized = false;
    bool exceptionHandler = false;
  };

  static void Configure(std::string channelId, std::string appVersion, std::string userId, float delaySeconds) {
    (void)delaySeconds;
    state().channelId = std::move(channelId);
    state().appVersion = std::move(appVersion);
    state().userId = std::move(userId);
  }
  static void Init(std::string appId) {
    state().appId = std::move(appId);
    state().initialized = true;
  }
  static void EnableExceptionHandler(bool on) { state().exceptionHandler = on; }
  static void SetUserId(std::string userId) { state().userId = std::move(userId); }
  static void SetSceneId(std::string sceneId) { state().sceneId = std::move(sceneId); }

  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace Runtime
