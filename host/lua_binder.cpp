/*
 * Walks one static tree of slots in several ways: CollectSlots flattens it into the list of paths
 * that Provide checks against, BindModule runs the registrars of ordinary slots inside nested open
 * modules, and AddLazyTypes hands over the lazy ones afterwards. Each walk rebuilds the dotted
 * path with Join, and that path is the key that ties the tree to a LuaBindingTable. The tree, the
 * slot list and the default table are function-local statics built on first use; filling a table
 * needs the list, and the list needs the tree.
 */
#include "host/lua_binder.h"

#include <stdexcept>

#include "host/bindings/bindings.h"
#include "runtime/clock.h"
#include "runtime/lua/logger.h"

using Runtime::Lua::LuaState;

namespace {

// Module is the only kind that has children; the others are leaves, each one a slot that a
// registrar can fill.
enum class NodeKind { Module, Own, Engine, OwnFactory, EngineFactory, Lazy };

// One entry of the tree. The name is a bare pointer that is not copied, so it must outlive the
// static tree; string literals do.
struct Node {
  const char* name;
  NodeKind kind;
  std::vector<Node> children;
};

// The one-letter helpers keep the tree literal readable. This one makes a module, and the four
// below make leaves of the kind each names.
Node M(const char* name, std::vector<Node> children) {
  return {name, NodeKind::Module, std::move(children)};
}
Node O(const char* name) {
  return {name, NodeKind::Own, {}};
}
Node E(const char* name) {
  return {name, NodeKind::Engine, {}};
}
Node F(const char* name) {
  return {name, NodeKind::OwnFactory, {}};
}
Node L(const char* name) {
  return {name, NodeKind::Lazy, {}};
}

// The registry in bind order. Slots without a registrar are skipped; a later
// subsystem fills its slots here in their place (or adds the engine and
// package slots it models).
const Node& Tree() {
  // Built once and never changed, so references into it stay valid. The root's own name is not
  // read: the walks start at its children with an empty path. A module may share its name with a
  // leaf, as UIJoystick does, because only leaves become slots: "UIJoystick" and
  // "UIJoystick.JoystickMode" are separate paths.
  static const Node root =
      M("", {
                // Step 2: the root, 125 registrations. Four are package or engine types;
                // the places of the three nobody models yet are marked.
                O("LuaConsole"),
                O("Projectile"),
                O("DropdownEx"),
                O("GameUtil"),
                O("MoveableObject"),
                O("LockRotation"),
                O("CameraFollow"),
                O("CameraShake"),
                O("ClickManager"),
                O("ClickableObject"),
                O("ActorAttachment"),
                O("AttachObject"),
                O("CGController"),
                O("Fazhen"),
                O("MipmapControl"),
                O("UIJoystick"),
                O("FPSSampler"),
                O("Scheduler"),
                O("UINameTable"),
                O("SignalHandle"),
                O("AccordionElement"),
                O("EventTriggerListener"),
                O("UIGrayscale"),
                O("MinimapCamera"),
                O("NodePrefabList"),
                O("NodePrefabElement"),
                O("SceneOptimizeMgr"),
                O("OverrideOrderGroupMgr"),
                O("LuaUInt64"),
                O("EffectControl"),
                O("DeviceTool"),
                O("NetWorkState"),
                O("WebView"),
                O("QualityConfig"),
                O("QualityControlActive"),
                O("ChannelAgent"),
                O("ChannelUserInfo"),
                O("UIGradient"),
                O("AudioItem"),
                O("AudioSourcePool"),
                O("AudioDummyController"),
                O("AudioSingleController"),
                O("AudioSequenceController"),
                O("ClipboardTool"),
                O("MD5"),
                O("MD52"),
                O("StringUtil"),
                O("ListViewDelegate"),
                O("ListViewCell"),
                O("ListViewPageScroll"),
                O("ListViewSimpleDelegate"),
                O("ListenTrigger"),
                O("GameRoot"),
                O("GridFindWay"),
                // (the touch-gesture library's main component and its gesture record)
                O("ShrinkButton"),
                O("EditorResourceMgr"),
                O("CharacterGhost"),
                O("UIEffect"),
                O("CircleLayoutGroup"),
                O("ActorRender"),
                O("UIOverrideOrder"),
                O("UI3DModel"),
                O("MeshSprite"),
                O("BackgroundDome"),
                O("EmojiText"),
                O("UIGrey"),
                O("EncryptMgr"),
                O("RuntimeGUIMgr"),
                O("ShadowProjector"),
                O("CameraSnapshot"),
                E("AnimatorCullingMode"),
                O("SafeAreaAdpater"),
                O("MaterialMgr"),
                O("UIAttachName"),
                O("UIFollowTarget"),
                O("DecalTexture"),
                O("ShowFPS"),
                O("CameraExtensions"),
                O("StreamingAssets"),
                O("WebGLChannelAgent"),
                O("WebGLRes"),
                O("WebGLLoadUtility"),
                O("LoadPriority"),
                O("LoadResult"),
                O("WebGLPlatSetting"),
                O("WebGLDevice"),
                O("WebGLAnalyzeAdapter"),
                O("WebGLBundleCache"),
                O("AudioToLua"),
                O("WXKeyboardInput"),
                O("EmbedWebView"),
                O("RawImageAttach"),
                O("ImageAttach"),
                O("WebGLSocketNetClient"),
                O("BaseNetClient"),
                O("ActorAnimController"),
                O("WebGLTouch"),
                O("AssetLoadPools"),
                O("GameObjects"),
                O("SceneLoads"),
                O("ShaderWarmup"),
                O("TextWarmup"),
                O("ActorObjectPool"),
                O("WebGLPlayerPrefs"),
                O("WebGLJSUtility"),
                O("StringPool"),
                O("LuaBindingCall"),
                O("WebGLGameEngineEvent"),
                O("SpriteAttach"),
                O("DepthMapHelper"),
                O("LuaMemProflier"),
                O("LuaBindingProfile"),
                O("FeiShengActor"),
                O("ItemCellUniqueID"),
                O("UIFollowDistance"),
                O("PostEffectHelper"),
                O("ExpressionChange"),
                O("LoopScene"),
                O("ShaderProperty"),
                O("WaterWaveCom"),
                O("ReflectionCom"),
                O("TxtCountDown"),
                // (the mini-game SDK's device-information record)

                // Step 3: the engine's module. Of its 60 types (and its UI, events,
                // event-system, scene-management, playables and audio modules) the
                // ones the runtime models so far.
                M(kEngineLuaModule, {E("Component"), E("Behaviour"), E("MonoBehaviour"), E("Transform"),
                                     E("GameObject"), E("Camera"), E("Renderer"), E("Material"), E("Texture"),
                                     E("Texture2D"), E("Sprite"), E("SpriteAtlas"), E("Mesh"), E("AnimationClip"), E("Animator"), E("Canvas"), E("CanvasGroup"), E("AudioSource"),
                                     E("AudioClip"), M("UI", {E("Text")}), M("Audio", {E("AudioMixer")})}),
                // Step 4.
                M("Vantor", {O("CircleImage"), O("LookTarget"), O("Singleton_OverrideOrderGroupMgr"),
                             O("Singleton_RuntimeGUIMgr"),
                             M("EventTriggerListener",
                               {F("PointerEventDelegate"), F("BaseEventDelegate"), F("AxisEventDelegate")})}),
                // Step 5.
                M("UIJoystick", {O("JoystickMode")}),
                // Steps 6 and 7 (the class library's module and the packages) hold
                // only engine and package types; none is modelled yet.
                // Step 8.
                M("Game", {O("GameObjectAttach")}),
                // Step 9.
                M("SrpEngine", {M("Modules", {O("SRPEffect")}),
                                M("WebGL", {O("ActorAnimControllerSetting"), F("LoadAssetCallback"),
                                            F("LoadGameObjectCallback"), F("LoadActorObjectCallback"),
                                            M("BaseNetClient", {F("ReceiveDelegate"), F("DisconnectDelegate"),
                                                                F("ConnectDelegate")})})}),
                // Step 10.
                M("ViRAZ", {O("ViRAZManagerHandler")}),
                M("Qel", {M("Rendering", {M("SRP", {O("SRPManager")})})}),
                // Step 11: per-class modules of own classes with callback types.
                M("ClickManager", {F("ClickGroundDelegate")}),
                M("ListViewDelegate",
                  {F("NumberOfCellsDelegate"), F("CellViewSizeDelegate"), F("CellViewDelegate")}),
                M("ListViewCell", {F("RefreshCell")}),
                M("ListViewSimpleDelegate",
                  {F("NumberOfCellsDelegate"), F("CellSizeDelegate"), F("CellRefreshDelegate")}),
                M("ListenTrigger", {F("TriggerEnterDelegate")}),
                M("WebGLSocketNetClient", {F("ReceiveMessageDelegate")}),
                M("WebGLTouch", {F("TouchStartHandler"), F("TouchDownHandler"), F("TouchUpHandler"),
                                 F("TouchCancelHandler")}),
                // Step 13: engine types opened on first use.
                M(kEngineLuaModule,
                  {L("MeshRenderer"), L("BoxCollider"), L("SphereCollider"), L("CapsuleCollider"),
                   L("MeshCollider"), L("CharacterController"), L("Animation"), L("AnimationState"),
                   L("AnimationBlendMode"), L("SkinWeights"), L("RenderTexture")}),
            });
  return root;
}

// The empty path of the root adds no dot: "" and "Scheduler" give "Scheduler", while "Vantor" and
// "LookTarget" give "Vantor.LookTarget". These strings must match the paths given to Provide
// exactly.
std::string Join(const std::string& path, const char* name) {
  return path.empty() ? std::string(name) : path + "." + name;
}

// The default branch stands for Lazy. A Module must not be passed, as it would come out as Lazy
// too; CollectSlots recurses into modules before it gets here.
LuaBinder::SlotKind KindOf(NodeKind kind) {
  switch (kind) {
    case NodeKind::Own: return LuaBinder::SlotKind::Own;
    case NodeKind::Engine: return LuaBinder::SlotKind::Engine;
    case NodeKind::OwnFactory: return LuaBinder::SlotKind::OwnFactory;
    case NodeKind::EngineFactory: return LuaBinder::SlotKind::EngineFactory;
    default: return LuaBinder::SlotKind::Lazy;
  }
}

// Depth first and in the order of the children, so the list has the order of the tree. Modules
// contribute only their name in the path of the slots below them.
void CollectSlots(const Node& module, const std::string& path, std::vector<LuaBinder::Slot>& out) {
  for (const Node& n : module.children) {
    std::string p = Join(path, n.name);
    if (n.kind == NodeKind::Module) {
      CollectSlots(n, p, out);
    } else {
      out.push_back({std::move(p), KindOf(n.kind)});
    }
  }
}

// True when a slot below `module` (lazy ones aside) has a registrar.
bool AnyBound(const Node& module, const std::string& path, const LuaBindingTable& table) {
  for (const Node& n : module.children) {
    std::string p = Join(path, n.name);
    // The conditional splits first: a module asks its own children, and a leaf counts only if it
    // is not lazy and has a registrar. Lazy leaves are left out because BindModule makes nothing
    // for them, so a module holding only lazy types is not opened for their sake.
    if (n.kind == NodeKind::Module ? AnyBound(n, p, table) : n.kind != NodeKind::Lazy && table.Has(p))
      return true;
  }
  return false;
}

// Counts leaves only. Modules are counted where they are opened and lazy types where they are
// added, so both fall through to the default.
void Count(NodeKind kind, LuaBinder::Counts& counts) {
  switch (kind) {
    case NodeKind::Own: ++counts.ownRegistrations; break;
    case NodeKind::Engine: ++counts.engineRegistrations; break;
    case NodeKind::OwnFactory: ++counts.ownFactories; break;
    case NodeKind::EngineFactory: ++counts.engineFactories; break;
    default: break;
  }
}

// Expects the module at `path` to be open in the state already, since registrars register into the
// module that is currently open. Each nested module is opened, filled by recursion and closed
// before the next sibling, so BeginModule and EndModule must stay paired around the recursive
// call.
void BindModule(LuaState& L, const Node& module, const std::string& path, const LuaBindingTable& table,
                LuaBinder::Counts& counts) {
  for (const Node& n : module.children) {
    std::string p = Join(path, n.name);
    // Left for AddLazyTypes, which runs once all modules are closed.
    if (n.kind == NodeKind::Lazy) continue;
    if (n.kind == NodeKind::Module) {
      // Tested before BeginModule, so that a module without any registrar leaves no empty table in
      // the state and is not counted. The second Engine module of the tree holds only lazy types
      // and is passed over here.
      if (!AnyBound(n, p, table)) continue;
      L.BeginModule(n.name);
      ++counts.modules;
      BindModule(L, n, p, table, counts);
      L.EndModule();
      continue;
    }
    const LuaBindingTable::Registrar* registrar = table.Find(p);
    // A slot nobody filled is normal and is skipped without a message; the slots after it keep
    // their order.
    if (!registrar) continue;
    (*registrar)(L);
    Count(n.kind, counts);
    // The path is moved away, so this has to stay the last use of `p`.
    counts.bound.push_back(std::move(p));
  }
}

// Opens no modules: the path of the enclosing module goes to the state as a string. For
// "Engine.MeshRenderer" that is "Engine" together with the type name "MeshRenderer".
void AddLazyTypes(LuaState& L, const Node& module, const std::string& path, const LuaBindingTable& table,
                  LuaBinder::Counts& counts) {
  for (const Node& n : module.children) {
    std::string p = Join(path, n.name);
    if (n.kind == NodeKind::Module) {
      AddLazyTypes(L, n, p, table, counts);
    } else if (n.kind == NodeKind::Lazy) {
      if (const LuaBindingTable::Registrar* registrar = table.Find(p)) {
        // The registrar is handed over, not run here, which is why lazy types get a counter of
        // their own. The path is still listed in `bound`, after those of all the ordinary slots.
        L.AddLazyType(path, n.name, *registrar);
        ++counts.lazyTypes;
        counts.bound.push_back(std::move(p));
      }
    }
  }
}

}  // namespace

