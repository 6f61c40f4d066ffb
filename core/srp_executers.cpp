#include "core/srp_executers.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/failure_text.h"
#include "core/profilings.h"
#include "runtime/log.h"

namespace SrpEngine {

namespace {

// The class name without namespaces, as the profiler shows it.
std::string SimpleClassName(const IExecute& executer) {
  int status = 0;
  const char* raw = typeid(executer).name();
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                  std::free);
  std::string name = status == 0 && readable ? readable.get() : raw;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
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

void Executers::Initialize() {
  if (isInitialized_) return;
  isInitialized_ = true;
  list_ = std::vector<ExecuterItem>();
}

void Executers::AddExecuter(IExecute* executer, bool isExecuteInEditMode) {
  if (!executer) return;
  for (const ExecuterItem& item : list_) {
    if (item.executer == executer) {
      Runtime::Debug::LogError("[Executers] AddExecuter，不允许重复添加Executer");
      return;
    }
  }
  list_.push_back({executer, isExecuteInEditMode, SimpleClassName(*executer)});
}

void Executers::RemoveExectuter(IExecute* executer) {
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if (it->executer == executer) {
      list_.erase(it);
      return;
    }
  }
}

void Executers::Execute(ProcessStep processStep, SrpEnginePipelineContext& pipelineContext) {
  using Analyze::ProfilingLevel;
  using Analyze::Profilings;
  const bool editModeStep =
      processStep == ProcessStep::CameraRenderBegin || processStep == ProcessStep::CamerRenderEnd;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const ExecuterItem& item = list_[i];
    if (editModeStep && pipelineContext.isEditModeCamera && !item.isExecuteInEditMode) continue;
    IExecute* executer = item.executer;
    // The item may move while the participant runs; keep the label only
    // when the sample is recorded.
    const bool profiled = Profilings::Passes(ProfilingLevel::Level3, false);
    std::string label = profiled ? item.name : std::string();
    Profilings::Begin(label, ProfilingLevel::Level3, false);
    try {
      executer->Execute(processStep, pipelineContext);
    } catch (...) {
      Core::LogCurrentFailure();
    }
    Profilings::End(label, ProfilingLevel::Level3, false);
  }
}

}  // namespace SrpEngine
