// Sorting-order blocks per effect name: the first time a name is seen it
// takes the next offset of a running counter, and every renderer of an
// object of that name gets the offset added to its sorting order, so the
// instances of one effect draw together and apart from other effects.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/object_names.h"
#include "core/singleton.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"

namespace SrpEngine {

// The engine-layer name cache at 8192 slots.
class ObjectNameMgr : public ObjectNameSlots, public Vantor::Singleton<ObjectNameMgr> {
 public:
  static constexpr int MAX_SLOT_SIZE = 8192;

 private:
  friend class Vantor::Singleton<ObjectNameMgr>;
  ObjectNameMgr() : ObjectNameSlots(MAX_SLOT_SIZE) {}
};

// The counter wraps from 30000 and above to -30000.
inline int AdvanceOrder(int order, int step) {
  order += step;
  return order >= 30000 ? -30000 : order;
}

class EffectOrderGroup {
 public:
  static constexpr int kStep = 10;
  static void RefreshRenderOrder(Runtime::GameObject* effectObj);
  // Counter back to 0 and groups forgotten; names without renderers stay
  // ignored.
  static void OnGameStop();
  static int curOrder() { return curOrder_; }
  static void SetCurOrderForTest(int order) { curOrder_ = order; }
  static bool IsInvalid(const std::string& name) { return invalidDic_.contains(name); }

 private:
  static inline int curOrder_ = 0;
  static inline std::unordered_map<std::string, int> groupOrder_;
  static inline std::unordered_set<std::string> invalidDic_;
};

class GPUInstancingOrderGroup {
 public:
  static constexpr int kStep = 3;
  static void RefreshRenderOrder(Runtime::Object* object, std::span<Runtime::MeshRenderer* const> renderer);
  static void OnGameStop();
  static int curOrder() { return curOrder_; }

 private:
  static inline int curOrder_ = 0;
  static inline std::unordered_map<std::string, int> groupOrder_;
};

}  // namespace SrpEngine
