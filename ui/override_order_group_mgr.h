// The render-order groups of the UI. Every item (IOverrideOrder) joins the
// group of the canvas carrying the nearest canvas scaler at or above it; a
// group owns a band of consecutive sorting orders from its canvas's own
// order up. Once per frame (a Vantor::Scheduler frame listener) every group
// that changed hands its items, in hierarchy order, the next free orders of
// its band. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/frame_scheduler.h"
#include "core/object_pool.h"
#include "core/singleton.h"
#include "runtime/scene/object.h"
#include "runtime/ui/canvas.h"
#include "ui/flat_key_map.h"
#include "ui/override_order.h"

namespace Runtime {
class Transform;
}

// An item's move to the group of the nearest canvas scaler at or above its
// target (inactive included): leaves `group`, joins the new one (null when
// there is none) and points `root` at that scaler's transform.
void RejoinOrderGroup(IOverrideOrder* item, Runtime::Ref<Runtime::UI::Canvas>& group,
                      Runtime::Ref<Runtime::Transform>& root);

// One group: its canvas, the canvas's order as last seen, and its members.
class OverrideOrderGroupItem {
 public:
  Runtime::UI::Canvas* groupCanvas() const { return groupCanvas_.Get(); }
  bool IsInvalid() const { return !groupCanvas_.Get(); }

  Runtime::Ref<Runtime::UI::Canvas> groupCanvas_;
  Runtime::UI::Canvas* key_ = nullptr;  // the canvas it was made for, kept after it dies
  std::int32_t groupOverrideOrder = 0;
  // Insertion order; members are few and leave rarely.
  std::vector<IOverrideOrder*> orderSet;
  bool isDirtry = false;
};

// A sparse copy of the hierarchy between a group canvas and its items.
class OverrideOrderNodeTree {
 public:
  struct Node {
    Runtime::Transform* transform = nullptr;
    IOverrideOrder* overrideOrder = nullptr;
    std::vector<Node*> childs;
    Vantor::UIOrder::FlatKeyMap<const Node*, bool, Vantor::UIOrder::PointerHash> childSet;
    std::int32_t sublingIndex = 0;
    bool isSorted = false;
    void Clear();
  };

  // The group's items in hierarchy order into `list`.
  void SortOrderSet(const OverrideOrderGroupItem& group, std::vector<IOverrideOrder*>& list);
  // Every node back to the pool.
  void Clear();
  // Nodes taken by the last sort (for tests).
  int nodeCount() const { return static_cast<int>(inUse_.size()); }

 private:
  Node* TryGetNode(Runtime::Transform* t);
  void BuildTreeNode(IOverrideOrder* item, Node* root);
  static void RecursionNode(Node* node, std::vector<IOverrideOrder*>& list);

  static SrpEngine::ObjectPool<Node>& nodePool();
  Vantor::UIOrder::FlatKeyMap<const Runtime::Transform*, Node*, Vantor::UIOrder::PointerHash> nodeDic_;
  std::vector<std::unique_ptr<Node>> inUse_;
};

class OverrideOrderGroupMgr : public Vantor::Singleton<OverrideOrderGroupMgr> {
 public:
  using FilterDic = Vantor::UIOrder::FlatKeyMap<const Runtime::Transform*, IOverrideOrder*,
                                                Vantor::UIOrder::PointerHash>;

  void OnGameStartup();
  void OnGameStop();
  std::int32_t GroupCanvasOrderInterval() const { return groupCanvasOrderInterval_; }
  // 0 and less are ignored.
  void SetGroupCanvasOrderInterval(std::int32_t interval);
  void SetIsUseNodeTreeOptimize(bool flag) { isUseNodeTreeOptimize_ = flag; }
  bool isUseNodeTreeOptimize() const { return isUseNodeTreeOptimize_; }

  Runtime::UI::Canvas* AddToGroup(IOverrideOrder* item);
  void RemoveFromGroup(Runtime::UI::Canvas* groupCanvas, IOverrideOrder* item);
  void SetGroupCanvasDirty(Runtime::UI::Canvas* groupCanvas);
  // The frame step.
  void Update();

  // Inspection, for tests and the client's summary.
  bool isStarted() const { return updateHandler_.has_value(); }
  int groupCount() const { return static_cast<int>(overrideOrderDic_.size()); }
  const OverrideOrderGroupItem* FindGroup(const Runtime::UI::Canvas* canvas) const;
  // Groups refreshed since start-up.
  std::uint64_t refreshCount() const { return refreshCount_; }

 private:
  friend class Vantor::Singleton<OverrideOrderGroupMgr>;
  OverrideOrderGroupMgr() = default;

  OverrideOrderGroupItem* Find(const Runtime::UI::Canvas* canvas);
  void ObserveGroupCanvasOrderChange();
  void RefreshAllOrder();
  void RefreshOrder(OverrideOrderGroupItem& group, FilterDic& filterDic, std::vector<IOverrideOrder*>& list);
  void SortOrderSet(const OverrideOrderGroupItem& group, FilterDic& filterDic, std::vector<IOverrideOrder*>& list);
  void RecursionTransform(const Runtime::Transform* t, FilterDic& filterDic, std::vector<IOverrideOrder*>& list);

  // Map order is insertion order.
  std::vector<std::unique_ptr<OverrideOrderGroupItem>> overrideOrderDic_;
  std::int32_t groupCanvasOrderInterval_ = 60;
  Vantor::UIOrder::FlatKeyMap<String_Int_Key, std::int32_t, String_Int_Comparer, String_Int_Comparer> uiEffectDic_;
  std::optional<Core::FrameScheduler::ListenerHandle> updateHandler_;
  OverrideOrderNodeTree nodeTree_;
  bool isUseNodeTreeOptimize_ = true;
  std::unique_ptr<FilterDic> filterDic_;
  std::uint64_t refreshCount_ = 0;
};
