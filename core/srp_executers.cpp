/*
 * Provides the process-wide participant registry and labels each participant with its class name.
 * The label is worked out once, at registration, and the base registry stores it with the item.
 */
#include "core/srp_executers.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace SrpEngine {

namespace {

// The class name without namespaces, as the profiler shows it.
std::string SimpleClassName(const IExecute& executer) {
  int status = 0;
  const char* raw = typeid(executer).name();
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                  std::free);
  // Falls back to the raw type name when demangling fails.
  std::string name = status == 0 && readable ? readable.get() : raw;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    // Separators inside template arguments don't count: "A::Foo<B::C>" moves start to 3 and yields
    // "Foo<B::C>".
    if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

}  // namespace

Executers& Executers::Instance() {
  static Executers* const impl = [] {
    auto* registry = new Executers();
    registry->Initialize();
    return registry;
  }();
  return *impl;
}

void Executers::AddExecuter(IExecute* executer, bool isExecuteInEditMode) {
  // Checked here as well as in the base, because the name is taken from *executer before the base
  // is called.
  if (!executer) return;
  StepRegistry::AddExecuter(executer, isExecuteInEditMode, SimpleClassName(*executer));
}

}  // namespace SrpEngine
