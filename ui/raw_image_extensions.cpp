/*
 * Fetches a picture over a web request and finishes the work in the completion callback, where
 * each failure path logs or cleans up and returns before `complete` is reached.
 */
#include "ui/raw_image_extensions.h"

#include <memory>

#include "runtime/http/web_request.h"
#include "runtime/log.h"

void RawImageExtensions::LoadUrlImg(Runtime::UI::RawImage* rawImage, const std::string& url,
                                    std::function<void(Runtime::Texture2D*)> complete) {
  if (url.empty()) return;
  std::shared_ptr<Runtime::WebRequest> request = Runtime::WebRequest::Get(url);
  // Held as a Ref because the image may be destroyed before the answer arrives.
  Runtime::Ref<Runtime::UI::RawImage> target(rawImage);
  // The request keeps itself alive until its answer has been handled.
  auto keep = std::make_shared<std::shared_ptr<Runtime::WebRequest>>(request);
  request->SetCompleted([target, url, complete = std::move(complete), keep](Runtime::WebRequest& done) {
    // Moving the pointer out of `keep` breaks the cycle of request, callback and request, while
    // `self` holds the request until the callback returns.
    std::shared_ptr<Runtime::WebRequest> self = std::move(*keep);
    if (done.Result() != Runtime::WebRequestResult::Success) {
      Runtime::Debug::LogError(done.Error());
      return;
    }
    auto* texture = Runtime::New<Runtime::Texture2D>(2, 2, Runtime::TextureFormat::RGBA32, false);
    if (!texture->LoadImage(done.Data())) {
      // Nothing else has taken the new texture yet, so it is destroyed here.
      Runtime::Object::DestroyImmediate(texture);
      Runtime::Debug::LogError(Runtime::Format("LoadSprite {0} for RawIamge is not a image.", url));
      return;
    }
    Runtime::UI::RawImage* image = target.Get();
    if (!image) {
      Runtime::Object::DestroyImmediate(texture);
      return;
    }
    image->SetTexture(texture);
    image->SetEnabled(true);
    if (complete) complete(texture);
  });
  request->Send();
}
