// The ghost trail: while a trail is shown, a frozen copy of the character's
// skinned mesh is left at its place every interval of real time and fades
// out. Ghost objects stay per trail type, inactive between trails, and the
// next trail of that type moves them instead of making new ones. Main
// thread only.
#pragma once

#include <map>
#include <vector>

#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"
#include "runtime/scene/transform.h"

class CharacterGhost final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CharacterGhost, Runtime::MonoBehaviour)
 public:
  struct GhostInfo {
    GhostInfo(Runtime::GameObject* go, Runtime::Material* material, float showTime)
        : GameObject(go), Material(material), ShowTime(showTime) {}
    Runtime::Ref<Runtime::GameObject> GameObject;
    Runtime::Ref<Runtime::Material> Material;  // the ghost's own copy of the template
    float ShowTime = 0.0f;                    // real time it was last placed
    Runtime::Ref<Runtime::Mesh> mesh;         // the baked pose, freed even if the object went first
  };

  CharacterGhost() = default;
  // A copy takes the settings; ghosts and trails stay with the original.
  CharacterGhost(const CharacterGhost& other);

  // The object's trail component, added when it has none; null for no object.
  static CharacterGhost* Bind(Runtime::GameObject* go);

  Runtime::Material* material() const { return material_.Get(); }
  // Only ghosts made afterwards copy the new material.
  void SetMaterial(Runtime::Material* material);
  Runtime::Transform* root() const { return root_.Get(); }
  void SetRoot(Runtime::Transform* root) { root_ = root; }
  float speedFactor() const { return speedFactor_; }
  void SetSpeedFactor(float factor) { speedFactor_ = factor; }
  int maxGhostTypeNum() const { return maxGhostTypeNum_; }
  void SetMaxGhostTypeNum(int num) { maxGhostTypeNum_ = num; }
  Runtime::SkinnedMeshRenderer* skinnedMeshRenderer() const { return skinnedMeshRenderer_.Get(); }
  // Copies this renderer from now on; every ghost made so far is destroyed
  // with its mesh and material copy, and a trail being shown ends.
  void SetSkinnedMeshRenderer(Runtime::SkinnedMeshRenderer* renderer);

  // Starts a trail of `type` (0..maxGhostTypeNum): maxGhostNum ghosts, one
  // every timeInterval seconds; it ends (maxGhostNum - 1) * timeInterval
  // seconds from now. The current trail's ghosts are hidden at once.
  void ShowGhost(int type, int maxGhostNum, int maxConcurrentGhostNum, float timeInterval);
  // Ends the current trail within `time` seconds.
  void Stop(float time);

  bool isShowing() const { return curGhostType_ != -1; }
  int curGhostType() const { return curGhostType_; }
  int curGhostIdx() const { return curGhostIdx_; }
  int curMaxConcurrentGhostNum() const { return curMaxConcurrentGhostNum_; }
  // The ghosts made for a type so far (empty when none).
  const std::vector<GhostInfo>& Ghosts(int type) const;

  // Process-wide figures: ghosts placed (made or reused), trails that ran
  // to their end, trails being shown now.
  static long long placedCount() { return placedCount_; }
  static long long endedCount() { return endedCount_; }
  static int showingCount() { return showingCount_; }

  void Start() override;
  void LateUpdate() override;

 protected:
  void OnDestroy() override;

 private:
  void HideCurrent();
  void EndTrail();
  void DestroyGhost();
  void Place(float now);

  Runtime::Ref<Runtime::SkinnedMeshRenderer> skinnedMeshRenderer_;
  Runtime::Ref<Runtime::Transform> skinnedMeshTransform_;
  std::map<int, std::vector<GhostInfo>> ghostListDict_;
  std::vector<GhostInfo>* curGhostList_ = nullptr;
  Runtime::Ref<Runtime::Transform> root_;
  int maxGhostTypeNum_ = 2;
  int curGhostIdx_ = 0;
  int curMaxGhostNum_ = 5;
  int curMaxConcurrentGhostNum_ = 5;
  int curGhostType_ = -1;
  float ghostInterval_ = 0.2f;
  float ghostLastCreateTime_ = 0.0f;
  float hideGhostTime_ = 0.0f;
  int alphaNameId_ = -1;
  float speedFactor_ = 2.5f;
  Runtime::Ref<Runtime::Material> material_;

  static inline long long placedCount_ = 0;
  static inline long long endedCount_ = 0;
  static inline int showingCount_ = 0;
};
