// A registry of render process-step participants, run in registration order
// at each step. The module engine and the render pipeline each keep one of
// this design for their own participant contract and context; they differ
// only in the policy they are made with.
//
// Execute(step, context): for each item in registration order (the list's
// length is read before each item): at CameraRenderBegin and CamerRenderEnd
// an edit-mode camera skips items not registered for edit mode; otherwise
// the participant runs in a level-3 sample named after the item.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/failure_text.h"
#include "core/profilings.h"
#include "core/srp_pipeline_context.h"
#include "runtime/log.h"

namespace SrpEngine {

enum class ParticipantFailure {
  Log,     // error log; the step's remaining participants still run
  PassOn,  // leaves the registry; the caller's guard takes it
};
enum class RegistryRestart {
  FreshList,  // Initialize() after a dispose starts a new, empty list
  KeepList,   // Initialize() keeps the registrations made so far
};
struct RegistryPolicy {
  ParticipantFailure failure;
  RegistryRestart restart;
};

template <class Participant>
struct StepRegistryItem {
  Participant* executer = nullptr;  // not owned; must leave before it dies
  bool isExecuteInEditMode = false;
  std::string name;  // the participant's sample label
};

// Participant: the contract, with Execute(ProcessStep, Context&). The
// registry is itself a participant of that contract.
template <class Participant, class Context>
class StepRegistry : public Participant {
 public:
  using Item = StepRegistryItem<Participant>;

  StepRegistry(const StepRegistry&) = delete;
  StepRegistry& operator=(const StepRegistry&) = delete;

  bool isInitialized() const { return isInitialized_; }
  // Sets the flag when not initialised (see RegistryRestart for the list).
  void Initialize() {
    if (isInitialized_) return;
    isInitialized_ = true;
    if (policy_.restart == RegistryRestart::FreshList) list_ = std::vector<Item>();
  }
  // Only clears the flag; the list stays (and still runs).
  void Dispose() { isInitialized_ = false; }

  // Appends a participant; null is ignored, and a second registration of the
  // same object logs "[Executers] AddExecuter，不允许重复添加Executer" and
  // changes nothing.
  void AddExecuter(Participant* executer, bool isExecuteInEditMode, std::string name) {
    if (!executer) return;
    if (Find(executer) != list_.end()) {
      Runtime::Debug::LogError("[Executers] AddExecuter，不允许重复添加Executer");
      return;
    }
    list_.push_back({executer, isExecuteInEditMode, std::move(name)});
  }
  // Removes the first item of that participant; nothing when there is none.
  void RemoveExectuter(Participant* executer) {
    auto it = Find(executer);
    if (it != list_.end()) list_.erase(it);
  }

  void Execute(ProcessStep step, Context& context) override {
    using Analyze::ProfilingLevel;
    using Analyze::Profilings;
    const bool cameraStep = step == ProcessStep::CameraRenderBegin || step == ProcessStep::CamerRenderEnd;
    for (std::size_t i = 0; i < list_.size(); ++i) {
      if (cameraStep && context.isEditModeCamera && !list_[i].isExecuteInEditMode) continue;
      // The participant may change the list while it runs: keep what the
      // sample needs, and copy the name only when the sample is taken.
      Participant* executer = list_[i].executer;
      if (!Profilings::Passes(ProfilingLevel::Level3, false)) {
        Run(*executer, step, context);
        continue;
      }
      const std::string name = list_[i].name;
      Profilings::Begin(name, ProfilingLevel::Level3, false);
      try {
        Run(*executer, step, context);
      } catch (...) {
        // Passed on: the sample closes first, so the open samples stay paired.
        Profilings::End(name, ProfilingLevel::Level3, false);
        throw;
      }
      Profilings::End(name, ProfilingLevel::Level3, false);
    }
  }

  const std::vector<Item>& items() const { return list_; }

 protected:
  explicit StepRegistry(RegistryPolicy policy) : policy_(policy) {}

 private:
  auto Find(const Participant* executer) {
    auto it = list_.begin();
    while (it != list_.end() && it->executer != executer) ++it;
    return it;
  }
  void Run(Participant& executer, ProcessStep step, Context& context) {
    if (policy_.failure == ParticipantFailure::PassOn) {
      executer.Execute(step, context);
      return;
    }
    try {
      executer.Execute(step, context);
    } catch (...) {
      Core::LogCurrentFailure();
    }
  }

  RegistryPolicy policy_;
  bool isInitialized_ = false;
  std::vector<Item> list_;
};

}  // namespace SrpEngine
