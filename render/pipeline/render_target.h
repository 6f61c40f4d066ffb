// Render targets: the two intermediate colour textures and the one depth
// texture a frame's cameras share, the stack of bound targets through which
// passes and features switch targets and come back, and the pending final
// blit that brings the intermediate picture to the back buffer. Load and
// store actions let tile-based GPUs skip reading a buffer about to be
// cleared and skip writing back one nobody reads. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_context.h"
#include "render/pipeline/srp_pools.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/render_texture.h"

namespace Qel::Rendering::SRP {

using Runtime::TargetId;

enum class RenderBufferType : std::int32_t { Color = 0, Depth = 1 };

enum class RenderBufferActionType : std::int32_t {
  Load_Store = 0,
  Load_NoStore = 1,
  NoLoad_Store = 2,
  NoLoad_NoStore = 3,
};

// The engine's clear flag of a binding.
enum class ClearFlag : std::int32_t { None = 0, Color = 1, Depth = 2, All = 3 };
constexpr ClearFlag operator|(ClearFlag a, ClearFlag b) {
  return static_cast<ClearFlag>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr bool HasColor(ClearFlag f) { return (static_cast<std::int32_t>(f) & 1) != 0; }
constexpr bool HasDepth(ClearFlag f) { return (static_cast<std::int32_t>(f) & 2) != 0; }

// "Load_Store" ... "NoLoad_NoStore"; "None" for any other value.
const char* RenderBufferActionTypeName(RenderBufferActionType type);

// What happens to one colour or depth buffer at a binding: whether its old
// contents are loaded, whether its new ones are stored, and what is
// cleared. A plain value; every preset read is a fresh copy.
struct RenderBufferAction {
  RenderBufferType bufferType = RenderBufferType::Color;
  RenderBufferActionType actionType = RenderBufferActionType::Load_Store;
  ClearFlag clearFlag = ClearFlag::None;
  Runtime::Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};

  // Set at every frame start from the asset's optimise settings.
  static inline bool isEnableOptimize = false;

  RenderBufferAction() = default;
  // Clears nothing; the action type is kept as given.
  RenderBufferAction(RenderBufferType type, RenderBufferActionType action);
  // Then AutoOptimizeAction.
  RenderBufferAction(RenderBufferType type, RenderBufferActionType action, ClearFlag flag, Runtime::Color color);

  // Adds the flag, replaces the colour, then AutoOptimizeAction.
  void AddClear(ClearFlag flag, Runtime::Color color);
  ClearFlag GetClearFlag() const { return clearFlag; }
  Runtime::Color GetClearColor() const { return clearColor; }
  // A buffer that clears itself need not load: Load_Store becomes
  // NoLoad_Store and Load_NoStore becomes NoLoad_NoStore.
  void AutoOptimizeAction();
  // Load unless optimisation is on and the device uses load and store
  // actions; then the optimised action type decides.
  Runtime::RenderBufferLoadAction GetLoadAction();
  Runtime::RenderBufferStoreAction GetStoreAction() const;

  // The binding's command-buffer name, formed once per action type (pair).
  static const std::string& GetCmdName(const RenderBufferAction& colorAction);
  static const std::string& GetCmdName(const RenderBufferAction& colorAction, const RenderBufferAction& depthAction);

  static RenderBufferAction ColorLoadStore();
  static RenderBufferAction ColorResolve();
  static RenderBufferAction ColorResolveClearAll();
  static RenderBufferAction ColorOnlyLoad();
  static RenderBufferAction ColorOnlyLoadClearAll();
  static RenderBufferAction ColorOnlyStore();
  static RenderBufferAction ColorOnlyStoreClearAll();
  static RenderBufferAction ColorOnlyStoreClearColor();
  static RenderBufferAction ColorNoLoadNoStore();
  static RenderBufferAction ColorMemoryless();
  static RenderBufferAction ColorMemorylessClearAll();
  static RenderBufferAction ColorMemorylessClearColor();
  static RenderBufferAction DepthLoadStore();
  static RenderBufferAction DepthResolve();
  static RenderBufferAction DepthOnlyLoad();
  static RenderBufferAction DepthOnlyStore();
  static RenderBufferAction DepthNoLoadNoStore();
  static RenderBufferAction DepthMemoryless();
};

// One bound target: the colour and depth identifiers and their actions.
struct RenderTargetState {
  TargetId colorRT;
  TargetId depthRT;
  RenderBufferAction colorAction = RenderBufferAction::ColorLoadStore();
  RenderBufferAction depthAction = RenderBufferAction::DepthLoadStore();

