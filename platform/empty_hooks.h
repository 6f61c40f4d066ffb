// Interfaces the scripts and scenes call on every platform while their
// bodies do nothing in this system: a console-log watcher, a profiling and
// asset-analysis adapter, and an embedded web view. Every member is safe
// to call at any time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/scene/component.h"
#include "runtime/log.h"

// Watches the engine's log from its Start until it is destroyed; the handler does nothing.
class WatchException final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(WatchException, Runtime::MonoBehaviour)
 public:
  WatchException() = default;
  WatchException(const WatchException&) : Runtime::MonoBehaviour() {}
  ~WatchException() override;

  void Start() override;
  void OnDestroy() override;
  void OnLogMessageReceived(std::string_view /*logMessage*/, std::string_view /*stackTrace*/,
                            Runtime::LogType /*logType*/) {}
  bool IsSubscribed() const { return subscribed_; }

 private:
  class Sink final : public Runtime::LogSink {
   public:
    explicit Sink(WatchException* owner) : owner_(owner) {}
    void Write(Runtime::LogType type, std::string_view text) override {
      owner_->OnLogMessageReceived(text, {}, type);
    }

   private:
    WatchException* owner_;
  };
  void Unsubscribe();
  Sink sink_{this};
  bool subscribed_ = false;
};

class WebGLAnalyzeAdapter {
 public:
  static bool IsOpening() { return false; }
  static void AddLuaProfileBeginSample(const std::string&, const std::string&) {}
  static void AddLuaProfileEndSample(const std::string&, const std::string&) {}
  static void SetIsAnalyze(bool, bool) {}
  static void RegisterAssetsAnalyzeLog(const std::function<void()>&) {}
  static void OnDownloadAssetBundle(const std::string&, std::int32_t, bool) {}
  static void OnLoadAssetComplete(const std::string&, const std::string&) {}
  static void OnStartLoadAsset(const std::string&, const std::string&, bool) {}
  static void RemoveAssetBunlde(const std::string&) {}
  static void AddAssetBundle(const std::string&, std::int32_t) {}
  static void RegisterMsgName(std::int32_t, const std::string&) {}
};

// Listeners given are not stored.
class EmbedWebView {
 public:
  static void Open(const std::string&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, bool) {}
  static void Close() {}
  static void CloseCheck() {}
  static void SetCloseBtnEnabled(bool) {}
  static void AddListener(const std::function<void(const std::string&)>&) {}
  static void AddCloseListener(const std::function<bool()>&) {}
};
