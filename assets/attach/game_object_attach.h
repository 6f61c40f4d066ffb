// Keeps one object template instantiated under a child of an object while
// the component is enabled and nothing forbids it. Changes only queue the
// attach for the manager's next step, which starts at most two loads at a
// time, highest priority first: actor templates through the actor pool,
// others through GameObjects. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_set>

#include "assets/asset_id.h"
#include "assets/pools/game_objects.h"
#include "assets/load_types.h"
#include "core/object_pools.h"
#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"

namespace Game {

class GameObjectAttach;

}  // namespace Game

namespace WebGL {

// What an attachment needs of an arrived actor's hub: it shows the actor's
// parts on arrival and restores the hub when it lets the actor go.
class IActorHub {
 public:
  virtual ~IActorHub() = default;
  virtual void SetDrawPartVisible(bool visible) = 0;
  virtual void ResetAll() = 0;
};

// What the attachment queue needs of the actor factory.
class IActorObjectPool {
 public:
  using LoadActorObjectCallback =
      std::function<void(std::uint64_t serialId, bool success, Runtime::GameObject* go, const std::any& userData)>;
  virtual ~IActorObjectPool() = default;
  virtual void LoadCommonActorObject(std::uint64_t serialId, const std::string& bundleName,
                                     const std::string& assetName, bool usePool, bool isMainRole, bool isUI,
                                     Runtime::Transform* parent, SrpEngine::WebGL::LoadPriority priority,
                                     LoadActorObjectCallback callback, std::any userData) = 0;
  virtual void ReleaseActorObject(std::uint64_t serialId) = 0;
  virtual void CancelActorObject(std::uint64_t serialId) = 0;
  // The hub of an actor instance the factory made, or null.
  virtual IActorHub* FindActorHub(Runtime::GameObject* go) {
    (void)go;
    return nullptr;
  }
};

struct LoadGameObjectAttachItem final : SrpEngine::IPoolItem {
  Runtime::Ref<Game::GameObjectAttach> attach;
  std::list<LoadGameObjectAttachItem*>* list = nullptr;
  std::list<LoadGameObjectAttachItem*>::iterator node;
  void Clear() override {
    attach = nullptr;
    list = nullptr;
    node = {};
  }
};

class GameObjectAttachManager {
 public:
  static GameObjectAttachManager& Instance();

  void Initialize();
  void Update();
  void OnGameStop();
  void AddGameObjectAttach(Game::GameObjectAttach* attach);
  void RemoveGameObjectAttach(Game::GameObjectAttach* attach);
  void AddDelayUpdateAttach(Game::GameObjectAttach* attach);
  void RemoveDelayUpdateAttach(Game::GameObjectAttach* attach);

  int WaitingCount() const;
  int LoadingCount() const { return static_cast<int>(loadingItems.size()); }
  // Instances delivered to their attaches since the process started (the client's summary).
  long long loadedCount() const { return loadedCount_; }

  int maxLoadingCount = 2;
  // The actor factory, when there is one; actor templates are refused without it.
  IActorObjectPool* actorPool = nullptr;
  // Whether the host object exists; loads start only while it does.
  std::function<bool()> hostExists = [] { return true; };
  // The WeChat mini-game platform, where attaches with hideInWx never load.
  std::function<bool()> isWeixin = [] { return false; };

 private:
  GameObjectAttachManager() = default;
  long long loadedCount_ = 0;
  void Drop(Game::GameObjectAttach* attach, bool hostAlive);
  void OnComplete(std::uint64_t serialId, Runtime::GameObject* go, const std::any& userData, bool actor);

  std::map<SrpEngine::WebGL::LoadPriority, std::list<LoadGameObjectAttachItem*>,
           SrpEngine::WebGL::ResourcePriorityComparer>
      waitingLoadItems;
  std::list<LoadGameObjectAttachItem*> loadingItems;
  std::unordered_set<Game::GameObjectAttach*> delayUpdateAttachs1, delayUpdateAttachs2;
  bool shutdown = false;
};

}  // namespace WebGL

