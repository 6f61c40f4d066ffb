/*
 * Takes an attach from a queued change to a loaded instance and back. Enabling or disabling an
 * attach puts it in a delay set; the manager's Update settles that set first, then moves records
 * from the per-priority waiting lists to loadingItems and asks a pool for each object. OnComplete
 * matches an answer to its attach by record and serial, and Drop undoes whatever stage the attach
 * has reached. After OnGameStop nothing loads until Initialize has run again.
 */
#include "assets/attach/game_object_attach.h"
#include "assets/attach/ui3d_model_host.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "assets/pools/pool_records.h"
#include "runtime/assets/asset_types.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace WebGL {

using Game::GameObjectAttach;
using SrpEngine::WebGL::LoadPriority;

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

// Allocated once and never deleted, so attaches destroyed during static destruction at exit can
// still reach it.
GameObjectAttachManager& GameObjectAttachManager::Instance() {
  static GameObjectAttachManager* const instance = new GameObjectAttachManager();
  return *instance;
}

void GameObjectAttachManager::Initialize() {
  SrpEngine::ObjectPools::SetMaxPoolItemCount<LoadGameObjectAttachItem>(128);
  shutdown = false;
}

int GameObjectAttachManager::WaitingCount() const {
  int count = 0;
  for (const auto& [p, list] : waitingLoadItems) count += static_cast<int>(list.size());
  return count;
}

void GameObjectAttachManager::AddGameObjectAttach(GameObjectAttach* attach) {
  // An attach that already has an object or a record is ignored, so repeated updates never queue
  // it twice. An empty bundle or asset name means there is nothing to load.
  if (shutdown || !attach || attach->loadedGameObject_ || attach->loadItem_ || attach->BundleName().empty() ||
      attach->AssetName().empty())
    return;
  // The record keeps a pointer to this list, which std::map leaves in place when other priorities
  // are added. A later priority change does not move the record.
  auto& list = waitingLoadItems[attach->GetPriority()];
  auto* record = SrpEngine::WebGL::TakeRecord<LoadGameObjectAttachItem>();
  record->attach = attach;
  record->list = &list;
  record->node = list.insert(list.end(), record);
  attach->loadItem_ = record;
}

void GameObjectAttachManager::Drop(GameObjectAttach* attach, bool hostAlive) {
  const std::uint64_t serial = attach->serialId_;
  // loaded_ remembers the arrival even if the object reference has since become null, so the
  // serial is released below and not cancelled.
  const bool arrived = attach->loaded_ || attach->loadedGameObject_;
  // The hub goes back to its defaults before the actor is released.
  if (WebGL::IActorHub* hub = std::exchange(attach->actorHub_, nullptr); hub && attach->loadedGameObject_)
    hub->ResetAll();
  // The instance goes back to its pool without this attach's overrides, and
  // out of the UI 3D model showing it.
  if (Runtime::GameObject* loaded = attach->loadedGameObject_.Get()) {
    if (GameObjectAttach::effectOverrideSink) GameObjectAttach::effectOverrideSink(loaded, -1, -1);
    if (Game::IUI3DModelHost* model = attach->ui3DModel()) model->OnRemoveGameObject(loaded);
  }
  attach->loadedGameObject_ = nullptr;
  // Zero means no request: a second Drop skips the pools, and an answer still carrying the old
  // serial no longer matches this attach.
  attach->serialId_ = 0;
  attach->loaded_ = false;
  if (LoadGameObjectAttachItem* record = attach->loadItem_) {
    attach->loadItem_ = nullptr;
    // The record knows which list holds it, so one erase serves both waiting and running loads.
    record->list->erase(record->node);
    SrpEngine::WebGL::GiveRecord(record);
  }
  if (serial == 0 || !hostAlive) return;
  if (attach->isActorRenderPrefab) {
    if (!actorPool) return;
    if (arrived) actorPool->ReleaseActorObject(serial);
    else actorPool->CancelActorObject(serial);
  } else {
    if (arrived) SrpEngine::WebGL::GameObjects::Release(serial, false);
    else SrpEngine::WebGL::GameObjects::CancelCreateGo(serial);
  }
}

