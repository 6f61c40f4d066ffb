/*
 * Stores animation curves by path and property name and applies them to transforms. Parse is the
 * single gate for names: SetCurve rejects what it cannot read, and SampleTransforms uses it again
 * to pick the vector and axis to write. Sampling groups the curves by path, so a target is looked
 * up once however many curves drive it.
 */
#include <algorithm>
#include <array>

#include "runtime/assets/animation_assets.h"
#include "runtime/scene/transform.h"

namespace Runtime {

namespace {

// The order matters: SampleTransforms uses these values as indices 0 to 2 into its arrays.
enum class Channel { Position, Euler, Scale };

struct Property {
  Channel channel;
  int axis;
};

// The transform property a name drives, if it is one.
bool Parse(std::string_view name, Property& out) {
  struct Name {
    std::string_view prefix;
    Channel channel;
  };
  static constexpr std::array<Name, 6> names = {{{"localPosition.", Channel::Position},
                                                 {"m_LocalPosition.", Channel::Position},
                                                 {"localEulerAngles.", Channel::Euler},
                                                 {"localEulerAnglesRaw.", Channel::Euler},
                                                 {"localScale.", Channel::Scale},
                                                 {"m_LocalScale.", Channel::Scale}}};
  for (const Name& n : names) {
    // Exactly one character must follow the prefix: "localPosition.x" has 14 + 1 characters, while
    // "localPosition.xy" matches nothing.
    if (name.size() != n.prefix.size() + 1 || name.substr(0, n.prefix.size()) != n.prefix) continue;
    const char axis = name.back();
    if (axis < 'x' || axis > 'z') return false;
    out = {n.channel, axis - 'x'};
    return true;
  }
  return false;
}

}  // namespace

// The curve passes through (time, value) pairs and is rebuilt from whatever the visitor leaves in
// them, so a visit sets all tangents to zero, even one that changes no key.
void AnimationClip::CurveBinding::VisitFields(FieldVisitor& v) {
  Visit(v, "path", relativePath);
  Visit(v, "property", propertyName);
  std::vector<Vector2> keys;
  for (const Keyframe& k : curve.keys()) keys.emplace_back(k.time, k.value);
  Visit(v, "keys", keys);
  std::vector<Keyframe> frames;
  for (const Vector2& k : keys) frames.push_back({k.x, k.y, 0, 0});
  curve.SetKeys(std::move(frames));
}

bool AnimationClip::IsTransformProperty(std::string_view propertyName) {
  Property p{};
  return Parse(propertyName, p);
}

// Names are compared as spelled, so "localPosition.x" and "m_LocalPosition.x" are two curves on
// one axis; in sampling, the later in the list wins. Removing a curve that is not there still
// returns true.
bool AnimationClip::SetCurve(std::string_view relativePath, std::string_view propertyName,
                             const AnimationCurve& curve) {
  if (!IsTransformProperty(propertyName)) return false;
  auto it = std::find_if(curves_.begin(), curves_.end(), [&](const CurveBinding& b) {
    return b.relativePath == relativePath && b.propertyName == propertyName;
  });
  if (curve.length() == 0) {
    if (it != curves_.end()) curves_.erase(it);
    return true;
  }
  if (it != curves_.end()) {
    it->curve = curve;
  } else {
    curves_.push_back({std::string(relativePath), std::string(propertyName), curve});
  }
  return true;
}

// The pointer leads into the curve list, so a later SetCurve may invalidate it.
const AnimationCurve* AnimationClip::FindCurve(std::string_view relativePath, std::string_view propertyName) const {
  for (const CurveBinding& b : curves_)
    if (b.relativePath == relativePath && b.propertyName == propertyName) return &b.curve;
  return nullptr;
}

void AnimationClip::SampleTransforms(Transform& root, float time) const {
  // Each transform is read once and written once, so that several Euler
  // curves on one transform do not see each other's round trip through
  // the quaternion.
  std::vector<bool> done(curves_.size(), false);
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    if (done[i]) continue;
    const std::string& path = curves_[i].relativePath;
    Transform* target = path.empty() ? &root : root.Find(path);
    Vector3 values[3] = {Vector3(0), Vector3(0), Vector3(0)};
    bool touched[3] = {false, false, false};
    // Starting from the current values keeps the axes that have no curve.
    if (target) {
      values[0] = target->localPosition();
      values[1] = target->localEulerAngles();
      values[2] = target->localScale();
    }
    for (std::size_t j = i; j < curves_.size(); ++j) {
      if (done[j] || curves_[j].relativePath != path) continue;
      // Marked even when the target is missing, so its path is not searched again. With paths
      // "arm", "", "arm", the first round takes curves 0 and 2, the second takes curve 1.
      done[j] = true;
      Property p{};
      if (!target || !Parse(curves_[j].propertyName, p)) continue;
      const int channel = static_cast<int>(p.channel);
      values[channel][p.axis] = curves_[j].curve.Evaluate(time);
      touched[channel] = true;
    }
    if (!target) continue;
    // Only channels with a curve are written; the others are left alone.
    if (touched[0]) target->SetLocalPosition(values[0]);
    if (touched[1]) target->SetLocalEulerAngles(values[1]);
    if (touched[2]) target->SetLocalScale(values[2]);
  }
}

}  // namespace Runtime
