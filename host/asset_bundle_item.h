// One Lua bundle as the boot loader hands it to the Lua loader. Both hold
// the same item: the boot loader fills it, the Lua loader counts its files
// down and drops the bundle once they have all been read.
#pragma once

#include <string>

#include "runtime/assets/asset_bundle.h"
#include "runtime/scene/object.h"

namespace SrpEngine::WebGL {

struct AssetBundleItem {
  std::string abName;
  // The loaded bundle; null once released (or unloaded by anyone else).
  Runtime::Ref<Runtime::AssetBundle> ab;
  // Files of the bundle not read yet; the boot loader sets it from the Lua
  // md5 list, the Lua loader decrements it per read.
  int assetCount = 0;
};

}  // namespace SrpEngine::WebGL
