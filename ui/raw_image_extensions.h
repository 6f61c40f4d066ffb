// Pictures that do not come from a bundle, put on a raw image.
#pragma once

#include <functional>
#include <string>

#include "runtime/render/texture.h"
#include "runtime/ui/raw_image.h"

class RawImageExtensions {
 public:
  // Downloads the picture at `url` (a web address or a "file://" path) and,
  // once it has arrived and decoded, shows it on the raw image, enables the
  // image and calls `complete` with the texture. An empty address does
  // nothing. A failed request logs its error text; bytes that are not a
  // picture log "LoadSprite {0} for RawIamge is not a image.". A raw image
  // destroyed meanwhile drops the result.
  static void LoadUrlImg(Runtime::UI::RawImage* rawImage, const std::string& url,
                         std::function<void(Runtime::Texture2D*)> complete);
};