void GameObjectAttachManager::RemoveGameObjectAttach(GameObjectAttach* attach) {
  if (!attach || shutdown) return;
  Drop(attach, hostExists());
}

void GameObjectAttachManager::AddDelayUpdateAttach(GameObjectAttach* attach) { delayUpdateAttachs1.insert(attach); }
void GameObjectAttachManager::RemoveDelayUpdateAttach(GameObjectAttach* attach) { delayUpdateAttachs1.erase(attach); }

void GameObjectAttachManager::Update() {
  // Changes made while the swapped-out set is being walked land in the other set and wait for the
  // next step, so the loop never inserts into the set it iterates. Settling changes before loads
  // start also withdraws an attach disabled since the last step.
  std::swap(delayUpdateAttachs1, delayUpdateAttachs2);
  for (GameObjectAttach* attach : delayUpdateAttachs2) attach->DelayUpdateAttachObj();
  delayUpdateAttachs2.clear();
  if (shutdown || !hostExists()) return;
  for (auto& [priority, list] : waitingLoadItems) {
    // With the default limit of 2, one load running and three waiting, one more starts here and
    // two stay queued.
    while (!list.empty() && static_cast<int>(loadingItems.size()) < maxLoadingCount) {
      LoadGameObjectAttachItem* record = list.front();
      list.pop_front();
      GameObjectAttach* attach = record->attach.Get();
      if (!attach) {
        SrpEngine::WebGL::GiveRecord(record);
        continue;
      }
      // The record moves to loadingItems and the serial is stored before a pool is asked, because
      // OnComplete checks both and can run at once, as it does below without an actor pool.
      record->list = &loadingItems;
      record->node = loadingItems.insert(loadingItems.end(), record);
      // Read again, so a UI 3D model set while the attach waited still raises the priority of the
      // request.
      const LoadPriority p = attach->GetPriority();
      const std::uint64_t serial = SrpEngine::WebGL::WebGLRes::ApplyForSerialId();
      attach->serialId_ = serial;
      // Bundle names keep their case: the manifest is looked up exactly.
      const std::string bundle(attach->BundleName());
      const std::string asset = Lower(attach->AssetName());
      Runtime::Transform* parent = attach->AttachParent();
      if (attach->isActorRenderPrefab) {
        if (!actorPool) {  // no actor factory: the load fails at once
          OnComplete(serial, nullptr, record, true);
          continue;
        }
        actorPool->LoadCommonActorObject(
            serial, bundle, asset, true, false, false, parent, p,
            [this](std::uint64_t s, bool, Runtime::GameObject* go, const std::any& userData) {
              OnComplete(s, go, userData, true);
            },
            record);
      } else {
        SrpEngine::WebGL::GameObjects::Create(
            serial, bundle, asset, true, parent, p,
            [this](std::uint64_t s, Runtime::GameObject* go, const std::any& userData) {
              OnComplete(s, go, userData, false);
            },
            record);
      }
    }
    if (static_cast<int>(loadingItems.size()) >= maxLoadingCount) break;
  }
}

void GameObjectAttachManager::OnComplete(std::uint64_t serial, Runtime::GameObject* go, const std::any& userData,
                                         bool actor) {
  auto* const* carried = std::any_cast<LoadGameObjectAttachItem*>(&userData);
  LoadGameObjectAttachItem* record = carried ? *carried : nullptr;
  // The record is trusted only while it is in one of our lists.
  const bool known = record && std::find(loadingItems.begin(), loadingItems.end(), record) != loadingItems.end();
  GameObjectAttach* attach = known ? record->attach.Get() : nullptr;
  // An answer is accepted only if the attach still exists, still expects this serial and has a
  // parent to hang the object under. A null object also takes this path: the record goes, and a
  // later queued update can try again.
  if (!shutdown && attach && attach->serialId_ == serial && attach->AttachParent()) {
    loadingItems.erase(record->node);
    SrpEngine::WebGL::GiveRecord(record);
    attach->loadItem_ = nullptr;
    if (go) {
      ++loadedCount_;
      attach->OnLoadComplete(go);
      if (actor && actorPool) {
        if (IActorHub* hub = actorPool->FindActorHub(go)) {
          attach->actorHub_ = hub;
          hub->SetDrawPartVisible(true);
        }
      }
    }
    return;
  }
  if (go) {
    if (actor) {
      if (actorPool) actorPool->ReleaseActorObject(serial);
    } else {
      SrpEngine::WebGL::GameObjects::Release(serial, false);
    }
  }
  if (known) {
    if (GameObjectAttach* owner = record->attach.Get(); owner && owner->loadItem_ == record) owner->loadItem_ = nullptr;
    loadingItems.erase(record->node);
    SrpEngine::WebGL::GiveRecord(record);
  }
}

