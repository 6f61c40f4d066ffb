/*
 * Turns the platform setting into readable text and connects its fields to the JSON reader by
 * name.
 */
#include "platform/webgl_plat_setting.h"

#include "core/json_util.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

std::string WebGLPlatTypeName(WebGLPlatType type) {
  switch (type) {
    case WebGLPlatType::Web: return "Web";
    case WebGLPlatType::Weixin: return "Weixin";
    case WebGLPlatType::Android: return "Android";
    case WebGLPlatType::IOS: return "IOS";
    case WebGLPlatType::Windows: return "Windows";
    case WebGLPlatType::Editor: return "Editor";
  }
  // Reached only for a number without an enumerator, such as one cast from data: 9 gives "9".
  return std::to_string(static_cast<std::int32_t>(type));
}

std::string WebGLPlatSetting::GetInfo() const {
  // The debug switch and the bundle list are left out of this summary.
  return Runtime::Format("querUrl={0}, channelId={1}, platType={2}, needSdk = {3}", queryUrl, channelId,
                         WebGLPlatTypeName(platType), needSDK);
}

void WebGLPlatSetting::VisitFields(Runtime::FieldVisitor& v) {
  // These strings are the keys of the stored record, so renaming a member must leave its string
  // unchanged or existing settings fall back to the default.
  Runtime::Visit(v, "queryUrl", queryUrl);
  Runtime::Visit(v, "channelId", channelId);
  Runtime::Visit(v, "platType", platType);
  Runtime::Visit(v, "needSDK", needSDK);
  Runtime::Visit(v, "isDebug", isDebug);
  Runtime::Visit(v, "preDownLoadAbList", preDownLoadAbList);
}

std::optional<WebGLPlatSetting> WebGLPlatSetting::FromJson(std::string_view json) {
  return JsonUtil::FromJson<WebGLPlatSetting>(json);
}

}  // namespace SrpEngine::WebGL
