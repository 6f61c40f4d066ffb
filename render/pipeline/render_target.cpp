/*
 * Turns pushes, pops and switches of render targets into command buffers taken from a pool, run
 * and given back one by one. A push puts a state on the stack and binds it; Pop releases the top
 * and binds the state beneath with loading actions, so what was drawn there stays.
 * PushIntermediate makes or resizes the shared textures, and PingPong moves between the two colour
 * slots. These paths share the slot index, the recorded size and activeState_. A pending final
 * blit is cleared as it is given, by Pop, PushCamera or the frame-end step, and that last step
 * must come after the frame's drawing because it releases the textures.
 */
#include "render/pipeline/render_target.h"

#include <fmt/format.h>

#include <unordered_map>

#include "render/pipeline/cameras.h"
#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/render_textures.h"
#include "runtime/log.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"

namespace Qel::Rendering::SRP {

using Runtime::CommandBuffer;
using Runtime::CommandBufferPool;
using Runtime::RenderBufferLoadAction;
using Runtime::RenderBufferStoreAction;
using Runtime::RenderTexture;

namespace {

using Type = RenderBufferType;
using Act = RenderBufferActionType;

// Background colour for a null camera. GetCameraClearFlag gives None for that camera, so this
// colour is carried in the state but clears nothing.
constexpr Runtime::Color kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
// Used by the clearing presets; with alpha 0 the cleared pixels are fully transparent, unlike the
// default clearColor of RenderBufferAction, whose alpha is 1.
constexpr Runtime::Color kClearBlack{0.0f, 0.0f, 0.0f, 0.0f};
constexpr const char* kTaker = "RenderTarget";
// Indexed by the colour slot, so slot 0 and slot 1 can be told apart by texture name.
constexpr const char* kColorNames[2] = {"IntermediateColor1", "IntermediateColor2"};
constexpr const char* kDepthName = "IntermediateDepth";

// Whether bindings carry real load and store actions on this device.
bool OptimizeActions() {
  // Both conditions must hold. If either fails, GetLoadAction and GetStoreAction answer Load and
  // Store whatever the action type says, and the command-buffer names leave the action out.
  return RenderBufferAction::isEnableOptimize && Runtime::SystemInfo::usesLoadStoreActions();
}

// GetCmdName returns a reference, so the plain name has to live in a static rather than in a
// temporary.
const std::string& PlainCmdName() {
  static const std::string name = "SetRenderTarget";
  return name;
}

// Records the binding and its clear on `cmd`; the depth action's own clear
// flag only steers its load action.
void RecordBinding(CommandBuffer& cmd, const TargetId& colorRT, RenderBufferAction colorAction, const TargetId& depthRT,
                   RenderBufferAction depthAction) {
  // Without a depth target the colour-only overload is used and depthAction is ignored, which is
  // why callers may pass any depth action along with TargetId::None().
  if (depthRT == TargetId::None())
    cmd.SetRenderTarget(colorRT, colorAction.GetLoadAction(), colorAction.GetStoreAction());
  else
    cmd.SetRenderTarget(colorRT, colorAction.GetLoadAction(), colorAction.GetStoreAction(), depthRT,
                        depthAction.GetLoadAction(), depthAction.GetStoreAction());
  // The clear follows the binding because it acts on the target bound at that moment. Depth is
  // cleared through the colour action's flag too: with ClearFlag::Depth (2) on the colour action,
  // HasDepth gives true and HasColor false, so depth is wiped and the colour stays.
  const ClearFlag flag = colorAction.GetClearFlag();
  if (flag != ClearFlag::None) cmd.ClearRenderTarget(HasDepth(flag), HasColor(flag), colorAction.GetClearColor());
}

// Runs the buffer on the frame's context (at once outside a frame) and gives it back.
void Run(PipelineContext& context, CommandBuffer* cmd) {
  // Release comes after the execute call, since a buffer back in the pool may be handed out and
  // refilled by the next Get. Callers must not touch cmd once Run returns.
  if (context.context) context.context->ExecuteCommandBuffer(*cmd);
  else Runtime::Graphics::ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

// The pipeline's shared material of a built-in shader; without resources
// (or that shader) the copy is a plain one.
Runtime::Material* BuiltinMaterial(PipelineContext& context, Runtime::Ref<Runtime::Shader> PipelineResources::BuiltinShaders::*shader) {
  // The shader is chosen by a pointer to member, so a caller names it (&BuiltinShaders::blit, for
  // instance) without checking first that the resources exist; a null result is passed on to Blit
  // as its material.
  const PipelineResources* resources = context.resources.Get();
  return resources ? context.TryGetSharedMaterial((resources->builtinShaders.*shader).Get()) : nullptr;
}

// Pool textures keep the name of their last use; renaming only on a change
// keeps steady frames from building strings.
void Name(RenderTexture* texture, const char* name) {
  if (texture && texture->name() != name) texture->SetName(name);
}

}  // namespace

const char* RenderBufferActionTypeName(RenderBufferActionType type) {
  switch (type) {
    case Act::Load_Store: return "Load_Store";
    case Act::Load_NoStore: return "Load_NoStore";
    case Act::NoLoad_Store: return "NoLoad_Store";
    case Act::NoLoad_NoStore: return "NoLoad_NoStore";
  }
  return "None";
}

RenderBufferAction::RenderBufferAction(RenderBufferType type, RenderBufferActionType action)
    : bufferType(type), actionType(action) {}

// May end with another action type than the one passed in: Color, Load_Store and ClearFlag::All
// become NoLoad_Store, while Color, Load_Store and ClearFlag::Depth stay Load_Store, since the
// colour contents survive a depth clear.
RenderBufferAction::RenderBufferAction(RenderBufferType type, RenderBufferActionType action, ClearFlag flag,
                                       Runtime::Color color)
    : bufferType(type), actionType(action), clearFlag(flag), clearColor(color) {
  AutoOptimizeAction();
}

// Flags accumulate but the colour is overwritten, even when only Depth is added. On a colour
// action, adding Depth (2) leaves the load alone; adding Color (1) afterwards gives 2 | 1 = 3 and
// drops the load.
void RenderBufferAction::AddClear(ClearFlag flag, Runtime::Color color) {
  clearFlag = clearFlag | flag;
  clearColor = color;
  AutoOptimizeAction();
}

// Looks only at the clear bit of the action's own buffer type and changes only the load half,
// never the store half. The NoLoad types match neither branch, so repeated calls change nothing
// more, and no path brings a dropped load back.
void RenderBufferAction::AutoOptimizeAction() {
  const bool clearsItself = bufferType == Type::Color ? HasColor(clearFlag) : HasDepth(clearFlag);
  if (!clearsItself) return;
  if (actionType == Act::Load_Store) actionType = Act::NoLoad_Store;
  else if (actionType == Act::Load_NoStore) actionType = Act::NoLoad_NoStore;
}

// Optimises again before answering because the fields are public and clearFlag may have been set
// without AddClear. This can change the object, hence no const; RecordBinding takes its actions by
// value, so the state on the stack keeps its own type. DontCare leaves the old contents undefined,
// so it suits only a buffer that is cleared or fully redrawn.
RenderBufferLoadAction RenderBufferAction::GetLoadAction() {
  if (!OptimizeActions()) return RenderBufferLoadAction::Load;
  AutoOptimizeAction();
  return actionType == Act::Load_Store || actionType == Act::Load_NoStore ? RenderBufferLoadAction::Load
                                                                          : RenderBufferLoadAction::DontCare;
}

RenderBufferStoreAction RenderBufferAction::GetStoreAction() const {
  if (!OptimizeActions()) return RenderBufferStoreAction::Store;
  return actionType == Act::Load_Store || actionType == Act::NoLoad_Store ? RenderBufferStoreAction::Store
                                                                          : RenderBufferStoreAction::DontCare;
}

const std::string& RenderBufferAction::GetCmdName(const RenderBufferAction& colorAction) {
  if (!OptimizeActions()) return PlainCmdName();
  // Filled on first use of each action type. References into an unordered_map stay valid when
  // later entries are added, so the returned name can be held; the map has no lock and relies on
  // the main-thread rule.
  static std::unordered_map<std::int32_t, std::string> colorActionCmdNameDic;
  const auto key = static_cast<std::int32_t>(colorAction.actionType);
  auto it = colorActionCmdNameDic.find(key);
  if (it == colorActionCmdNameDic.end())
    it = colorActionCmdNameDic
             .emplace(key, fmt::format("SetRenderTarget({})", RenderBufferActionTypeName(colorAction.actionType)))
             .first;
  return it->second;
}

const std::string& RenderBufferAction::GetCmdName(const RenderBufferAction& colorAction,
                                                  const RenderBufferAction& depthAction) {
  if (!OptimizeActions()) return PlainCmdName();
  static std::unordered_map<std::int64_t, std::string> actionCmdNameDic;
  // Packs both types into one key, colour in the high half and depth in the low. NoLoad_Store (2)
  // with Load_NoStore (1) gives 2 * 2^32 + 1 = 8589934593, while the swapped pair gives
  // 4294967298, so the order matters. The unsigned cast keeps a negative value from spreading its
  // sign into the colour half.
  const std::int64_t key = (static_cast<std::int64_t>(colorAction.actionType) << 32) |
                           static_cast<std::uint32_t>(depthAction.actionType);
  auto it = actionCmdNameDic.find(key);
  if (it == actionCmdNameDic.end())
    it = actionCmdNameDic
             .emplace(key, fmt::format("SetRenderTarget({}, {})", RenderBufferActionTypeName(colorAction.actionType),
                                       RenderBufferActionTypeName(depthAction.actionType)))
             .first;
  return it->second;
}

// The presets; the ones with a clear flag pass through AutoOptimizeAction.
RenderBufferAction RenderBufferAction::ColorLoadStore() { return {Type::Color, Act::Load_Store}; }
RenderBufferAction RenderBufferAction::ColorResolve() { return {Type::Color, Act::Load_Store}; }
// Written as Load_Store, but the All flag includes colour, so the result is NoLoad_Store, equal to
// ColorOnlyStoreClearAll.
RenderBufferAction RenderBufferAction::ColorResolveClearAll() {
  return {Type::Color, Act::Load_Store, ClearFlag::All, kClearBlack};
}
RenderBufferAction RenderBufferAction::ColorOnlyLoad() { return {Type::Color, Act::Load_NoStore}; }
// The clear drops the load here as well: the value returned is NoLoad_NoStore, the same as
// ColorMemorylessClearAll.
RenderBufferAction RenderBufferAction::ColorOnlyLoadClearAll() {
  return {Type::Color, Act::Load_NoStore, ClearFlag::All, kClearBlack};
}
RenderBufferAction RenderBufferAction::ColorOnlyStore() { return {Type::Color, Act::NoLoad_Store}; }
RenderBufferAction RenderBufferAction::ColorOnlyStoreClearAll() {
  return {Type::Color, Act::NoLoad_Store, ClearFlag::All, kClearBlack};
}
// Leaves the depth buffer's contents alone, where the ClearAll variant wipes depth with the same
// clear call.
RenderBufferAction RenderBufferAction::ColorOnlyStoreClearColor() {
  return {Type::Color, Act::NoLoad_Store, ClearFlag::Color, kClearBlack};
}
RenderBufferAction RenderBufferAction::ColorNoLoadNoStore() { return {Type::Color, Act::NoLoad_NoStore}; }
RenderBufferAction RenderBufferAction::ColorMemoryless() { return {Type::Color, Act::NoLoad_NoStore}; }
RenderBufferAction RenderBufferAction::ColorMemorylessClearAll() {
  return {Type::Color, Act::NoLoad_NoStore, ClearFlag::All, kClearBlack};
}
RenderBufferAction RenderBufferAction::ColorMemorylessClearColor() {
  return {Type::Color, Act::NoLoad_NoStore, ClearFlag::Color, kClearBlack};
}
// None of the depth presets carries a clear flag, because RecordBinding takes the clear from the
// colour action; to clear depth, put the flag there.
RenderBufferAction RenderBufferAction::DepthLoadStore() { return {Type::Depth, Act::Load_Store}; }
RenderBufferAction RenderBufferAction::DepthResolve() { return {Type::Depth, Act::Load_Store}; }
RenderBufferAction RenderBufferAction::DepthOnlyLoad() { return {Type::Depth, Act::Load_NoStore}; }
RenderBufferAction RenderBufferAction::DepthOnlyStore() { return {Type::Depth, Act::NoLoad_Store}; }
RenderBufferAction RenderBufferAction::DepthNoLoadNoStore() { return {Type::Depth, Act::NoLoad_NoStore}; }
RenderBufferAction RenderBufferAction::DepthMemoryless() { return {Type::Depth, Act::NoLoad_NoStore}; }

// Handed to the pool as its reset function, and used on activeState_ at the frame's end. It resets
// the actions as well as the targets, so a reused state does not inherit an earlier clear.
void RenderTargetState::Clear() {
  colorRT = TargetId::None();
  depthRT = TargetId::None();
  colorAction = RenderBufferAction::ColorLoadStore();
  depthAction = RenderBufferAction::DepthLoadStore();
}

void RenderTargetHandle::Init(std::string_view shaderProperty) {
  id = Runtime::ShaderPropertyIds::PropertyToID(shaderProperty);
}

// Only -1 means the camera target. A default handle has id 0 and yields Property(0), so call Init
// or use CameraTarget() before asking for the identifier.
TargetId RenderTargetHandle::Identifier() const {
  return id == -1 ? TargetId::CameraTarget() : TargetId::Property(id);
}

// Registers itself as the instance; with two objects alive, the one constructed last is what
// Instance() returns.
RenderTarget::RenderTarget() : pool_([](RenderTargetState& state) { state.Clear(); }) {
  stateStack_.reserve(16);
  impl_ = this;
}

// Clears the instance only if it is still this object, so destroying an old RenderTarget after a
// new one was made does not unregister the new one.
RenderTarget::~RenderTarget() {
  ReleaseIntermediates();
  if (impl_ == this) impl_ = nullptr;
}

// A null camera clears nothing. For a depth-only camera the place in the frame decides: at index 0
// it clears All, at index 1 only Depth, which keeps the colour of the camera before it.
ClearFlag RenderTarget::GetCameraClearFlag(const PipelineContext& context, const Runtime::Camera* camera) {
  if (!camera) return ClearFlag::None;
  switch (camera->clearFlags()) {
    case Runtime::CameraClearFlags::Skybox:
    case Runtime::CameraClearFlags::SolidColor: return ClearFlag::All;
    case Runtime::CameraClearFlags::Depth:
      // The frame's first camera has nothing below it to keep.
      return context.cameraRenderIndex <= 0 ? ClearFlag::All : ClearFlag::Depth;
    case Runtime::CameraClearFlags::Nothing: return ClearFlag::None;
  }
  return ClearFlag::None;
}

void RenderTarget::Execute(ProcessStep step, PipelineContext& context) {
  // Other steps pass through untouched. The order below matters: the late blit reads the
  // intermediate, so it has to be run and submitted before ReleaseIntermediates gives the texture
  // back.
  if (step != ProcessStep::MonitorRenderEnd) return;
  // A picture still waiting in the intermediate would otherwise never reach
  // the screen; the last camera's submit is behind us, so submit it here.
  if (finalBlit_ && pictureWaiting_) {
    TryFinalBlit(context);
    if (context.context) context.context->Submit();
  }
  ReleaseIntermediates();
  // The states go back to the pool for reuse, leaving null pointers in the vector, which clear()
  // then removes. Nothing is bound again here, unlike in Pop.
  for (auto& state : stateStack_) pool_.Release(std::move(state));
  stateStack_.clear();
  activeState_.Clear();
  // The blit is held as a plain pointer that this class does not own, so one left pending is
  // dropped rather than carried into the next frame.
  finalBlit_ = nullptr;
}

void RenderTarget::ReleaseIntermediates() {
  // Last slot first: the pool lends the last given back first, so each slot
  // gets its own texture (and name) again next frame, and a frame that used
  // both slots renames nothing.
  for (auto slot = intermediateColorRTs_.rbegin(); slot != intermediateColorRTs_.rend(); ++slot) {
    // Only a texture still on loan is given back. The slot is reset in either case, so a second
    // call, such as the destructor's after a frame end, finds nothing to release.
    if (RenderTexture* rt = slot->Get(); rt && RenderTexture::IsLentTemporary(rt)) RenderTexture::ReleaseTemporary(rt);
    slot->Reset();
  }
  if (RenderTexture* rt = intermediateDepthRt_.Get(); rt && RenderTexture::IsLentTemporary(rt))
    RenderTexture::ReleaseTemporary(rt);
  intermediateDepthRt_.Reset();
  for (auto& replaced : replacedDepthRts_)
    if (RenderTexture* rt = replaced.Get(); rt && RenderTexture::IsLentTemporary(rt)) RenderTexture::ReleaseTemporary(rt);
  replacedDepthRts_.clear();
  // Index -1 makes the next PushIntermediate start afresh at slot 0 and makes
  // GetIntermediateColorRT return null until then.
  intermediateRTIndex_ = -1;
  curRtWidth_ = curRtHeight_ = curRTDepth_ = 0;
  pictureWaiting_ = false;
}

// The pending picture must go out first: blitted after this camera's clear and drawing, it would
// cover them. If no final blit is set, TryFinalBlit does nothing and the picture is dropped by the
// line that follows it.
void RenderTarget::PushCamera(PipelineContext& context, Runtime::Camera* camera) {
  TryFinalBlit(context);
  // Whatever was not delivered is stale now: this camera draws over the screen.
  pictureWaiting_ = false;
  const ClearFlag flag = GetCameraClearFlag(context, camera);
  const Runtime::Color color = camera ? camera->backgroundColor() : kOpaqueBlack;
  auto state = pool_.Get();
  state->colorRT = TargetId::CameraTarget();
  state->depthRT = TargetId::CameraTarget();
  // The same flag goes to both actions so that each can drop its own load. With Depth, colour
  // stays Load_Store and depth becomes NoLoad_Store; with All, both stop loading.
  state->colorAction = {Type::Color, Act::Load_Store, flag, color};
  state->depthAction = {Type::Depth, Act::Load_Store, flag, color};
  Push(context, std::move(state));
}

// The first camera makes slot 0 and the depth texture with nothing to copy; later ones reuse them
// while size and depth bits match. Example: after a 1920x1080 camera, a depth-only camera of
// 1280x720 at index 1 gets flag Depth, so blitColor is true and blitDepth false. The index goes
// from 0 to 1, slot 1 is made at 1280x720 and receives the old colour, and the new depth starts
// without a copy.
void RenderTarget::PushIntermediate(PipelineContext& context) {
  const int width = Cameras::cameraWidth();
  const int height = Cameras::cameraHeight();
  const int depth = RenderTextures::GetDepthBit(context);
  Runtime::Camera* camera = context.camera.Get();
  const ClearFlag flag = GetCameraClearFlag(context, camera);
  const Runtime::Color color = camera ? camera->backgroundColor() : kOpaqueBlack;

  if (intermediateRTIndex_ == -1) {
    intermediateRTIndex_ = 0;
    CreateColorRT(context, 0, width, height);
    CreateDepthRT(context, width, height, depth, false);
  } else {
    // An earlier camera's intermediates: what this camera does not clear is
    // copied over when they must be made again.
    const bool blitColor = !HasColor(flag);
    const bool blitDepth = !HasDepth(flag);
    // A new size replaces colour and depth together, as the two are bound as a pair. Changed depth
    // bits alone leave the colour slot and its picture in place.
    if (curRtWidth_ != 0 && curRtHeight_ != 0 && (width != curRtWidth_ || height != curRtHeight_)) {
      PingPong(context, width, height, blitColor);
      CreateDepthRT(context, width, height, depth, blitDepth);
    } else if (depth != curRTDepth_) {
      CreateDepthRT(context, width, height, depth, blitDepth);
    }
  }
  pictureWaiting_ = true;
  // The identifiers are read only now because the branches above may have moved the slot index or
  // replaced the depth texture.
  auto state = pool_.Get();
  state->colorRT = TargetId::Texture(GetIntermediateColorRT());
  state->depthRT = TargetId::Texture(intermediateDepthRt_.Get());
  state->colorAction = {Type::Color, Act::Load_Store, flag, color};
  state->depthAction = {Type::Depth, Act::Load_Store, flag, color};
  Push(context, std::move(state));
}

void RenderTarget::PushColorAndDepthRt(PipelineContext& context, const TargetId& colorRt, const TargetId& depthRT,
                                       RenderBufferAction colorAction, RenderBufferAction depthAction) {
  auto state = pool_.Get();
  state->colorRT = colorRt;
  state->depthRT = depthRT;
  state->colorAction = colorAction;
  state->depthAction = depthAction;
  Push(context, std::move(state));
}

void RenderTarget::PushColorRt(PipelineContext& context, const TargetId& colorRt, RenderBufferAction colorAction) {
  auto state = pool_.Get();
  state->colorRT = colorRt;
  state->colorAction = colorAction;
  // Pushes directly instead of through Push, whose Bind would overwrite activeState_. When Pop
  // later returns to this state it uses the five-argument binding, which does record it as active.
  stateStack_.push_back(std::move(state));
  SetRenderTarget(context, colorRt, colorAction);
}

void RenderTarget::PushColorRt(PipelineContext& context, const TargetId& colorRt, RenderBufferAction colorAction,
                               RenderBufferAction depthAction) {
  auto state = pool_.Get();
  state->colorRT = colorRt;
  state->colorAction = colorAction;
  state->depthAction = depthAction;
  stateStack_.push_back(std::move(state));
  SetRenderTarget(context, colorRt, colorAction, depthAction);
}

void RenderTarget::Push(PipelineContext& context, std::unique_ptr<RenderTargetState> state) {
  // The reference stays valid after the move: the vector stores pointers, so neither the move nor
  // a growing vector relocates the state itself.
  RenderTargetState& s = *state;
  stateStack_.push_back(std::move(state));
  Bind(context, s);
}

void RenderTarget::Bind(PipelineContext& context, const RenderTargetState& state) {
  SetRenderTarget(context, state.colorRT, state.depthRT, state.colorAction, state.depthAction);
}

// Delivers the picture if this is the frame's outermost one, then releases the top and restores
// the state beneath. When the stack becomes empty nothing is bound, and activeState_ keeps the
// last recorded targets.
void RenderTarget::Pop(PipelineContext& context, bool) {
  if (stateStack_.empty()) {
    Runtime::Debug::LogError("[RenderTarget] Pop refused: the target stack is empty");
    return;
  }
  const RenderTargetState& top = *stateStack_.back();
  // With two active cameras this holds at index 1. An earlier camera's picture stays in the
  // intermediate, where the next camera can draw on top of it.
  const bool lastCamera = context.cameraRenderIndex == Cameras::activeCameraCount() - 1;
  // Only the camera's own picture (an intermediate) is delivered, not a
  // feature's target bound before the camera's.
  const bool picture = top.colorRT == TargetId::Texture(intermediateColorRTs_[0].Get()) ||
                       top.colorRT == TargetId::Texture(intermediateColorRTs_[1].Get());
  // A stack size of 1 means the camera's own binding is being left; a Pop out of a nested feature
  // target must not deliver a half-finished picture.
  if (lastCamera && stateStack_.size() == 1 && picture && intermediateRTIndex_ != -1 && finalBlit_) {
    // Both fields are cleared before the call, so if the blit calls back into this class, nothing
    // is pending and it is not given twice. The state is released only afterwards, because
    // top.colorRT is still being read.
    IBlit* blit = finalBlit_;
    finalBlit_ = nullptr;
    pictureWaiting_ = false;
    blit->BlitToBackBuffer(context, top.colorRT);
  }
  pool_.Release(std::move(stateStack_.back()));
  stateStack_.pop_back();
  if (!stateStack_.empty()) {
    // Binds with plain load-and-store presets, not the state's own actions: those may carry the
    // camera's clear, which would wipe what has been drawn since the first binding.
    const RenderTargetState& now = *stateStack_.back();
    SetRenderTarget(context, now.colorRT, now.depthRT, RenderBufferAction::ColorLoadStore(),
                    RenderBufferAction::DepthLoadStore());
  }
}

void RenderTarget::RevertRenderTarget(PipelineContext& context) {
  RevertRenderTarget(context, RenderBufferAction::ColorLoadStore(), RenderBufferAction::DepthLoadStore());
}

// The caller's actions replace those stored in the state for this binding only. A clear flag in
// colorBufferAction takes effect, which makes this a way to clear the current target while binding
// it again.
void RenderTarget::RevertRenderTarget(PipelineContext& context, RenderBufferAction colorBufferAction,
                                      RenderBufferAction depthBufferAction) {
  if (stateStack_.empty()) {
    Runtime::Debug::LogError("[RenderTarget] RevertRenderTarget refused: the target stack is empty");
    return;
  }
  const RenderTargetState& top = *stateStack_.back();
  SetRenderTarget(context, top.colorRT, top.depthRT, colorBufferAction, depthBufferAction);
}

RenderTexture* RenderTarget::NextIntermediateColorRT(PipelineContext& context, RenderBufferAction colorAction) {
  RenderTexture* current = GetIntermediateColorRT();
  if (!current) {
    Runtime::Debug::LogError("[RenderTarget] NextIntermediateColorRT refused: the frame has no intermediate target");
    return nullptr;
  }
  // The state that bound the current slot gives its place to the new one.
  if (activeState_.colorRT == TargetId::Texture(current) && !stateStack_.empty()) {
    pool_.Release(std::move(stateStack_.back()));
    stateStack_.pop_back();
  }
  // The recorded size is the current one, so PingPong copies nothing and the new slot holds no
  // copy of the picture. The previous picture remains in the other slot for the caller to read
  // while drawing into the returned texture.
  RenderTexture* next = PingPong(context, curRtWidth_, curRtHeight_, true);
  // With size and bits unchanged this keeps the existing depth texture, so both colour slots share
  // it.
  CreateDepthRT(context, curRtWidth_, curRtHeight_, curRTDepth_, true);
  auto state = pool_.Get();
  state->colorRT = TargetId::Texture(next);
  state->depthRT = TargetId::Texture(intermediateDepthRt_.Get());
  state->colorAction = colorAction;
  state->depthAction = RenderBufferAction::DepthOnlyStore();
  Push(context, std::move(state));
  return next;
}

// Null before the first PushIntermediate of a frame and after the release, when the index is -1;
// callers use that to detect a frame without intermediates.
RenderTexture* RenderTarget::GetIntermediateColorRT() const {
  if (intermediateRTIndex_ < 0 || intermediateRTIndex_ > 1) return nullptr;
  return intermediateColorRTs_[static_cast<std::size_t>(intermediateRTIndex_)].Get();
}

RenderTexture* RenderTarget::intermediateColorRT(int slot) const {
  return slot == 0 || slot == 1 ? intermediateColorRTs_[static_cast<std::size_t>(slot)].Get() : nullptr;
}

// Called when a camera is about to draw straight to its own target and again at the frame's end.
// Does nothing after Pop has delivered the picture, since Pop clears both the blit and the waiting
// flag.
void RenderTarget::TryFinalBlit(PipelineContext& context) {
  RenderTexture* current = GetIntermediateColorRT();
  // Only a picture not yet delivered: blitting again would cover what a
  // camera drew on the screen since.
  if (!current || !finalBlit_ || !pictureWaiting_) return;
  IBlit* blit = finalBlit_;
  finalBlit_ = nullptr;
  pictureWaiting_ = false;
  blit->BlitToBackBuffer(context, TargetId::Texture(current));
}

void RenderTarget::SetRenderTarget(PipelineContext& context, const TargetId& colorRT, RenderBufferAction colorAction) {
  CommandBuffer* cmd = CommandBufferPool::Get(RenderBufferAction::GetCmdName(colorAction));
  RecordBinding(*cmd, colorRT, colorAction, TargetId::None(), RenderBufferAction::DepthLoadStore());
  Run(context, cmd);
}

void RenderTarget::SetRenderTarget(PipelineContext& context, const TargetId& colorRT, RenderBufferAction colorAction,
                                   RenderBufferAction depthAction) {
  // The colour target's own depth buffer.
  CommandBuffer* cmd = CommandBufferPool::Get(RenderBufferAction::GetCmdName(colorAction, depthAction));
  // Passing colorRT in the depth position selects the overload with depth, so depthAction counts
  // here, unlike in the colour-only form.
  RecordBinding(*cmd, colorRT, colorAction, colorRT, depthAction);
  Run(context, cmd);
}

void RenderTarget::SetRenderTarget(PipelineContext& context, const TargetId& colorRT, const TargetId& depthRT,
                                   RenderBufferAction colorAction, RenderBufferAction depthAction) {
  activeState_.colorRT = colorRT;
  activeState_.depthRT = depthRT;
  // Makes the same choice as RecordBinding, so the buffer's name lists the depth action only when
  // a depth target is really bound.
  const bool colorOnly = depthRT == TargetId::None();
  CommandBuffer* cmd = CommandBufferPool::Get(colorOnly ? RenderBufferAction::GetCmdName(colorAction)
                                                        : RenderBufferAction::GetCmdName(colorAction, depthAction));
  RecordBinding(*cmd, colorRT, colorAction, depthRT, depthAction);
  Run(context, cmd);
}

// Acts on whatever is bound when the buffer runs and leaves the stack and activeState_ alone, so
// bind the intended target first.
void RenderTarget::CleraRenderTarget(PipelineContext& context, ClearFlag clearFlag, Runtime::Color clearColor) {
  CommandBuffer* cmd = CommandBufferPool::Get("ClearRenderTarget");
  cmd->ClearRenderTarget(HasDepth(clearFlag), HasColor(clearFlag), clearColor);
  Run(context, cmd);
}

// The caller keeps the buffer and must execute it. Being static, this cannot update activeState_,
// so GetActiveColorRT does not reflect the binding.
TargetId RenderTarget::WrapperTarget(CommandBuffer& cmd, const TargetId& colorRT, RenderBufferAction colorAction) {
  RecordBinding(cmd, colorRT, colorAction, TargetId::None(), RenderBufferAction::DepthLoadStore());
  return colorRT;
}

TargetId RenderTarget::WrapperTarget(CommandBuffer& cmd, const TargetId& colorRT, RenderBufferAction colorAction,
                                     const TargetId& depthRT, RenderBufferAction depthAction) {
  RecordBinding(cmd, colorRT, colorAction, depthRT, depthAction);
  return colorRT;
}

// Makes sure the slot holds a texture of the given size; one that already fits is kept, contents
// included. A zero width or height replaces both by the camera's size, so 0x720 becomes the full
// camera size, not a mix.
void RenderTarget::CreateColorRT(PipelineContext& context, int index, int width, int height) {
  if (index < 0 || index > 1) return;
  if (width == 0 || height == 0) {
    width = Cameras::cameraWidth();
    height = Cameras::cameraHeight();
  }
  auto& slot = intermediateColorRTs_[static_cast<std::size_t>(index)];
  if (RenderTexture* held = slot.Get(); held && (held->width() != width || held->height() != height)) {
    RenderTexture::ReleaseTemporary(held);
    slot.Reset();
  }
  if (!slot) {
    Runtime::RenderTextureDesc desc = RenderTextures::GetHDRColorRtDescriptor(context, width, height, false);
    // Overrides whatever sample count the descriptor came with; CreateDepthRT does the same, so
    // the colour and depth bound together agree.
    desc.msaaSamples = 1;
    RenderTexture* rt = RenderTexture::GetTemporary(desc, kTaker);
    Name(rt, kColorNames[index]);
    slot = rt;
  }
  curRtWidth_ = width;
  curRtHeight_ = height;
}

void RenderTarget::CreateDepthRT(PipelineContext& context, int width, int height, int depth, bool blitDepth) {
  if (width == 0 || height == 0) {
    width = Cameras::cameraWidth();
    height = Cameras::cameraHeight();
  }
  // Remembered before intermediateDepthRt_ is overwritten, because both the copy and the later
  // hand-back need the old texture.
  RenderTexture* old = intermediateDepthRt_.Get();
  // One difference is enough: going from 24 to 32 depth bits at the same size still takes a new
  // texture. When all three match, blitDepth has no effect.
  if (!old || old->width() != width || old->height() != height || old->depth() != depth) {
    Runtime::RenderTextureDesc desc = RenderTextures::GetDepthRtDescriptor(context, width, height, depth);
    desc.msaaSamples = 1;
    RenderTexture* rt = RenderTexture::GetTemporary(desc, kTaker);
    Name(rt, kDepthName);
    intermediateDepthRt_ = rt;
    if (old && rt && blitDepth) {
      CommandBuffer* cmd = CommandBufferPool::Get("BlitInDiffIntermediateDepthRT");
      cmd->Blit(TargetId::Texture(old), TargetId::Texture(rt), BuiltinMaterial(context, &PipelineResources::BuiltinShaders::copyDepth));
      Run(context, cmd);
    }
    // Queued work (the copy above, earlier bindings) still names the old
    // texture until it is submitted: it goes back to the pool at the frame's end.
    if (old && RenderTexture::IsLentTemporary(old)) replacedDepthRts_.emplace_back(old);
  }
  curRtWidth_ = width;
  curRtHeight_ = height;
  // Records the texture's real depth, or 0 when there is none, so a later PushIntermediate that
  // asks for a non-zero depth sees a mismatch and tries again.
  curRTDepth_ = intermediateDepthRt_ ? intermediateDepthRt_->depth() : 0;
}

RenderTexture* RenderTarget::PingPong(PipelineContext& context, int width, int height, bool blitColor) {
  // Set only when the sizes differ, so a switch at equal size never copies, whatever blitColor
  // says. It has to be read before the index moves on to the other slot.
  RenderTexture* old = nullptr;
  if (RenderTexture* current = GetIntermediateColorRT();
      current && (current->width() != width || current->height() != height))
    old = current;
  // Alternates between the slots: 0 gives 1, and 1 gives (1 + 1) % 2 = 0. The texture left behind
  // stays in its slot, so it is still held as the source of the copy below.
  intermediateRTIndex_ = (intermediateRTIndex_ + 1) % 2;
  CreateColorRT(context, intermediateRTIndex_, width, height);
  RenderTexture* next = GetIntermediateColorRT();
  if (old && next && blitColor) {
    CommandBuffer* cmd = CommandBufferPool::Get("BlitInDiffIntermediateColorRT");
    cmd->Blit(TargetId::Texture(old), TargetId::Texture(next), BuiltinMaterial(context, &PipelineResources::BuiltinShaders::blit));
    Run(context, cmd);
  }
  return next;
}

}  // namespace Qel::Rendering::SRP