void LuaBindingTable::Provide(std::string_view slot, Registrar registrar) {
  // Checked first, so a misspelt path is reported here when the table is filled; otherwise no walk
  // would look it up and the class would just be absent from Lua.
  if (!LuaBinder::HasSlot(slot)) throw std::logic_error("no such binding slot: " + std::string(slot));
  if (!registrar) throw std::logic_error("empty registrar for " + std::string(slot));
  // emplace leaves an existing entry alone and reports false, so the first registrar stays in
  // place when a second one for the slot is turned down.
  if (!registrars_.emplace(std::string(slot), std::move(registrar)).second)
    throw std::logic_error("binding slot filled twice: " + std::string(slot));
}

// The pointer belongs to the table and stays valid as further slots are added, because an
// unordered_map does not move its elements when it rehashes. Null means the slot is not filled.
const LuaBindingTable::Registrar* LuaBindingTable::Find(std::string_view slot) const {
  auto it = registrars_.find(std::string(slot));
  return it == registrars_.end() ? nullptr : &it->second;
}

const std::vector<LuaBinder::Slot>& LuaBinder::AllSlots() {
  // Flattened once; Provide comes here through HasSlot for every slot it fills, so later calls
  // reuse the list.
  static const std::vector<Slot> slots = [] {
    std::vector<Slot> out;
    CollectSlots(Tree(), "", out);
    return out;
  }();
  return slots;
}

