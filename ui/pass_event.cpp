/*
 * Casts the pointer position again through the current event system and hands the notification to
 * hits other than the object that received it. The three passes share the cast and a flag guard
 * against re-entry, but differ in where the hits are kept and in when they stop.
 */
#include "ui/pass_event.h"

namespace Vantor {
namespace {

using Runtime::UI::EventSystem;
using Runtime::UI::ExecuteEvents;

// Clearing comes first, so without a current event system the caller gets an empty list instead of
// old hits.
void Cast(const PointerEventData& data, std::vector<RaycastResult>& out) {
  out.clear();
  if (EventSystem* system = EventSystem::current()) system->RaycastAll(data, out, false);
}

// Clears the flag however the delivery ends; the failure goes on to the caller.
struct FlagGuard {
  bool& flag;
  explicit FlagGuard(bool& f) : flag(f) { flag = true; }
  ~FlagGuard() { flag = false; }
};

}  // namespace

std::vector<RaycastResult>& PassEvent::results() {
  static std::vector<RaycastResult> shared;
  return shared;
}

void PassEvent::PassEventDown(PointerEventData& data, EventKind kind) {
  if (passing_) return;
  std::vector<RaycastResult>& hits = results();
  Cast(data, hits);
  FlagGuard guard(passing_);
  Runtime::GameObject* receiver = data.pointerCurrentRaycast.gameObject.Get();
  for (const RaycastResult& hit : hits) {
    Runtime::GameObject* target = hit.gameObject.Get();
    if (target == receiver) continue;
    // Taken out of the shared list first: a pass nested in the delivery refills it.
    Runtime::Ref<Runtime::GameObject> keep(target);
    // The result is ignored: with hits receiver, A, B only A is tried, even if it handles nothing.
    ExecuteEvents::Execute(keep.Get(), data, kind);
    return;
  }
}

void PenetratEvent::Pass(PointerEventData& data, EventKind kind) {
  if (passing_) return;
  // A local list, so a pass nested in the delivery cannot change it.
  std::vector<RaycastResult> hits;
  Cast(data, hits);
  if (hits.empty()) return;
  FlagGuard guard(passing_);
  Runtime::GameObject* receiver = data.pointerCurrentRaycast.gameObject.Get();
  for (const RaycastResult& hit : hits) {
    if (hit.gameObject.Get() == receiver) continue;
    ExecuteEvents::Execute(hit.gameObject.Get(), data, kind);
    return;
  }
}

void UIRaycastPass::Pass(PointerEventData& data, EventKind kind) {
  if (hasPassedEvent) return;
  // Set before the cast here, so the flag covers the raycast too.
  FlagGuard guard(hasPassedEvent);
  std::vector<RaycastResult> hits;
  Cast(data, hits);
  Runtime::GameObject* receiver = data.pointerCurrentRaycast.gameObject.Get();
  for (const RaycastResult& hit : hits) {
    if (hit.gameObject.Get() == receiver) continue;
    // With hits receiver, A, B, a refusal by A moves on to B.
    if (ExecuteEvents::Execute(hit.gameObject.Get(), data, kind)) return;
  }
}

}  // namespace Vantor
