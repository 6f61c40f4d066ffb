/*
 * Binds live actors into one director's timeline, rewrites its clips and sees that each playback
 * ends once. A placeholder's OnEnable asks the pool for an actor, the pool answers in OnLoaded,
 * and OnLoaded passes the actor to AddActor, which records it in newActorList. Update and Skip
 * both finish in RunEnd, which clears those actors before it calls the script's callback; Stop
 * clears them and drops the callback uncalled. SetMoveBhv reads the totalTime that ModifyFlyCurve
 * may have zeroed, so the fly curves have to be set before the move.
 */
#include "world/cut_scene_controller.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "actors/pool/actor_object_pool.h"
#include "core/extensions/transform_extensions.h"
#include "runtime/assets/asset_types.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "world/cut_scene_clips.h"

namespace TL = Runtime::Timeline;
using Runtime::GameObject;

namespace {

// A track binding may hold a game object or one of its components, so both are reduced to the game
// object. Null gives null, since a dynamic_cast of null is null.
GameObject* BoundObject(Runtime::Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Runtime::Component*>(o)) return c->gameObject();
  return nullptr;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, hence the unsigned char parameter for bytes
  // above 127.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The result still points into the caller's text and lives no longer than it. Text of nothing but
// whitespace gives an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool Empty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

// ---- controller ----

CGController::CGController(const CGController& other)
    : Runtime::MonoBehaviour(other),
      skinBtn(other.skinBtn),
      roleTransform(other.roleTransform),
      roleEffectNodeNamePath(other.roleEffectNodeNamePath),
      roleEffcts(other.roleEffcts) {}

// Splits at every comma first, then reads the first five parts. "0,2,5,2,0" gives value 5 at time
// 2; "1,2,3,4" has four parts and throws; a sixth part is never read.
Runtime::AnimationCurve CGController::ParseCurve(const std::string& values) {
  const auto fail = [&values]() {
    return std::invalid_argument("curve text \"" + values + "\" needs five decimal numbers separated by commas");
  };
  std::vector<std::string_view> parts;
  std::string_view rest = values;
  for (;;) {
    const std::size_t comma = rest.find(',');
    // Without a further comma the count is npos, so substr takes all that is left. "1,2,3,4,"
    // therefore yields a fifth, empty part, which the check below refuses.
    parts.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (parts.size() < 5) throw fail();
  std::vector<Runtime::Keyframe> keys;
  for (int k = 0; k < 5; ++k) {
    // Decimals in one fixed form whatever the device's locale.
    const std::string_view part = Trim(parts[static_cast<std::size_t>(k)]);
    float value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character it can't use and also accepts "inf" and "nan".
    // Comparing end refuses "1.5x", and isfinite refuses the other two.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size() || !std::isfinite(value)) throw fail();
    keys.push_back({static_cast<float>(k), value, 0, 0});
  }
  return Runtime::AnimationCurve(std::move(keys));
}

// A director that is already set is kept; otherwise the first one found among the children is
// taken.
void CGController::Awake() {
  if (!director.Get()) {
    std::vector<Director*> found;
    gameObject()->GetComponentsInChildren(found, true);
    if (!found.empty()) director.Reset(found.front());
  }
  if (Runtime::UI::Button* button = skinBtn.Get())
    skipListener_ = button->onClick().AddListener([this] { Skip(); });
}

// The listener captured this, so it must be gone before the controller is. An id of 0 means Awake
// added none.
void CGController::OnDestroy() {
  if (Runtime::UI::Button* button = skinBtn.Get(); button && skipListener_) button->onClick().RemoveListener(skipListener_);
}

// The director and roleTransform aren't visited: Awake looks for the first and SetRoleTransform
// supplies the second.
void CGController::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "skinBtn", skinBtn);
  Runtime::Visit(v, "roleEffectNodeNamePath", roleEffectNodeNamePath);
  Runtime::Visit(v, "roleEffcts", roleEffcts);
}

// Takes the first animation track whose stream name matches and passes over outputs of another
// type with the same name. False means that nothing was bound.
bool CGController::AddActor(Director* d, GameObject* actor, const std::string& trackName) {
  if (!d) d = director.Get();
  if (!d || !actor) return false;
  TL::TimelineAsset* timeline = d->playableAsset();
  if (!timeline) return false;
  for (const TL::PlayableBinding& b : timeline->outputs()) {
    if (b.streamName != trackName) continue;
    if (b.sourceObject && b.sourceObject->type() == TL::kAnimationTrack) {
      AddActorToTrack(*d, *b.sourceObject, actor);
      return true;
    }
  }
  return false;
}