namespace Game {

class IUI3DModelHost;

class GameObjectAttach final : public Runtime::Behaviour {
  RUNTIME_OBJECT(GameObjectAttach, Runtime::Behaviour)
 public:
  GameObjectAttach() = default;
  GameObjectAttach(const GameObjectAttach& other)
      : Runtime::Behaviour(other), asset(other.asset), resPriority(other.resPriority), hideInWx(other.hideInWx),
        isAutoEnable(other.isAutoEnable), isActorRenderPrefab(other.isActorRenderPrefab) {}

  // Script-visible.
  void ChangeAttachAsset(const std::string& bundleName, const std::string& assetName);
  void SetEffectOverrideQualityLevel(int level);
  void SetEffectOverrideCalcRenderingFlag(int flag);
  const Vantor::AssetID& Asset() const { return asset; }
  void SetAsset(const Vantor::AssetID& id);
  std::string_view BundleName() const { return asset.BundleName(); }
  void SetBundleName(const std::string& name);
  std::string_view AssetName() const { return asset.AssetName(); }
  void SetAssetName(const std::string& name);

  // For the actor hub and the UI 3D model.
  void StartLoad();
  void SetIsDisableEffect(bool value);
  void SetIsForceRenderingOff(bool value);
  // The UI 3D model showing this attach, or null; it raises the priority.
  void SetUI3dModel(Runtime::Object* model);
  // The model as the attach calls it, or null.
  IUI3DModelHost* ui3DModel() const;

  SrpEngine::WebGL::LoadPriority GetPriority() const;
  Runtime::Transform* AttachParent();
  Runtime::GameObject* loadedGameObject() const { return loadedGameObject_.Get(); }
  WebGL::LoadGameObjectAttachItem* LoadItem() const { return loadItem_; }
  // Hands the effect overrides to the loaded object's effect component; the
  // render layer installs it (the component lives there).
  using EffectOverrideSink = void (*)(Runtime::GameObject* loaded, int qualityLevel, int calcRenderingFlag);
  static inline EffectOverrideSink effectOverrideSink = nullptr;
  int effectOverrideQualityLevel() const { return effectOverrideQualityLevel_; }
  int effectOverrideCalcRenderingFlag() const { return effectOverrideCalcRenderingFlag_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "asset", asset);
    Runtime::Visit(v, "resPriority", resPriority);
    Runtime::Visit(v, "attachParent", attachParent_);
    Runtime::Visit(v, "hideInWx", hideInWx);
    Runtime::Visit(v, "isAutoEnable", isAutoEnable);
    Runtime::Visit(v, "isActorRenderPrefab", isActorRenderPrefab);
  }

  Vantor::AssetID asset;
  SrpEngine::WebGL::LoadPriority resPriority = SrpEngine::WebGL::LoadPriority::Low;
  bool hideInWx = false;
  bool isAutoEnable = true;
  bool isActorRenderPrefab = false;

 private:
  void PassEffectOverrides();
  friend class WebGL::GameObjectAttachManager;
  void UpdateAttachObj();
  void DelayUpdateAttachObj();
  void DropInstance();
  void OnLoadComplete(Runtime::GameObject* go);

  bool assetDirty_ = false;
  Runtime::Ref<Runtime::Transform> attachParent_;
  std::uint64_t serialId_ = 0;
  bool loaded_ = false;
  Runtime::Ref<Runtime::GameObject> loadedGameObject_;
  // The arrived actor's hub (it lives on loadedGameObject_'s root).
  WebGL::IActorHub* actorHub_ = nullptr;
  WebGL::LoadGameObjectAttachItem* loadItem_ = nullptr;
  bool isDisableEffect_ = false;
  Runtime::Ref<Runtime::Object> ui3DModel_;
  int effectOverrideQualityLevel_ = -1;
  int effectOverrideCalcRenderingFlag_ = -1;
  bool isForceRendereringOff_ = false;
  bool m_disable_ = true;
};

}  // namespace Game