// Matches whole slot paths only. "Vantor.LookTarget" is found, but "Vantor" is not, because it is
// just a module.
bool LuaBinder::HasSlot(std::string_view path) {
  for (const Slot& slot : AllSlots()) {
    if (slot.path == path) return true;
  }
  return false;
}

const LuaBindingTable& LuaBinder::DefaultTable() {
  // Filling the table calls Provide, which reaches AllSlots and Tree. Neither of them may use
  // DefaultTable, or this static's initialisation would re-enter itself. If filling throws, the
  // static stays uninitialised and the next call tries again.
  static const LuaBindingTable table = [] {
    LuaBindingTable t;
    HostBindings::ProvideAll(t);
    return t;
  }();
  return table;
}

LuaBinder::Counts LuaBinder::Bind(LuaState& L) {
  return Bind(L, DefaultTable());
}

// With a table that holds only "Vantor.LookTarget", the result is modules 2 (the root and Vantor),
// ownRegistrations 1, and that single path in `bound`.
LuaBinder::Counts LuaBinder::Bind(LuaState& L, const LuaBindingTable& table) {
  double started = Runtime::Time::realtimeSinceStartupAsDouble();
  Counts counts;
  // A null name opens the root, in which the top-level slots register. It is opened and counted
  // even when the table is empty.
  L.BeginModule(nullptr);
  ++counts.modules;
  BindModule(L, Tree(), "", table, counts);
  L.EndModule();
  // Comes after the root is closed, since lazy types are placed by path and not by the open
  // module.
  AddLazyTypes(L, Tree(), "", table, counts);
  // Subtracted as doubles and only then narrowed to float for the log, so a long uptime does not
  // swallow a short duration.
  double elapsed = Runtime::Time::realtimeSinceStartupAsDouble() - started;
  Runtime::Lua::Logger::LogFormat(Runtime::LogType::Log, "Register lua type cost time: {0}",
                                  static_cast<float>(elapsed));
  return counts;
}