void CGController::AddActorToTrack(Director& d, TL::TrackAsset& track, GameObject* actor) {
  if (ensureAnimator) ensureAnimator(actor);
  // The previous object has to be read before SetGenericBinding replaces it, because the new actor
  // takes over what it was following.
  if (GameObject* old = BoundObject(d.GetGenericBinding(&track))) {
    AttachTransform* follow = old->GetComponent<AttachTransform>();
    // An actor that brings its own AttachTransform keeps its settings; otherwise it gets a copy of
    // the old target, offset and rotation.
    if (follow && !actor->GetComponent<AttachTransform>()) {
      auto* copy = actor->AddComponent<AttachTransform>();
      copy->target = follow->target;
      copy->offset = follow->offset;
      copy->rotation = follow->rotation;
    }
    actor->SetActive(true);
  }
  d.SetGenericBinding(&track, actor);
  ChangeAttachTranform(actor);
  // Clear works from this list, so an actor bound without an entry here would keep its
  // AttachTransform after the end.
  newActorList.emplace_back(actor);
}

// Points each role effect at a node of the new actor with the same name as its present target. If
// there is none, it falls back to the configured path under roleTransform.
void CGController::ChangeAttachTranform(GameObject* actor) {
  for (std::size_t i = 0; i < roleEffcts.size(); ++i) {
    AttachTransform* effect = roleEffcts[i].Get();
    if (!effect) continue;
    if (Runtime::Transform* target = effect->target.Get()) {
      if (Runtime::Transform* found = Vantor::TransformExtensions::FindByName(actor->transform(), target->gameObject()->name())) {
        effect->target = found;
        continue;
      }
    }
    // Paths pair with effects by index, so effect 2 uses path 2. An effect beyond the end of the
    // path list keeps the target it has.
    if (i < roleEffectNodeNamePath.size() && roleTransform.Get()) {
      const std::string& path = roleEffectNodeNamePath[i];
      if (Runtime::Transform* node = roleTransform->Find(path))
        effect->target = node;
      else
        Runtime::Debug::LogError("CG配置了不存在的主角节点 " + path);
    }
  }
}

bool CGController::SetMoveBhv(GameObject* actor, float x, float y, float height) {
  Director* d = director.Get();
  TL::TimelineAsset* timeline = d ? d->playableAsset() : nullptr;
  if (!timeline || !actor) return false;
  // The script's y is the ground plane's second axis and goes into z; height becomes the vertical
  // y.
  const Runtime::Vector3 goal(x, height, y);
  // The flight time is a tenth of the distance: 50 units give 5. A fly clip with a totalTime of 2
  // raises that to 8, and animation tracks later in the outputs then use 8.
  double c = glm::distance(goal, actor->transform()->position()) / 10.0;
  for (const TL::PlayableBinding& b : timeline->outputs()) {
    TL::TrackAsset* track = b.sourceObject;
    if (!track) continue;
    if (track->type() == kFlyCgTrack) {
      for (const auto& clip : track->clips()) {
        auto* fly = dynamic_cast<FlyCgAsset*>(clip->asset());
        if (!fly) continue;
        // The actor is set in two places: as the value behind the clip's exposed name and as the
        // binding of the track itself.
        d->SetReferenceValue(fly->go.exposedName, actor);
        d->SetGenericBinding(track, actor);
        // A totalTime of 0, which ModifyFlyCurve leaves when it gets no curves, adds nothing, not
        // even the extra 1.
        if (fly->totalTime > 0) c += fly->totalTime + 1;
        clip->duration = c;
        fly->pos = goal;
      }
    } else if (track->type() == TL::kAnimationTrack) {
      double secondEnd = 0;
      for (std::size_t i = 0; i < track->clips().size(); ++i) {
        TL::TimelineClip& clip = *track->clips()[i];
        // Only the second and third clips change. With c at 8 the second lasts 7.5, and the third
        // is moved to start where the second now ends, so no gap or overlap is left between them.
        if (i == 1) {
          clip.duration = c - 0.5;
          secondEnd = clip.end();
        } else if (i == 2) {
          clip.start = secondEnd;
        }
      }
    }
  }
  return true;
}

