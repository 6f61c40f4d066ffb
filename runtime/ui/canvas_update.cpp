/*
 * Keeps process-wide lists of clip masks and of graphics awaiting a rebuild, and works through
 * them in PerformUpdate. A graphic is dropped from its list once handled, while a clip mask stays
 * listed until it is unregistered.
 */
#include "runtime/ui/canvas_update.h"

#include <vector>

#include "runtime/ui/clipping.h"
#include "runtime/ui/graphic.h"

namespace Runtime::UI {

namespace {
struct Queues {
  std::vector<Ref<Graphic>> graphics;
  std::vector<Ref<Graphic>> running;  // swapped with `graphics` each update
  std::vector<Ref<RectMask2D>> clippers;
};
Queues& State() {
  static Queues q;
  return q;
}
}  // namespace

void CanvasUpdateRegistry::RegisterGraphicForRebuild(Graphic* graphic) {
  // The flag marks a graphic already in the list, which saves a search; PerformUpdate clears it.
  if (!graphic || graphic->queued_) return;
  graphic->queued_ = true;
  State().graphics.emplace_back(graphic);
}

void CanvasUpdateRegistry::RegisterClipper(RectMask2D* clipper) {
  auto& list = State().clippers;
  for (const Ref<RectMask2D>& c : list)
    if (c.Get() == clipper) return;
  list.emplace_back(clipper);
}

void CanvasUpdateRegistry::UnregisterClipper(RectMask2D* clipper) {
  auto& list = State().clippers;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Get() == clipper || !list[i].Get()) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      // Steps back to check the element that moved into this slot; at 0 the unsigned index wraps
      // and ++i brings it back to 0.
      --i;
    }
}

int CanvasUpdateRegistry::pendingCount() { return static_cast<int>(State().graphics.size()); }

void CanvasUpdateRegistry::PerformUpdate() {
  Queues& q = State();
  for (std::size_t i = 0; i < q.clippers.size(); ++i) {
    RectMask2D* clipper = q.clippers[i].Get();
    if (clipper && clipper->isActiveAndEnabled()) clipper->PerformClipping();
  }
  if (q.graphics.empty()) return;
  q.running.swap(q.graphics);
  for (const Ref<Graphic>& ref : q.running) {
    Graphic* g = ref.Get();
    if (!g) continue;
    // Cleared before Rebuild so that a graphic marked dirty during its own rebuild can queue
    // again; it then lands in `graphics`, not in the list being iterated, and waits for the next
    // update.
    g->queued_ = false;
    // An inactive graphic keeps its flags; enabling it queues it again.
    if (g->isActiveAndEnabled()) g->Rebuild();
  }
  q.running.clear();
}

}  // namespace Runtime::UI
