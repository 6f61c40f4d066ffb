/*
 * Stores a gradient's colour and alpha keys and blends them on request. SetKeys passes both lists
 * through Take, which leaves them clamped and sorted; Evaluate relies on that order when Around
 * searches them. The two kinds are looked up separately, so their counts and times need not match.
 */
#include "runtime/gradient.h"

#include <algorithm>

#include "runtime/log.h"

namespace Runtime {

namespace {

template <class Key, std::size_t N>
std::size_t Take(std::span<const Key> keys, std::array<Key, N>& out, const char* kind) {
  if (keys.size() > N) Debug::LogError(Format("[Gradient] more than eight {0} keys: the first eight are kept", kind));
  const std::size_t count = std::min(keys.size(), N);
  // The cut comes before the sort, so the keys dropped are the last ones passed in, not the latest
  // in time.
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = keys[i];
    out[i].time = std::clamp(out[i].time, 0.0f, 1.0f);
  }
  std::stable_sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
  return count;
}

// The blend position of t between the keys around it: index of the key
// at or before t and the weight of the next one.
template <class Key>
void Around(const Key* keys, std::size_t count, float t, std::size_t& index, float& weight) {
  // Needs at least one key, hence the count checks in Evaluate.
  index = 0;
  weight = 0.0f;
  if (t <= keys[0].time) return;
  if (t >= keys[count - 1].time) {
    index = count - 1;
    return;
  }
  while (index + 1 < count && keys[index + 1].time <= t) ++index;
  // The early returns leave t before the last key, so index + 1 is in range. Keys at 0.2 and 0.6
  // with t = 0.3 give index 0, weight 0.25.
  const float span = keys[index + 1].time - keys[index].time;
  weight = span > 0.0f ? (t - keys[index].time) / span : 0.0f;
}

}  // namespace

Gradient::Gradient() {
  const GradientColorKey colors[] = {{{1, 1, 1, 1}, 0.0f}, {{1, 1, 1, 1}, 1.0f}};
  const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
  SetKeys(colors, alphas);
}

void Gradient::SetKeys(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys) {
  colorCount_ = Take(colorKeys, colors_, "colour");
  alphaCount_ = Take(alphaKeys, alphas_, "alpha");
}

Color Gradient::Evaluate(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  Color out{1.0f, 1.0f, 1.0f, 1.0f};
  std::size_t i = 0;
  float w = 0.0f;
  if (colorCount_ > 0) {
    Around(colors_.data(), colorCount_, t, i, w);
    const Color& a = colors_[i].color;
    // At the last key there is no next one; it then blends with itself.
    const Color& b = colors_[std::min(i + 1, colorCount_ - 1)].color;
    out.r = a.r + (b.r - a.r) * w;
    out.g = a.g + (b.g - a.g) * w;
    out.b = a.b + (b.b - a.b) * w;
  }
  if (alphaCount_ > 0) {
    Around(alphas_.data(), alphaCount_, t, i, w);
    const float a = alphas_[i].alpha;
    const float b = alphas_[std::min(i + 1, alphaCount_ - 1)].alpha;
    out.a = a + (b - a) * w;
  }
  return out;
}

bool Gradient::operator==(const Gradient& other) const {
  // Compares only the counted keys, since slots past the count may hold leftovers from an earlier,
  // longer list.
  return std::equal(colorKeys().begin(), colorKeys().end(), other.colorKeys().begin(), other.colorKeys().end()) &&
         std::equal(alphaKeys().begin(), alphaKeys().end(), other.alphaKeys().begin(), other.alphaKeys().end());
}

}  // namespace Runtime