// An empty text leaves its axis alone, so a curve for x with "" for y and z changes x only. If all
// three are empty or missing, the elastic phase is switched off and the result is false.
bool CGController::ModifyFlyCurve(const std::optional<std::string>& x, const std::optional<std::string>& y,
                                  const std::optional<std::string>& z) {
  const bool allEmpty = Empty(x) && Empty(y) && Empty(z);
  // Missing texts are accepted only when no curve is given at all; beside a curve, an unchanged
  // axis must be passed as an empty text.
  if (!allEmpty && (!x || !y || !z))
    throw std::invalid_argument("fly curve texts: a missing text beside given ones");
  // Every text is read before any clip changes.
  std::optional<Runtime::AnimationCurve> cx, cy, cz;
  if (!Empty(x)) cx = ParseCurve(*x);
  if (!Empty(y)) cy = ParseCurve(*y);
  if (!Empty(z)) cz = ParseCurve(*z);
  Director* d = director.Get();
  TL::TimelineAsset* timeline = d ? d->playableAsset() : nullptr;
  if (!timeline) return false;
  for (const TL::PlayableBinding& b : timeline->outputs()) {
    if (!b.sourceObject || b.sourceObject->type() != kFlyCgTrack) continue;
    for (const auto& clip : b.sourceObject->clips()) {
      auto* fly = dynamic_cast<FlyCgAsset*>(clip->asset());
      if (!fly) return false;
      // Without curves every fly clip drops its elastic phase, not just the first.
      if (allEmpty) {
        fly->totalTime = 0;
        continue;
      }
      if (cx) fly->elasticX = *cx;
      if (cy) fly->elasticY = *cy;
      if (cz) fly->elasticZ = *cz;
    }
  }
  // True says that curves were given, even if the timeline holds no fly clip to take them.
  return !allEmpty;
}

bool CGController::ModifyCurve(const std::string& trackName, const std::string& propertyName,
                               const std::string& values) {
  Director* d = director.Get();
  TL::TimelineAsset* timeline = d ? d->playableAsset() : nullptr;
  if (!timeline) return false;
  // Parsing comes before the first SetCurve, so a malformed text throws with all clips untouched.
  // Without a timeline the text isn't read at all.
  const Runtime::AnimationCurve curve = ParseCurve(values);
  // Checked against earlier calls before any clip changes.
  if (clipMap.count(propertyName))
    throw std::invalid_argument("the curve of '" + propertyName + "' was replaced already");
  for (const TL::PlayableBinding& b : timeline->outputs()) {
    if (b.streamName != trackName || !b.sourceObject) continue;
    for (const auto& clip : b.sourceObject->clips()) {
      Runtime::AnimationClip* anim = clip->animationClip();
      if (!anim) continue;
      // One property may cover several clips of the track, hence a multimap. The duplicate check
      // ran before this loop, so entries added here don't trip it. Its key is the property alone,
      // so the same property on another track is refused too.
      clipMap.emplace(propertyName, Runtime::Ref<Runtime::AnimationClip>(anim));
      anim->SetCurve("", propertyName, curve);
    }
    // Only the first output with this name is changed.
    break;
  }
  return true;
}

// Writes zeros at times 0 to 4, the same key layout ParseCurve builds, and skips clips that no
// longer exist. Emptying the map lets ModifyCurve take the same properties again.
void CGController::restCurves() {
  const Runtime::AnimationCurve flat({{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}});
  for (auto& [property, clip] : clipMap)
    if (Runtime::AnimationClip* anim = clip.Get()) anim->SetCurve("", property, flat);
  clipMap.clear();
}

// Matches the track's own name, not an output's stream name, and sets every track that bears it
// rather than the first.
void CGController::SetTrackMute(const std::string& trackName, bool mute) {
  Director* d = director.Get();
  TL::TimelineAsset* timeline = d ? d->playableAsset() : nullptr;
  if (!timeline) return;
  // Every track and, nested, its children: parents first.
  for (TL::TrackAsset* track : timeline->GetAllTracks())
    if (track->name() == trackName) track->SetMuted(mute);
}

void CGController::Play() {
  if (Director* d = director.Get()) d->Play();
}

