// The primary and backup update URLs named by the launch query, the one in
// use, and the switch between them after repeated failures. Kept across a
// game restart. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class WebGLUpdateUrl {
 public:
  using SetDataCdnFunc = std::function<void(const std::string&)>;

  // Stores the three values and makes url1 current.
  static void Init(std::string url1, std::string url2, SetDataCdnFunc setDataCDNFunc);
  static const std::string& GetUpdateUrl() { return curUpdateUrl_; }
  static const std::string& UpdateUrl1() { return updateUrl1_; }
  static const std::string& UpdateUrl2() { return updateUrl2_; }
  // Makes a URL current; when it changes, calls the host's function with the
  // URL without any "StreamingAssets".
  static void SetCurUpdateUrl(std::string_view updateUrl);
  // url1 -> url2 (when there is a backup), url2 -> url1; else nothing.
  static void SwitchUpdateUrl();
  // Switches only while `failedUrl` is current: requests that failed on the
  // same URL move away from it once, and never back to it.
  static void SwitchUpdateUrlFrom(std::string_view failedUrl);

 private:
  static inline std::string updateUrl1_;
  static inline std::string updateUrl2_;
  static inline std::string curUpdateUrl_;
  static inline SetDataCdnFunc setDataCDNFunc_;
};
