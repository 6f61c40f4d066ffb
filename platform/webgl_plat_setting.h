// The platform setting built into the application: which platform family
// runs (read, never detected), the launch-query URL(s), the fallback
// channel id and the SDK switch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

enum class WebGLPlatType : std::int32_t {
  Web = 0,
  Weixin = 1,
  Android = 2,
  IOS = 3,
  Windows = 4,
  Editor = 5,
};

// "Web", "Weixin", ..., "Editor"; any other value as its number.
std::string WebGLPlatTypeName(WebGLPlatType type);

struct WebGLPlatSetting {
  // The settings asset's name among the built-in resources.
  static constexpr std::string_view kAssetName = "WebGLPlatSetting";
  // The development server's launch-query script.
  static constexpr std::string_view kDefaultQueryUrl = "http://127.0.0.1:8000/init-query.php";

  // One URL, or several separated by ','.
  std::string queryUrl{kDefaultQueryUrl};
  // Used when neither the channel SDK nor the launch-query response names one.
  std::string channelId = "dev";
  WebGLPlatType platType = WebGLPlatType::Editor;
  bool needSDK = false;
  // Lets the host's frame-rate overlay show in release builds.
  bool isDebug = false;
  // Bundle names; nothing at run time reads them.
  std::vector<std::string> preDownLoadAbList;

  // "querUrl={0}, channelId={1}, platType={2}, needSdk = {3}".
  std::string GetInfo() const;

  // The fields by their asset names, in order.
  void VisitFields(Runtime::FieldVisitor& v);
  // The setting read from the asset's JSON record; fields the record lacks
  // keep their defaults. Nothing (and an error line) for malformed text.
  static std::optional<WebGLPlatSetting> FromJson(std::string_view json);
};

}  // namespace SrpEngine::WebGL