// Resetting lasIsPlaying keeps the next Update from taking this stop for a natural end and running
// RunEnd.
void CGController::Stop() {
  if (Director* d = director.Get()) d->Stop();
  Clear();
  endCallback = nullptr;
  lasIsPlaying = false;
}

// The state check keeps a press outside playback from running the end. RunEnd resets lasIsPlaying,
// so Update doesn't run it again.
void CGController::Skip() {
  Director* d = director.Get();
  if (!d || d->state() != TL::PlayState::Playing) return;
  d->Stop();
  RunEnd();
}

void CGController::Update() {
  Director* d = director.Get();
  if (!d) return;
  const bool playing = d->state() == TL::PlayState::Playing;
  // The end is the change from playing to any other state: after playing, playing, stopped, RunEnd
  // runs on the third update and not on later ones.
  if (lasIsPlaying && !playing) RunEnd();
  if (playing) lasIsPlaying = true;
}

void CGController::RunEnd() {
  lasIsPlaying = false;
  ++endsRun_;
  Clear();
  // The callback is moved out before the call, so it may set a new callback or start the next
  // playback without having that wiped afterwards. A moved-from std::function has no specified
  // content, hence the explicit null.
  std::function<void()> callback = std::move(endCallback);
  endCallback = nullptr;
  if (callback) callback();
}

// Leaves the actors active and no longer following anything. Actors destroyed in the meantime are
// skipped.
void CGController::Clear() {
  for (auto& ref : newActorList) {
    GameObject* actor = ref.Get();
    if (!actor) continue;
    actor->SetActive(true);
    if (AttachTransform* follow = actor->GetComponent<AttachTransform>()) Runtime::Object::DestroyImmediate(follow);
  }
  newActorList.clear();
}

// ---- placeholder ----

CGActorObjectAttach::CGActorObjectAttach(const CGActorObjectAttach& other)
    : Runtime::MonoBehaviour(other),
      partable(other.partable),
      assetID(other.assetID),
      bodyAssetID(other.bodyAssetID),
      headAssetID(other.headAssetID),
      hairAssetID(other.hairAssetID),
      priority(other.priority),
      cgController(other.cgController),
      cgTrackDataList(other.cgTrackDataList),
      attachParent(other.attachParent),
      attachPosition(other.attachPosition),
      attachRotation(other.attachRotation),
      attachScale(other.attachScale) {}

void CGActorObjectAttach::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "partable", partable);
  Runtime::Visit(v, "assetID", assetID);
  Runtime::Visit(v, "bodyAssetID", bodyAssetID);
  Runtime::Visit(v, "headAssetID", headAssetID);
  Runtime::Visit(v, "hairAssetID", hairAssetID);
  // The enum passes through an int and is written back, so the same code serves a visitor that
  // reads the value and one that changes it.
  int p = static_cast<int>(priority);
  Runtime::Visit(v, "priority", p);
  priority = static_cast<SrpEngine::WebGL::LoadPriority>(p);
  Runtime::Visit(v, "cgController", cgController);
  Runtime::Visit(v, "cgTrackDataList", cgTrackDataList);
  Runtime::Visit(v, "attachParent", attachParent);
  Runtime::Visit(v, "attachPosition", attachPosition);
  Runtime::Visit(v, "attachRotation", attachRotation);
  Runtime::Visit(v, "attachScale", attachScale);
}

void CGActorObjectAttach::OnEnable() { CreateAttachObject(); }

// Prefers the configured parent, then a child already named "AttachParent", and creates one only
// when both are absent.
Runtime::Transform* CGActorObjectAttach::AttachParent() {
  if (Runtime::Transform* p = attachParent.Get()) return p;
  for (int i = 0; i < transform()->childCount(); ++i)
    if (Runtime::Transform* child = transform()->GetChild(i); child->gameObject()->name() == "AttachParent") return child;
  GameObject* made = GameObject::Create("AttachParent");
  made->transform()->SetParent(transform(), false);
  made->transform()->SetLocalPosition({0, 0, 0});
  // The quaternion takes w first, so this is no rotation.
  made->transform()->SetLocalRotation(Runtime::Quaternion(1, 0, 0, 0));
  made->transform()->SetLocalScale({1, 1, 1});
  attachParent = made->transform();
  return made->transform();
}