void GameObjectAttachManager::OnGameStop() {
  // Set first, so that nothing set off by the drops can queue a new load.
  shutdown = true;
  auto dropAll = [&](std::list<LoadGameObjectAttachItem*>& list) {
    while (!list.empty()) {
      LoadGameObjectAttachItem* record = list.front();
      if (GameObjectAttach* attach = record->attach.Get()) {
        Drop(attach, hostExists());
        // Drop unlinks the record through the attach's loadItem_. If the attach does not point to
        // it, it is still at the front and is removed here, so the loop ends.
        if (!list.empty() && list.front() == record) {
          list.pop_front();
          SrpEngine::WebGL::GiveRecord(record);
        }
      } else {
        list.pop_front();
        SrpEngine::WebGL::GiveRecord(record);
      }
    }
  };
  for (auto& [p, list] : waitingLoadItems) dropAll(list);
  dropAll(loadingItems);
  waitingLoadItems.clear();
  for (auto* set : {&delayUpdateAttachs1, &delayUpdateAttachs2}) {
    for (GameObjectAttach* attach : *set) attach->DelayUpdateAttachObj();
    set->clear();
  }
}

}  // namespace WebGL

namespace Game {

using SrpEngine::WebGL::LoadPriority;
using WebGL::GameObjectAttachManager;

void GameObjectAttach::UpdateAttachObj() { GameObjectAttachManager::Instance().AddDelayUpdateAttach(this); }

void GameObjectAttach::OnEnable() {
  // Without isAutoEnable, m_disable_ stays true and nothing loads until StartLoad.
  if (!isAutoEnable) return;
  UpdateAttachObj();
  m_disable_ = false;
}

void GameObjectAttach::OnDisable() {
  UpdateAttachObj();
  m_disable_ = true;
}

void GameObjectAttach::OnDestroy() {
  GameObjectAttachManager::Instance().RemoveDelayUpdateAttach(this);
  GameObjectAttachManager::Instance().RemoveGameObjectAttach(this);
}

// Turns isAutoEnable on for good; if the object is inactive now, the load waits for the next
// OnEnable. Does nothing once loading has been allowed.
void GameObjectAttach::StartLoad() {
  if (!m_disable_) return;
  isAutoEnable = true;
  if (isActiveAndEnabled()) {
    UpdateAttachObj();
    m_disable_ = false;
  }
}

// Only marks the asset as changed. DelayUpdateAttachObj drops the old instance and queues the new
// one, once something else has queued this attach for an update.
void GameObjectAttach::SetAsset(const Vantor::AssetID& id) {
  if (id == asset) return;
  asset = id;
  assetDirty_ = true;
}
void GameObjectAttach::SetBundleName(const std::string& name) {
  if (name == asset.BundleName()) return;
  asset.SetBundleName(name);
  assetDirty_ = true;
}
void GameObjectAttach::SetAssetName(const std::string& name) {
  if (name == asset.AssetName()) return;
  asset.SetAssetName(name);
  assetDirty_ = true;
}

void GameObjectAttach::ChangeAttachAsset(const std::string& bundleName, const std::string& assetName) {
  if (bundleName == asset.BundleName() && assetName == asset.AssetName()) return;
  asset.SetBundleName(bundleName);
  asset.SetAssetName(assetName);
  DropInstance();
  UpdateAttachObj();
}

void GameObjectAttach::DropInstance() {
  GameObjectAttachManager::Instance().RemoveGameObjectAttach(this);
}

void GameObjectAttach::DelayUpdateAttachObj() {
  // The old instance or record has to go first, since AddGameObjectAttach ignores an attach that
  // still has one.
  if (assetDirty_) {
    assetDirty_ = false;
    DropInstance();
  }
  const bool hidden = hideInWx && GameObjectAttachManager::Instance().isWeixin();
  if (!isActiveAndEnabled() || m_disable_ || isDisableEffect_ || !isAutoEnable || hidden || isForceRendereringOff_)
    DropInstance();
  else
    GameObjectAttachManager::Instance().AddGameObjectAttach(this);
}

void GameObjectAttach::OnLoadComplete(Runtime::GameObject* go) {
  loadedGameObject_ = go;
  if (go) loaded_ = true;
  PassEffectOverrides();
  if (IUI3DModelHost* model = ui3DModel(); model && go) model->OnAddGameobject(go);
}

IUI3DModelHost* GameObjectAttach::ui3DModel() const { return dynamic_cast<IUI3DModelHost*>(ui3DModel_.Get()); }

void GameObjectAttach::PassEffectOverrides() {
  Runtime::GameObject* loaded = loadedGameObject_.Get();
  // Inside a UI 3D model the effect draws at its plain quality.
  if (!loaded || !effectOverrideSink) return;
  if (ui3DModel())
    effectOverrideSink(loaded, 0, 0);
  else
    effectOverrideSink(loaded, effectOverrideQualityLevel_, effectOverrideCalcRenderingFlag_);
}

void GameObjectAttach::SetIsDisableEffect(bool value) {
  if (value == isDisableEffect_) return;
  isDisableEffect_ = value;
  UpdateAttachObj();
}

void GameObjectAttach::SetIsForceRenderingOff(bool value) {
  if (value == isForceRendereringOff_) return;
  isForceRendereringOff_ = value;
  UpdateAttachObj();
}

void GameObjectAttach::SetEffectOverrideQualityLevel(int level) {
  if (level == effectOverrideQualityLevel_) return;
  effectOverrideQualityLevel_ = level;
  PassEffectOverrides();
}
void GameObjectAttach::SetEffectOverrideCalcRenderingFlag(int flag) {
  if (flag == effectOverrideCalcRenderingFlag_) return;
  effectOverrideCalcRenderingFlag_ = flag;
  PassEffectOverrides();
}

void GameObjectAttach::SetUI3dModel(Runtime::Object* model) {
  if (model == ui3DModel_.Get()) return;
  Runtime::GameObject* loaded = loadedGameObject_.Get();
  // The old model is told before ui3DModel_ changes, because ui3DModel() reads that field.
  if (IUI3DModelHost* old = ui3DModel(); old && loaded) old->OnRemoveGameObject(loaded);
  ui3DModel_ = model;
  // Back to the attach's own overrides, or 0 and 0 inside the new model.
  PassEffectOverrides();
  if (IUI3DModelHost* next = ui3DModel(); next && loaded) next->OnAddGameobject(loaded);
}

// Inside a UI 3D model SceneActorHigh is the floor: a numerically lower resPriority is raised to
// it, a higher one is kept.
LoadPriority GameObjectAttach::GetPriority() const {
  if (ui3DModel_ && static_cast<int>(resPriority) < static_cast<int>(LoadPriority::SceneActorHigh))
    return LoadPriority::SceneActorHigh;
  return resPriority;
}

Runtime::Transform* GameObjectAttach::AttachParent() {
  // Once found, the parent is kept even while disabled; a disabled attach without one gets null,
  // and OnComplete then refuses the object.
  if (!attachParent_ && !m_disable_ && gameObject()) {
    Runtime::Transform* own = gameObject()->transform();
    // The copy constructor leaves attachParent_ out, so a copy finds its own child by name here or
    // makes one.
    Runtime::Transform* found = own->Find("AttachParent");
    if (!found) {
      Runtime::GameObject* child = Runtime::GameObject::Create("AttachParent");
      child->transform()->SetParent(own, false);
      child->transform()->SetLocalPosition({0, 0, 0});
      child->transform()->SetLocalRotation(Runtime::Quaternion(1, 0, 0, 0));
      child->transform()->SetLocalScale({1, 1, 1});
      found = child->transform();
    }
    attachParent_ = found;
  }
  return attachParent_.Get();
}

}  // namespace Game
