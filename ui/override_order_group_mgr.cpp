/*
 * Numbers the UI items under each group canvas so that they draw in hierarchy order within that
 * canvas's band of sorting orders. Items join or leave a group through the manager, which marks
 * the group dirty. A frame listener then refreshes dirty groups: it flattens the group's items
 * into a depth-first list and hands out rising orders along it. The list comes either from a small
 * tree built from the items' ancestors or from a walk of the whole canvas hierarchy, as a switch
 * selects.
 */
#include "ui/override_order_group_mgr.h"

#include <algorithm>

#include "core/list_pool.h"
#include "core/object_names.h"
#include "core/vantor_scheduler.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_scaler.h"
#include "ui/ui_components.h"
#include "ui/ui_effect.h"

using Runtime::GameObject;
using Runtime::Transform;
using Runtime::UI::Canvas;
using Runtime::UI::CanvasScaler;

// Allocated once and never destroyed, so the reference stays valid even while other statics are
// torn down.
const String_Int_Comparer& String_Int_Comparer::Default() {
  static const String_Int_Comparer* const comparer = new String_Int_Comparer();
  return *comparer;
}

// --- the node tree ---

namespace {
// A hierarchy deeper than this is taken as broken.
constexpr int kMaxParentSteps = 500;
}  // namespace

void OverrideOrderNodeTree::Node::Clear() {
  transform = nullptr;
  overrideOrder = nullptr;
  childs.clear();
  childSet.Clear();
  sublingIndex = 0;
  isSorted = false;
}

SrpEngine::ObjectPool<OverrideOrderNodeTree::Node>& OverrideOrderNodeTree::nodePool() {
  static auto* const pool = new SrpEngine::ObjectPool<Node>([](Node& node) { node.Clear(); });
  return *pool;
}

// The dictionary holds raw pointers to nodes that inUse_ owns, so both are emptied together when
// the nodes go back to the pool.
void OverrideOrderNodeTree::Clear() {
  for (std::unique_ptr<Node>& node : inUse_) nodePool().Release(std::move(node));
  inUse_.clear();
  nodeDic_.Clear();
}

// Finds or creates the node of a transform. The sibling index is read only at creation, so a
// node's position is valid for one build; SortOrderSet clears the tree before each one.
OverrideOrderNodeTree::Node* OverrideOrderNodeTree::TryGetNode(Transform* t) {
  if (Node** found = nodeDic_.Find(t)) return *found;
  std::unique_ptr<Node> node = nodePool().Get();
  node->transform = t;
  node->sublingIndex = t->GetSiblingIndex();
  Node* raw = node.get();
  inUse_.push_back(std::move(node));
  nodeDic_.Set(t, raw);
  return raw;
}

// Links the item's node to its parent's, step by step, until it reaches the root. The target and
// its transform must not be null; SortOrderSet checks both.
void OverrideOrderNodeTree::BuildTreeNode(IOverrideOrder* item, Node* root) {
  GameObject* target = item->GetTarget();
  Node* node = TryGetNode(target->transform());
  node->overrideOrder = item;
  Transform* t = node->transform;
  for (int step = 0; step < kMaxParentSteps; ++step) {
    // The top of the hierarchy: this item is not below the group canvas.
    if (t == root->transform) return;
    Transform* parent = t->parent();
    // The walk ran out of parents without meeting the root, so the chain built so far stays
    // unattached and RecursionNode never reaches the item.
    if (!parent) return;
    Node* parentNode = TryGetNode(parent);
    // Items with a common ancestor climb through the same nodes. With two items under one panel,
    // the second climb finds the panel already in the root's set and doesn't list it twice.
    if (parentNode->childSet.TryAdd(node, true).second) parentNode->childs.push_back(node);
    if (parent == root->transform) return;
    node = parentNode;
    t = parent;
  }
}

// Appends parents before their children and siblings by index. The given node's own item is not
// added, so an item on the group canvas itself gets no place in the list.
void OverrideOrderNodeTree::RecursionNode(Node* node, std::vector<IOverrideOrder*>& list) {
  if (!node->isSorted) {
    std::sort(node->childs.begin(), node->childs.end(),
              [](const Node* a, const Node* b) { return a->sublingIndex < b->sublingIndex; });
    node->isSorted = true;
  }
  for (Node* child : node->childs) {
    if (child->overrideOrder) list.push_back(child->overrideOrder);
    if (!child->childs.empty()) RecursionNode(child, list);
  }
}