  void Clear();
  bool IsValid() const { return !(colorRT == TargetId::None()); }
};

// A temporary target named by its shader property; id -1 is the camera target.
struct RenderTargetHandle {
  std::int32_t id = 0;

  static RenderTargetHandle CameraTarget() { return {-1}; }
  void Init(std::string_view shaderProperty);
  TargetId Identifier() const;
  friend bool operator==(const RenderTargetHandle& a, const RenderTargetHandle& b) { return a.id == b.id; }
};

// Copies a colour target's picture to the back buffer (the draw pass's
// "FinalBlit", or the uber post effect).
class IBlit {
 public:
  virtual ~IBlit() = default;
  virtual void BlitToBackBuffer(PipelineContext& pipelineContext, const TargetId& colorRT) = 0;
};

class RenderTarget final : public IExecute {
 public:
  RenderTarget();
  ~RenderTarget() override;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // The one made by the running pipeline; null when there is none.
  static RenderTarget* Instance() { return impl_; }

  // Releases the intermediates and forgets the stack at the frame's end.
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;

  // The two ways a camera starts drawing: into its own target, or into the
  // shared intermediates.
  void PushCamera(PipelineContext& pipelineContext, Runtime::Camera* camera);
  void PushIntermediate(PipelineContext& pipelineContext);
  void PushColorAndDepthRt(PipelineContext& pipelineContext, const TargetId& colorRt, const TargetId& depthRT,
                           RenderBufferAction colorAction, RenderBufferAction depthAction);
  // Binds the colour target alone; the active targets stay as they were.
  void PushColorRt(PipelineContext& pipelineContext, const TargetId& colorRt, RenderBufferAction colorAction);
  // Binds the colour target with its own depth buffer.
  void PushColorRt(PipelineContext& pipelineContext, const TargetId& colorRt, RenderBufferAction colorAction,
                   RenderBufferAction depthAction);
  // Leaves the current target and binds the previous one; the frame's last
  // camera also gives its pending final blit here, when the binding left is
  // an intermediate (a feature's target drawn before the camera's is pushed
  // is not the picture). An empty stack is refused with an error line.
  void Pop(PipelineContext& pipelineContext, bool isReloadDepth = false);
  // Binds the current (top) target again; an empty stack is refused.
  void RevertRenderTarget(PipelineContext& pipelineContext);
  void RevertRenderTarget(PipelineContext& pipelineContext, RenderBufferAction colorBufferAction,
                          RenderBufferAction depthBufferAction);
  // Switches to the other intermediate colour texture and binds it. Refused
  // (null, nothing changed) while the frame has no intermediate.
  Runtime::RenderTexture* NextIntermediateColorRT(PipelineContext& pipelineContext, RenderBufferAction colorAction);

  Runtime::RenderTexture* GetIntermediateColorRT() const;
  Runtime::RenderTexture* GetIntermediateDepthRT() const { return intermediateDepthRt_.Get(); }
  const TargetId& GetActiveColorRT() const { return activeState_.colorRT; }

  void SetFinalBlit(IBlit* finalBlit) { finalBlit_ = finalBlit; }
  IBlit* finalBlit() const { return finalBlit_; }
  // Gives the pending final blit of the current intermediate, if any.
  void TryFinalBlit(PipelineContext& pipelineContext);

