// The three asset pools the actor pool loads through, each behind the few
// calls it makes of it, so that tests can answer in their own time. The
// defaults forward to the process's template, part-data and render
// attachment pools.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/attach/render_attach.h"
#include "assets/attach/render_attach_pool.h"
#include "assets/load_types.h"

namespace Runtime {
// Pointers to these are enough here, so their headers are not pulled in.
class Renderer;
class Transform;
}  // namespace Runtime

namespace SrpEngine::WebGL {

// The actor pool accepts an answer inside the LoadPrefab call as well as a later one, and matches
// it by serial id and user data. A null object means failure.
class IActorTemplateSource {
 public:
  virtual ~IActorTemplateSource() = default;
  virtual void LoadPrefab(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                          LoadPriority priority, bool retry, const LoadAssetCallback& callback,
                          std::any userData) = 0;
  // Owed once for each prefab that was delivered, also when the receiver cannot use it.
  virtual void ReleasePrefab(const std::string& bundleName, const std::string& assetName) = 0;
  // For a request not yet answered; once the prefab has come, ReleasePrefab is the counterpart.
  virtual void CancleLoadPrefab(std::uint64_t serialId) = 0;
};

class IActorPartDataSource {
 public:
  virtual ~IActorPartDataSource() = default;
  virtual void LoadActorPartDataAsset(std::uint64_t serialId, const std::string& bundleName,
                                      const std::string& assetName, LoadPriority priority, bool retry,
                                      const LoadAssetCallback& callback, std::any userData) = 0;
  virtual void ReleaseActorPartDataAsset(const std::string& bundleName, const std::string& assetName) = 0;
  virtual void CancleLoadActorPartDataAsset(std::uint64_t serialId) = 0;
};

class IActorRenderAttachSource {
 public:
  virtual ~IActorRenderAttachSource() = default;
  // The actor pool passes the address of data inside a loaded template, so it must be unregistered
  // before that template is released.
  virtual void RegisterRenderAttach(const RenderAttach* renderAttach) = 0;
  virtual void UnRegisterRenderAttach(const RenderAttach* renderAttach) = 0;
  // The actor pool passes applyRenderAttach as true for single-piece actors. For actors made of
  // parts it passes false and applies the data later through TryApplyLoadedActorRenderAttach, once
  // the parts have come.
  virtual void LoadRenderAttach(std::uint64_t serialId, bool useLOD, bool uiUse, std::uint8_t useMaterialIndex,
                                std::int32_t guidIndex, const std::vector<Runtime::Renderer*>* renderers,
                                bool applyRenderAttach, LoadPriority priority,
                                const LoadRenderAttachCallback& callback, std::any userData) = 0;
  virtual void CancelRenderAttach(std::uint64_t serialId) = 0;
  virtual void ReleaseRenderAttach(std::uint64_t serialId) = 0;
  // The serial id names a load that has already succeeded; false means the data was not applied.
  virtual bool TryApplyLoadedActorRenderAttach(const std::vector<Runtime::Renderer*>& renderers,
                                               std::int32_t guidIndex, std::uint64_t serialId,
                                               std::uint8_t useMaterialIndex, Runtime::Transform* rootBone) = 0;
};

// The process's pools.
IActorTemplateSource& DefaultTemplateSource();
IActorPartDataSource& DefaultPartDataSource();
IActorRenderAttachSource& DefaultRenderAttachSource();

}  // namespace SrpEngine::WebGL
