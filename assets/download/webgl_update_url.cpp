/*
 * Holds the current URL and sends each change through SetCurUpdateUrl, so the host's function is
 * called only when the value really differs.
 */
#include "assets/download/webgl_update_url.h"

void WebGLUpdateUrl::Init(std::string url1, std::string url2, SetDataCdnFunc setDataCDNFunc) {
  updateUrl1_ = std::move(url1);
  updateUrl2_ = std::move(url2);
  setDataCDNFunc_ = std::move(setDataCDNFunc);
  SetCurUpdateUrl(updateUrl1_);
}

void WebGLUpdateUrl::SetCurUpdateUrl(std::string_view updateUrl) {
  if (updateUrl == curUpdateUrl_) return;
  curUpdateUrl_ = std::string(updateUrl);
  if (!setDataCDNFunc_) return;
  std::string cdn = curUpdateUrl_;
  static constexpr std::string_view kPart = "StreamingAssets";
  // The search resumes where the text was cut, and each turn shortens the string, so it ends. Only
  // the word goes: "a/StreamingAssets/b" becomes "a//b".
  for (std::size_t pos = cdn.find(kPart); pos != std::string::npos; pos = cdn.find(kPart, pos)) {
    cdn.erase(pos, kPart.size());
  }
  setDataCDNFunc_(cdn);
}

void WebGLUpdateUrl::SwitchUpdateUrl() {
  if (curUpdateUrl_ == updateUrl1_ && !updateUrl2_.empty()) {
    SetCurUpdateUrl(updateUrl2_);
  } else if (curUpdateUrl_ == updateUrl2_) {
    SetCurUpdateUrl(updateUrl1_);
  }
}

void WebGLUpdateUrl::SwitchUpdateUrlFrom(std::string_view failedUrl) {
  if (!failedUrl.empty() && failedUrl == curUpdateUrl_) SwitchUpdateUrl();
}
