#include "platform/wx_runtime.h"

namespace Platform {

void WxUserInfo::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "nickName", nickName);
  Runtime::Visit(v, "avatarUrl", avatarUrl);
  Runtime::Visit(v, "gender", gender);
  Runtime::Visit(v, "country", country);
  Runtime::Visit(v, "province", province);
  Runtime::Visit(v, "city", city);
  Runtime::Visit(v, "language", language);
}

void WxUserInfoResponse::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "userInfo", userInfo);
  Runtime::Visit(v, "rawData", rawData);
  Runtime::Visit(v, "signature", signature);
  Runtime::Visit(v, "encryptedData", encryptedData);
  Runtime::Visit(v, "iv", iv);
  Runtime::Visit(v, "cloudID", cloudID);
}

WxRuntime& WxRuntime::Current() {
  static WxRuntime runtime;
  return runtime;
}

}  // namespace Platform
