// Engine-wide asset unloading.
//
// Which assets count as used (see FORMAT.md, "Unused assets"): an asset read
// from a bundle is used when an explicit hold is on it, or when a Ref field
// (as listed by VisitFields) of a live object that is not itself such an
// asset points to it, directly or through other used assets and templates.
// Main thread only.
#pragma once

namespace Runtime {

class Object;

class Resources {
 public:
  // Destroys, at once, every asset read from a bundle that is not used.
  // Assets flagged DontUnloadUnusedAsset or DontSave stay. Returns the count.
  static int UnloadUnusedAssets();
  // Calls of UnloadUnusedAssets so far.
  static int unloadUnusedAssetsCalls();

  // Destroys one asset now (its handles read null). Refused with an error
  // line for scene objects, components and bundles.
  static void UnloadAsset(Object* asset);

  // Explicit holds, for holders that are not engine objects (pools). Hold
  // adds one; Unhold takes one away and is refused with an error line when
  // there is none.
  static void Hold(const Object* asset);
  static void Unhold(const Object* asset);
  static int HoldCount(const Object* asset);
};

}  // namespace Runtime
