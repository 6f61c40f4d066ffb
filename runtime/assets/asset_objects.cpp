// Members of the small asset types.
#include <algorithm>
#include <limits>
#include <unordered_map>

#include "runtime/assets/animation_assets.h"
#include "runtime/assets/media_assets.h"
#include "runtime/assets/scene_asset.h"
#include "runtime/assets/sprite.h"
#include "runtime/assets/text_asset.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/transform.h"

namespace Runtime {

// Gives the small asset types their behaviour beyond plain storage: text views, sprite lookup,
// clip gathering and overriding, audio sizing, and the copying of stored scenes. Sprite and clip
// lists hold Ref handles that are tested as they are walked, so dead entries drop out of the
// results. The override controller keeps no clip list of its own; it asks its controller's
// animationClips() each time and lays its slots over the answer. Building a scene takes several
// steps: copy each root, pair originals with copies, then redirect references between roots once
// every copy exists.
TextAsset::TextAsset(std::string name, std::vector<std::uint8_t> bytes)
    : Object(std::move(name)), bytes_(std::move(bytes)) {}

std::string_view TextAsset::text() const {
  std::string_view all(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  // Drops the three-byte UTF-8 byte order mark from the view only; bytes_ still holds it. The view
  // points into bytes_, so it must not outlive the asset.
  if (all.starts_with("\xEF\xBB\xBF")) all.remove_prefix(3);
  return all;
}

Sprite* Sprite::Create(Texture2D* texture, const Rect& rect, Vector2 pivot, float pixelsPerUnit,
                       Vector4 border) {
  Sprite* sprite = New<Sprite>();
  sprite->texture_ = texture;
  sprite->rect_ = {rect.x, rect.y, rect.width, rect.height};
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  sprite->border_ = border;
  return sprite;
}

void Sprite::FillDefaultRect() {
  // z and w hold the width and height. One positive size is enough to count as a given rect; a
  // rect of all zeros on a 128 x 64 texture becomes (0, 0, 128, 64).
  if (rect_.z > 0 || rect_.w > 0 || !texture_) return;
  rect_ = {0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
}

Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
  for (const auto& sprite : sprites_)
    if (sprite && sprite->name() == name) return sprite.Get();
  return nullptr;
}

std::vector<Sprite*> SpriteAtlas::GetSprites() const {
  std::vector<Sprite*> out;
  for (const auto& sprite : sprites_)
    if (sprite) out.push_back(sprite.Get());
  return out;
}

std::vector<AnimationClip*> AnimatorController::animationClips() const {
  std::vector<AnimationClip*> out;
  auto add = [&out](const Ref<AnimationClip>& clip) {
    // Compares by pointer, so a clip shared by several states appears once, at its first place,
    // while two clips with equal names both stay.
    if (clip && std::find(out.begin(), out.end(), clip.Get()) == out.end()) out.push_back(clip.Get());
  };
  for (const auto& clip : clips_) add(clip);
  for (const auto& layer : layers_)
    for (const auto& state : layer.states)
      for (const auto& clip : state.clips) add(clip);
  return out;
}

void AnimatorController::SetClips(std::vector<AnimationClip*> clips) {
  clips_.assign(clips.begin(), clips.end());
}

bool AnimatorOverrideController::IsPlaceholder(const AnimationClip* clip) const {
  if (!clip || !controller_) return false;
  for (AnimationClip* c : controller_->animationClips())
    if (c == clip) return true;
  return false;
}

// Counts the clips that can be overridden, not the overrides set: 5 distinct clips with 1 override
// still give 5.
int AnimatorOverrideController::overridesCount() const {
  return controller_ ? static_cast<int>(controller_->animationClips().size()) : 0;
}

AnimationClip* AnimatorOverrideController::GetOverride(const AnimationClip* placeholder) const {
  if (!placeholder) return nullptr;
  for (const Slot& slot : overrides_)
    if (slot.original.Get() == placeholder) return slot.clip.Get();
  return nullptr;
}

// Clips that are not the controller's are ignored. Passing a null clip clears an existing slot but
// keeps it for reuse; with no slot yet, nothing is added.
void AnimatorOverrideController::SetOverride(const AnimationClip* placeholder, AnimationClip* clip) {
  if (!IsPlaceholder(placeholder)) return;
  for (Slot& slot : overrides_) {
    if (slot.original.Get() == placeholder) {
      slot.clip = clip;
      return;
    }
  }
  if (clip)
    overrides_.push_back(
        {Ref<AnimationClip>(const_cast<AnimationClip*>(placeholder)), Ref<AnimationClip>(clip)});
}

// The second of a pair is null where no override is set; animationClips() relies on that to fall
// back to the original.
std::vector<std::pair<AnimationClip*, AnimationClip*>> AnimatorOverrideController::GetOverrides() const {
  std::vector<std::pair<AnimationClip*, AnimationClip*>> out;
  if (!controller_) return out;
  for (AnimationClip* c : controller_->animationClips()) out.emplace_back(c, GetOverride(c));
  return out;
}

std::vector<AnimationClip*> AnimatorOverrideController::animationClips() const {
  std::vector<AnimationClip*> out;
  for (auto [original, clip] : GetOverrides()) out.push_back(clip ? clip : original);
  return out;
}

int AudioClip::samples() const {
  double s = static_cast<double>(length_) * frequency_;
  // The negated test also catches NaN. The upper clamp matters because converting an out-of-range
  // double to int is undefined.
  if (!(s > 0)) return 0;
  if (s >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(s);
}

void AudioClip::SetData(std::vector<float> interleaved, int channels, int frequency) {
  channels_ = channels > 0 ? channels : 1;
  frequency_ = frequency > 0 ? frequency : 1;
  data_ = std::move(interleaved);
  // Integer division counts whole frames: 88200 floats in 2 channels make 44100 frames, which at
  // 44100 Hz is 1 second. The raised minimum of 1 keeps both divisors above zero.
  length_ = static_cast<float>(static_cast<double>(data_.size() / static_cast<std::size_t>(channels_)) / frequency_);
  loadState_ = AudioDataLoadState::Loaded;
}

bool AudioClip::UnloadAudioData() {
  // Swapping with an empty vector gives the memory back, which clear() need not do. length_ and
  // frequency_ stay, so samples() answers as before.
  std::vector<float>().swap(data_);
  loadState_ = AudioDataLoadState::Unloaded;
  return true;
}

namespace {

// Pairs each object and component of a stored hierarchy with its copy.
void MapCopies(GameObject* original, GameObject* copy, std::unordered_map<const Object*, Object*>& map) {
  map[original] = copy;
  const auto& from = original->components();
  const auto& to = copy->components();
  // Components that could not be copied are missing from the copy.
  std::size_t j = 0;
  for (Component* c : from) {
    // j advances only on a type match: with [Transform, A, B] copied as [Transform, B], A stays
    // unmapped and B pairs with the copy's second component.
    if (j < to.size() && &to[j]->GetType() == &c->GetType()) map[c] = to[j++];
  }
  Transform* a = original->transform();
  Transform* b = copy->transform();
  for (int i = 0; i < a->childCount() && i < b->childCount(); ++i)
    MapCopies(a->GetChild(i)->gameObject(), b->GetChild(i)->gameObject(), map);
}

void CollectComponents(GameObject* go, std::vector<Component*>& out) {
  for (Component* c : go->components()) out.push_back(c);
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) CollectComponents(t->GetChild(i)->gameObject(), out);
}

class CrossRootRemap final : public FieldVisitor {
 public:
  explicit CrossRootRemap(const std::unordered_map<const Object*, Object*>& map) : map_(map) {}
  void Field(const char*, RefBase& ref, const Type& type) override {
    auto it = map_.find(ref.GetObject());
    // References to anything outside the map, such as shared assets, stay as they are.
    if (it != map_.end() && it->second->GetType().IsA(type)) ref.Reset(it->second);
  }

 private:
  const std::unordered_map<const Object*, Object*>& map_;
};

}  // namespace

std::vector<GameObject*> SceneAsset::Build() const {
  std::vector<GameObject*> out;
  std::unordered_map<const Object*, Object*> map;
  for (const auto& root : roots_) {
    if (!root) continue;
    // The copy comes up under the root's own name: its creation callbacks
    // run only once it is named (the detached source never comes up).
    GameObject* source = root.Get();
    const bool active = source->activeSelf();
    source->SetActive(false);
    GameObject* copy = Instantiate(source);
    source->SetActive(active);
    if (!copy) continue;
    copy->SetName(root->name());
    copy->SetActive(active);
    MapCopies(root.Get(), copy, map);
    out.push_back(copy);
  }
  // Instantiate remaps references inside each root; these go between roots.
  std::vector<Component*> components;
  for (GameObject* copy : out) CollectComponents(copy, components);
  CrossRootRemap remap(map);
  for (Component* c : components) c->VisitFields(remap);
  return out;
}

// The stored roots belong to this asset and go with it; copies made by Build() are separate
// objects and stay.
void SceneAsset::OnObjectDestroy() {
  for (auto& root : roots_)
    if (root) DestroyImmediate(root.Get());
  roots_.clear();
}

}  // namespace Runtime
