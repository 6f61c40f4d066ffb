/*
 * Moves samplers between per-name idle lists and one stack of open samples. BeginSample reuses the
 * last idle sampler of the name or makes one; EndSample pops the top sampler and puts it on the
 * idle list of the name it is given. `all` owns the samplers and the other two containers hold
 * plain pointers to them, so a sampler must stay in `all` as long as either refers to it.
 */
#include "core/profilings.h"

#include "runtime/log.h"

namespace SrpEngine::Analyze {

namespace {

struct Sampler {
  std::string name;
  int samples = 0;  // begun so far
  bool open = false;
};

struct State {
  // std::less<> lets find() take a string_view without building a string.
  std::map<std::string, std::vector<Sampler*>, std::less<>> freeSampleDic;
  std::vector<Sampler*> samplingStatck;
  std::vector<std::unique_ptr<Sampler>> all;
};

State& S() {
  static State* const state = new State();
  return *state;
}

}  // namespace

void Profilings::BeginSample(std::string_view name) {
  State& s = S();
  auto it = s.freeSampleDic.find(name);
  // The entry made here is what EndSample looks for later, even while its list is empty.
  if (it == s.freeSampleDic.end())
    it = s.freeSampleDic.emplace(std::string(name), std::vector<Sampler*>()).first;
  Sampler* sampler;
  if (it->second.empty()) {
    s.all.push_back(std::make_unique<Sampler>());
    sampler = s.all.back().get();
    sampler->name = std::string(name);
  } else {
    sampler = it->second.back();
    it->second.pop_back();
  }
  ++sampler->samples;
  sampler->open = true;
  s.samplingStatck.push_back(sampler);
}

void Profilings::EndSample(std::string_view name) {
  State& s = S();
  if (s.samplingStatck.empty()) return;
  auto it = s.freeSampleDic.find(name);
  if (it == s.freeSampleDic.end()) {
    Runtime::Debug::LogError("[ProfilingSamplers] 提供的名字不匹配");
    return;
  }
  Sampler* sampler = s.samplingStatck.back();
  s.samplingStatck.pop_back();
  sampler->open = false;
  it->second.push_back(sampler);
}

std::size_t Profilings::OpenSampleCount() {
  return S().samplingStatck.size();
}

std::size_t Profilings::IdleSamplerCount(std::string_view name) {
  auto it = S().freeSampleDic.find(name);
  return it == S().freeSampleDic.end() ? 0 : it->second.size();
}

std::size_t Profilings::SamplerCount() {
  return S().all.size();
}

}  // namespace SrpEngine::Analyze
