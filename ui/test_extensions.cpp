/*
 * Builds a tween over a shared float, which the tween writes and the update callback reads.
 */
#include "ui/test_extensions.h"

#include <memory>

using Runtime::Tweening::Tweens;

Runtime::Tweening::TweenerHandle TestExtensions::DoFloatNumberTo(Runtime::UI::Text*, float from, float to,
                                                                float duration, std::function<void()> complete,
                                                                std::function<void(float)> update) {
  // On the heap because the callbacks outlive this call; their copies of the pointer keep the
  // value alive.
  auto current = std::make_shared<float>(from);
  Runtime::Tweening::TweenerHandle tween =
      Tweens::To([current] { return *current; }, [current](float v) { *current = v; }, to, duration);
  if (!tween) return nullptr;
  tween->OnUpdate([current, update = std::move(update)] {
    // An empty `update` is skipped, as is an empty `complete` below.
    if (update) update(*current);
  });
  tween->OnComplete([complete = std::move(complete)] {
    if (complete) complete();
  });
  return tween;
}
