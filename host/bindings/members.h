// What each filled slot of the registry gives the scripts, as the script
// API documents it, kept beside the slot table (bindings.cpp): a subsystem that fills
// a slot adds its line here too, and the registry's tests check every filled
// slot against it.
#pragma once

#include <string_view>
#include <vector>

namespace HostBindings {

// For a class or a static library the script names of its functions,
// variables and events (a class's text form is "__tostring", its
// constructor "New"); for an enum its visible values and "IntToEnum". An
// engine type's line holds what this system calls on it; the engine's own
// members may come on top.
struct SlotMembers {
  std::string_view slot;
  std::vector<std::string_view> members;
};

const std::vector<SlotMembers>& Members();

}  // namespace HostBindings