void OverrideOrderNodeTree::SortOrderSet(const OverrideOrderGroupItem& group, std::vector<IOverrideOrder*>& list) {
  if (group.orderSet.empty()) return;
  Clear();
  Canvas* canvas = group.groupCanvas();
  if (!canvas) return;
  Node* root = TryGetNode(canvas->transform());
  for (IOverrideOrder* item : group.orderSet) {
    GameObject* target = item->GetTarget();
    if (target && target->transform()) BuildTreeNode(item, root);
  }
  RecursionNode(root, list);
}

// --- the manager ---

void RejoinOrderGroup(IOverrideOrder* item, Runtime::Ref<Canvas>& group, Runtime::Ref<Transform>& root) {
  // The item must leave by its old canvas before AddToGroup finds the new one, since group is
  // overwritten with the result.
  OverrideOrderGroupMgr& mgr = OverrideOrderGroupMgr::Instance();
  mgr.RemoveFromGroup(group.Get(), item);
  group.Reset(mgr.AddToGroup(item));
  GameObject* target = item->GetTarget();
  auto* scaler = target ? target->GetComponentInParent<CanvasScaler>(true) : nullptr;
  root.Reset(scaler ? scaler->transform() : nullptr);
}

void OverrideOrderGroupMgr::OnGameStartup() {
  // The screens the scripts load name the UI's order components.
  RegisterUIOrderComponents();
  // A second start-up without a stop keeps the one listener.
  if (updateHandler_) return;
  updateHandler_ = Vantor::Scheduler::AddFrameListener([this] { Update(); });
}

void OverrideOrderGroupMgr::OnGameStop() {
  nodeTree_.Clear();
  overrideOrderDic_.clear();
  uiEffectDic_.Clear();
  // The listener captures this, so it has to be unregistered; resetting the handle also lets a
  // later start-up register again.
  if (updateHandler_) {
    Vantor::Scheduler::RemoveFrameListener(*updateHandler_);
    updateHandler_.reset();
  }
}

// Zero and negative intervals are ignored. No group is marked dirty here, so a new interval shows
// when a group is next refreshed.
void OverrideOrderGroupMgr::SetGroupCanvasOrderInterval(std::int32_t interval) {
  if (interval > 0) groupCanvasOrderInterval_ = interval;
}

OverrideOrderGroupItem* OverrideOrderGroupMgr::Find(const Canvas* canvas) {
  for (auto& group : overrideOrderDic_)
    if (group->key_ == canvas && !group->IsInvalid()) return group.get();
  return nullptr;
}

const OverrideOrderGroupItem* OverrideOrderGroupMgr::FindGroup(const Canvas* canvas) const {
  return const_cast<OverrideOrderGroupMgr*>(this)->Find(canvas);
}

// The group is the canvas on the object of the first scaler found among the target's parents.
// Returns null when there is no item, target, scaler or canvas. Adding an item twice keeps one
// entry but still marks the group dirty.
Canvas* OverrideOrderGroupMgr::AddToGroup(IOverrideOrder* item) {
  if (!item) return nullptr;
  GameObject* target = item->GetTarget();
  if (!target) return nullptr;
  auto scalers = SrpEngine::ListPool<CanvasScaler*>::Get();
  target->GetComponentsInParent(*scalers, true);
  Canvas* canvas = scalers->empty() ? nullptr : scalers->front()->gameObject()->GetComponent<Canvas>();
  SrpEngine::ListPool<CanvasScaler*>::Release(std::move(scalers));
  if (!canvas) return nullptr;
  OverrideOrderGroupItem* group = Find(canvas);
  if (!group) {
    auto created = std::make_unique<OverrideOrderGroupItem>();
    created->groupCanvas_.Reset(canvas);
    created->key_ = canvas;
    created->groupOverrideOrder = canvas->sortingOrder();
    group = created.get();
    overrideOrderDic_.push_back(std::move(created));
  }
  if (std::find(group->orderSet.begin(), group->orderSet.end(), item) == group->orderSet.end())
    group->orderSet.push_back(item);
  group->isDirtry = true;
  return canvas;
}

// The group is destroyed with its last item, so pointers to it must not be kept across this call.
void OverrideOrderGroupMgr::RemoveFromGroup(Canvas* groupCanvas, IOverrideOrder* item) {
  if (!item || !groupCanvas) return;
  OverrideOrderGroupItem* group = Find(groupCanvas);
  if (!group) return;
  std::erase(group->orderSet, item);
  group->isDirtry = true;
  if (group->orderSet.empty())
    std::erase_if(overrideOrderDic_, [group](const auto& g) { return g.get() == group; });
}

void OverrideOrderGroupMgr::SetGroupCanvasDirty(Canvas* groupCanvas) {
  if (!groupCanvas) return;
  if (OverrideOrderGroupItem* group = Find(groupCanvas)) group->isDirtry = true;
}

