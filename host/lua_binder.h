// The script binding registry: everything the Lua game can reach of the
// engine layer, built into one Lua state in a single pass.
//
// The registry is a fixed tree of slots (modules, and in each module the
// registrations in their order). Each subsystem fills the slots of its own
// classes with a registrar (one function per subsystem, see
// host/bindings/bindings.cpp); Bind walks the tree in order and runs the
// registrars that are present, so the order of the tree holds however the
// subsystems are linked. A module opens only when something in it is bound.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/lua/lua_state.h"

// The engine's module, where the engine types live ("Engine.Transform").
inline constexpr const char* kEngineLuaModule = "Engine";

// Registrars by slot path ("Scheduler", "Vantor.LookTarget",
// "Engine.Transform"). A registrar makes one registration (a class, an enum,
// a static library or a callback-type factory) in its slot's module.
class LuaBindingTable {
 public:
  using Registrar = std::function<void(Runtime::Lua::LuaState&)>;
  // Fills a slot. A path the registry does not have, or a slot filled twice,
  // is a programming error (std::logic_error).
  void Provide(std::string_view slot, Registrar registrar);
  const Registrar* Find(std::string_view slot) const;
  bool Has(std::string_view slot) const { return Find(slot) != nullptr; }
  std::size_t Size() const { return registrars_.size(); }

 private:
  std::unordered_map<std::string, Registrar> registrars_;
};

class LuaBinder {
 public:
  enum class SlotKind {
    Own,            // a class, enum or static library of this system
    Engine,         // an engine or package type
    OwnFactory,     // a callback-type factory of this system
    EngineFactory,  // a callback-type factory of an engine or package type
    Lazy,           // an engine type opened on first use
  };
  struct Slot {
    std::string path;
    SlotKind kind;
  };
  // What one Bind made.
  struct Counts {
    int modules = 0;  // opened, the root included
    int ownRegistrations = 0;
    int engineRegistrations = 0;
    int ownFactories = 0;
    int engineFactories = 0;
    int lazyTypes = 0;
    std::vector<std::string> bound;  // slot paths in bind order
  };

  // Builds the registry into the state from every subsystem's bindings, and
  // logs "Register lua type cost time: {0}". Registration errors of the
  // runtime propagate (std::logic_error).
  static Counts Bind(Runtime::Lua::LuaState& L);
  static Counts Bind(Runtime::Lua::LuaState& L, const LuaBindingTable& table);

  // The table with every subsystem's registrars, built on first use.
  static const LuaBindingTable& DefaultTable();
  // Every slot of the tree, in bind order.
  static const std::vector<Slot>& AllSlots();
  static bool HasSlot(std::string_view path);
};
