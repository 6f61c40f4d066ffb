// The post-processing chain, the pipeline's last participant. For each
// camera it fires the features before post-processing, runs bloom, then
// distortion, then the uber pass when the chain is open for the camera (a
// post mask, and an active, enabled volume on the camera's object), and
// fires the features after post-processing. A camera whose chain opens asks
// the frame for the intermediates (GetAttributeFlag); one that still has
// none skips the chain. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "render/post/bloom_post.h"
#include "render/post/uber_post.h"
#include "runtime/render/volume.h"
#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

class PostProcessing final : public IExecute {
 public:
  PostProcessing();
  PostProcessing(const PostProcessing&) = delete;
  PostProcessing& operator=(const PostProcessing&) = delete;

  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  // A post mask, a camera, and an active and enabled volume on its object.
  static bool IsOpen(const PipelineContext& pipelineContext);
  // What the opening effects need of the frame; 0 for a closed chain.
  std::int32_t GetAttributeFlag(PipelineContext& pipelineContext);

  // The first T in the profile of the volume on the camera's object.
  template <class T>
  static T* GetProfileComponent(Runtime::Camera* camera) {
    Runtime::VolumeProfile* profile = ProfileOf(camera);
    return profile ? profile->TryGet<T>() : nullptr;
  }
  static Runtime::VolumeProfile* ProfileOf(Runtime::Camera* camera);

  UberData& uberData() { return uberData_; }
  BloomPost& bloomPost() { return bloomPost_; }
  DistortionPost& distortionPost() { return distortionPost_; }
  UberPost& uberPost() { return uberPost_; }

 private:
  struct Entry {
    IExecute* execute;
    IPost* post;  // null for the uber pass
  };
  static void EvaluateVolumes(const PipelineContext& pipelineContext);

  UberData uberData_;
  BloomPost bloomPost_{&uberData_};
  DistortionPost distortionPost_{&uberData_};
  UberPost uberPost_{&uberData_};
  const std::array<Entry, 3> executeList_{
      {{&bloomPost_, &bloomPost_}, {&distortionPost_, &distortionPost_}, {&uberPost_, nullptr}}};
};

}  // namespace Qel::Rendering::SRP