// Observing first lets a changed canvas order be applied in the same frame.
void OverrideOrderGroupMgr::Update() {
  ObserveGroupCanvasOrderChange();
  RefreshAllOrder();
}

void OverrideOrderGroupMgr::ObserveGroupCanvasOrderChange() {
  for (auto& group : overrideOrderDic_) {
    Canvas* canvas = group->groupCanvas();
    if (!canvas) continue;
    if (canvas->sortingOrder() != group->groupOverrideOrder) {
      group->groupOverrideOrder = canvas->sortingOrder();
      group->isDirtry = true;
    }
  }
}

void OverrideOrderGroupMgr::RefreshAllOrder() {
  for (std::size_t i = 0; i < overrideOrderDic_.size(); ++i) {
    OverrideOrderGroupItem& group = *overrideOrderDic_[i];
    if (group.IsInvalid()) {
      // The groups after it wait for the next frame.
      overrideOrderDic_.erase(overrideOrderDic_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
    if (!group.isDirtry) continue;
    // Cleared before the refresh, so a change flagged while items take their orders survives to
    // the next frame.
    group.isDirtry = false;
    auto list = SrpEngine::ListPool<IOverrideOrder*>::Get();
    if (!filterDic_) filterDic_ = std::make_unique<FilterDic>();
    RefreshOrder(group, *filterDic_, *list);
    SrpEngine::ListPool<IOverrideOrder*>::Release(std::move(list));
    // The filter is shared by all groups; entries left in it would carry over into the next
    // group's walk.
    filterDic_->Clear();
  }
}

void OverrideOrderGroupMgr::RefreshOrder(OverrideOrderGroupItem& group, FilterDic& filterDic,
                                         std::vector<IOverrideOrder*>& list) {
  ++refreshCount_;
  uiEffectDic_.Clear();
  Canvas* canvas = group.groupCanvas();
  canvas->SetOverrideSorting(true);
  const std::int32_t base = canvas->sortingOrder();
  const std::int32_t interval = groupCanvasOrderInterval_;
  // With base 100 and interval 50 the band ends at 149 and the first item gets 101.
  const std::int32_t maxOrder = base + interval - 1;
  if (isUseNodeTreeOptimize_)
    nodeTree_.SortOrderSet(group, list);
  else
    SortOrderSet(group, filterDic, list);
  if (list.empty()) return;
  std::int32_t next = base + 1;
  SrpEngine::ObjectNames& names = SrpEngine::ObjectNames::Instance();
  for (IOverrideOrder* item : list) {
    std::int32_t order = next;
    bool shared = false;
    bool keyed = false;
    String_Int_Key key;
    if (auto* effect = dynamic_cast<UIEffect*>(item)) {
      if (const Canvas* near = effect->gameObject()->GetComponentInParent<Canvas>(true)) {
        key = {names.GetObjectName(effect->gameObject()), near->GetInstanceID()};
        keyed = true;
        // Effects with the same name under the same nearest canvas share one order, and a repeat
        // doesn't advance the count. If the first gets 104 and takes no extra orders, next is 105;
        // the second also gets 104 and next stays 105.
        if (const std::int32_t* stored = uiEffectDic_.Find(key)) {
          order = *stored;
          shared = true;
        }
      }
    }
    std::int32_t incOrder = 0;
    item->SetOverrideOrder(order, interval, maxOrder, incOrder);
    if (!shared) {
      if (keyed) uiEffectDic_.Set(key, order);
      next = order + incOrder + 1;
    }
    // Once the band is used up, the remaining items all get maxOrder instead of running past it.
    next = std::min(next, maxOrder);
  }
}

void OverrideOrderGroupMgr::SortOrderSet(const OverrideOrderGroupItem& group, FilterDic& filterDic,
                                         std::vector<IOverrideOrder*>& list) {
  for (IOverrideOrder* item : group.orderSet) {
    GameObject* target = item->GetTarget();
    if (target && target->transform()) filterDic.TryAdd(target->transform(), item);
  }
  if (Canvas* canvas = group.groupCanvas()) RecursionTransform(canvas->transform(), filterDic, list);
}

// Visits every descendant, in the same parent-first, sibling order as the node tree, which holds
// only the items and their ancestors.
void OverrideOrderGroupMgr::RecursionTransform(const Transform* t, FilterDic& filterDic,
                                               std::vector<IOverrideOrder*>& list) {
  const int count = t->childCount();
  for (int i = 0; i < count; ++i) {
    const Transform* child = t->GetChild(i);
    if (IOverrideOrder** item = filterDic.Find(child)) list.push_back(*item);
    if (child->childCount() > 0) RecursionTransform(child, filterDic, list);
  }
}
