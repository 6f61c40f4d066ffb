/*
 * Keeps a list of named clip states and a playing flag. States are built from the clips on first
 * use: lookups and AddClip go through EnsureStates, while SetClip and VisitFields clear its flag
 * so that it runs again.
 */
#include "runtime/anim/animation.h"

#include <algorithm>

namespace Runtime {

void Animation::EnsureStates() {
  if (statesBuilt_) return;
  // Set before the clips are added, because the lookup inside add calls EnsureStates again and
  // would otherwise recurse without end.
  statesBuilt_ = true;
  auto add = [this](AnimationClip* c) {
    if (!c || (*this)[c->name()]) return;
    states_.push_back({c->name(), 1.0f, c->length()});
  };
  add(clip_.Get());
  for (const Ref<AnimationClip>& c : clips_) add(c.Get());
}

void Animation::SetClip(AnimationClip* clip) {
  clip_ = clip;
  // The existing states stay in place, so this rebuild adds only names that are missing and keeps
  // speeds already set.
  statesBuilt_ = false;
  EnsureStates();
}

void Animation::AddClip(AnimationClip* clip, std::string_view name) {
  if (!clip) return;
  EnsureStates();
  if (AnimationState* s = (*this)[name]) {
    s->length = clip->length();
    return;
  }
  clips_.push_back(clip);
  states_.push_back({std::string(name), 1.0f, clip->length()});
}

AnimationState* Animation::operator[](std::string_view name) {
  EnsureStates();
  auto it = std::find_if(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.name == name; });
  return it == states_.end() ? nullptr : &*it;
}

bool Animation::Play() {
  if (!clip_) return false;
  return Play(clip_->name());
}

bool Animation::Play(std::string_view name) {
  // Logged before the lookup, so a Play that finds no state is in the log too.
  callLog_.emplace_back("Play");
  if (!(*this)[name]) return false;
  playing_ = true;
  return true;
}

void Animation::Stop() {
  callLog_.emplace_back("Stop");
  playing_ = false;
}

void Animation::Awake() { EnsureStates(); }

void Animation::OnEnable() {
  callLog_.emplace_back("Enable");
  if (playAutomatically_ && clip_) playing_ = true;
}

void Animation::OnDisable() {
  callLog_.emplace_back("Disable");
  playing_ = false;
}

void Animation::VisitFields(FieldVisitor& v) {
  Visit(v, "clip", clip_);
  Visit(v, "clips", clips_);
  Visit(v, "playAutomatically", playAutomatically_);
  statesBuilt_ = false;
  states_.clear();
}

}  // namespace Runtime