void CGActorObjectAttach::CreateAttachObject() {
  // A non-zero serial id means a request was already made, so enabling the placeholder again
  // doesn't load a second actor.
  if (serialId != 0) return;
  if (assetID.IsEmpty()) {
    Runtime::Debug::LogError("[CGActorObjectAttach]CreateAttachObject asset is empty, " + assetID.ToString());
    return;
  }
  // The id is stored before the load call, so OnLoaded finds a match even if the pool answers
  // during that call.
  serialId = SrpEngine::WebGL::WebGLRes::ApplyForSerialId();
  auto& pool = SrpEngine::WebGL::ActorObjectPool::Instance();
  // A Ref rather than a bare pointer lets OnLoaded notice that the placeholder is gone. The type
  // must stay exactly what OnLoaded's any_cast names.
  const std::any user = Runtime::Ref<CGActorObjectAttach>(this);
  Runtime::Transform* parent = AttachParent();
  if (partable) {
    pool.LoadPartsActorObject(serialId, Lower(assetID.BundleName()), Lower(assetID.AssetName()),
                              Lower(bodyAssetID.BundleName()), Lower(bodyAssetID.AssetName()),
                              Lower(headAssetID.BundleName()), Lower(headAssetID.AssetName()),
                              Lower(hairAssetID.BundleName()), Lower(hairAssetID.AssetName()), false, true, false,
                              parent, priority, &OnLoaded, user);
  } else {
    pool.LoadCommonActorObject(serialId, Lower(assetID.BundleName()), Lower(assetID.AssetName()), false, true, false,
                               parent, priority, &OnLoaded, user);
  }
}

void CGActorObjectAttach::OnLoaded(std::uint64_t serial, bool success, GameObject* go, const std::any& userData) {
  // The pointer form of any_cast gives null for a wrong type instead of throwing, and that joins
  // the case of a destroyed placeholder.
  const auto* ref = std::any_cast<Runtime::Ref<CGActorObjectAttach>>(&userData);
  CGActorObjectAttach* self = ref ? ref->Get() : nullptr;
  if (!self || self->serialId != serial) {
    // Nobody holds this serial any more, so a loaded object goes straight back to the pool. A
    // failed load has nothing to return.
    if (success) SrpEngine::WebGL::ActorObjectPool::Instance().ReleaseActorObject(serial);
    Runtime::Debug::LogError("[CGActorObjectAttach]StaticLoadActorObjectCallback CGActorObjectAttach is null or serial "
                             "id is not match, " +
                             std::string(self ? self->gameObject()->name() : "null") + ", " + std::to_string(serial));
    return;
  }
  if (!success || !go) {
    // The serial id stays: no second request while the placeholder lives.
    Runtime::Debug::LogError("[CGActorObjectAttach]StaticLoadActorObjectCallback load failure, " +
                             std::to_string(serial) + ", " + self->assetID.ToString());
    return;
  }
  self->attachGo = go;
  // From here on OnDestroy releases the object instead of cancelling the request.
  self->loaded = true;
  Runtime::Transform* t = go->transform();
  t->SetLocalPosition(self->attachPosition);
  t->SetLocalRotation(Runtime::EulerToQuaternion(self->attachRotation));
  t->SetLocalScale(self->attachScale);
  if (alwaysAnimate) alwaysAnimate(go);
  // A track entry without a director makes AddActor use the controller's own.
  if (CGController* controller = self->cgController.Get())
    for (const CGTrackData& data : self->cgTrackDataList)
      controller->AddActor(data.director.Get(), go, data.trackName);
}

void CGActorObjectAttach::OnDestroy() {
  if (serialId != 0) {
    auto& pool = SrpEngine::WebGL::ActorObjectPool::Instance();
    // A finished load is released, while a pending or failed one is cancelled. Zeroing the id
    // afterwards makes a late answer fail the serial check in OnLoaded.
    if (loaded)
      pool.ReleaseActorObject(serialId);
    else
      pool.CancelActorObject(serialId);
  }
  attachGo = nullptr;
  serialId = 0;
  loaded = false;
}

void RegisterCutSceneController() {
  // A local static is initialised once, so repeated calls register nothing twice.
  static const bool registered = [] {
    RegisterCutSceneClips();
    Runtime::AssetTypes::RegisterComponent<CGController>();
    Runtime::AssetTypes::RegisterComponent<CGActorObjectAttach>();
    return true;
  }();
  (void)registered;
}