  // Bindings that leave the stack alone; only the five-argument form
  // records the active targets.
  void SetRenderTarget(PipelineContext& pipelineContext, const TargetId& colorRT, RenderBufferAction colorAction);
  void SetRenderTarget(PipelineContext& pipelineContext, const TargetId& colorRT, RenderBufferAction colorAction,
                       RenderBufferAction depthAction);
  void SetRenderTarget(PipelineContext& pipelineContext, const TargetId& colorRT, const TargetId& depthRT,
                       RenderBufferAction colorAction, RenderBufferAction depthAction);
  void CleraRenderTarget(PipelineContext& pipelineContext, ClearFlag clearFlag, Runtime::Color clearColor);

  // Records the binding on the caller's buffer (not executed) and returns
  // the colour target, so the caller's next blit or draw goes there.
  static TargetId WrapperTarget(Runtime::CommandBuffer& cmd, const TargetId& colorRT, RenderBufferAction colorAction);
  static TargetId WrapperTarget(Runtime::CommandBuffer& cmd, const TargetId& colorRT, RenderBufferAction colorAction,
                                const TargetId& depthRT, RenderBufferAction depthAction);

  // The camera's clear flag: sky and solid colour clear all, depth-only
  // clears depth (and colour too for the frame's first camera), nothing none.
  static ClearFlag GetCameraClearFlag(const PipelineContext& pipelineContext, const Runtime::Camera* camera);

  std::size_t stackDepth() const { return stateStack_.size(); }
  std::int32_t intermediateRTIndex() const { return intermediateRTIndex_; }
  std::int32_t curRtWidth() const { return curRtWidth_; }
  std::int32_t curRtHeight() const { return curRtHeight_; }
  std::int32_t curRTDepth() const { return curRTDepth_; }
  Runtime::RenderTexture* intermediateColorRT(int slot) const;

 private:
  void Push(PipelineContext& pipelineContext, std::unique_ptr<RenderTargetState> state);
  void Bind(PipelineContext& pipelineContext, const RenderTargetState& state);
  void CreateColorRT(PipelineContext& pipelineContext, int index, int width, int height);
  // Takes a new depth texture when the size or bits differ; copies the old
  // one in when blitDepth holds, then gives the old one back.
  void CreateDepthRT(PipelineContext& pipelineContext, int width, int height, int depth, bool blitDepth);
  Runtime::RenderTexture* PingPong(PipelineContext& pipelineContext, int width, int height, bool blitColor);
  void ReleaseIntermediates();

  static inline RenderTarget* impl_ = nullptr;

  ObjectPool<RenderTargetState> pool_;
  std::vector<std::unique_ptr<RenderTargetState>> stateStack_;
  IBlit* finalBlit_ = nullptr;
  RenderTargetState activeState_;
  std::int32_t intermediateRTIndex_ = -1;
  std::array<Runtime::Ref<Runtime::RenderTexture>, 2> intermediateColorRTs_;
  Runtime::Ref<Runtime::RenderTexture> intermediateDepthRt_;
  // Depth textures replaced during the frame, given back at its end.
  std::vector<Runtime::Ref<Runtime::RenderTexture>> replacedDepthRts_;
  std::int32_t curRtWidth_ = 0;
  std::int32_t curRtHeight_ = 0;
  std::int32_t curRTDepth_ = 0;
  // A camera drew into the intermediate and no final blit has delivered it yet.
  bool pictureWaiting_ = false;
};

}  // namespace Qel::Rendering::SRP

// Handles hash by their id.
template <>
struct std::hash<Qel::Rendering::SRP::RenderTargetHandle> {
  std::size_t operator()(const Qel::Rendering::SRP::RenderTargetHandle& h) const noexcept {
    return std::hash<std::int32_t>{}(h.id);
  }
};
