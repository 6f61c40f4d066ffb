// The pool's inspection for tests: the bundle references it holds, and the
// walk of every list and map that checks its records against their states.
#include <string>

#include "assets/pools/webgl_asset_pools.h"

namespace SrpEngine::WebGL {

using LoadState = WebGLAssetPools::LoadState;

// Counts one reference for each loaded bundle record of this name and one for each loaded
// dependency record of it, so a bundle loaded itself and as a dependency of two others gives 3.
// Records in other states add nothing, and an unknown name gives 0.
int WebGLAssetPools::HeldBundleReferences(std::string_view bundleName) const {
  int held = 0;
  for (auto* node = allBundles_.list.First(); node; node = node->Next()) {
    const AssetBundleItem& bundle = *node->Value();
    if (bundle.loadState == LoadState::LoadSucc && bundle.bundleName == bundleName) ++held;
  }
  for (auto* node = allDeps_.list.First(); node; node = node->Next()) {
    const DepAbItem& dep = *node->Value();
    if (dep.loadState == LoadState::LoadSucc && dep.bundleName == bundleName) ++held;
  }
  return held;
}

// Returns the first broken rule as "what: name", or an empty string when every check passes; it
// changes nothing. Lists are checked against record states first, then records against lists and
// maps, since the walk of a list cannot find a record that is missing from it.
std::string WebGLAssetPools::Validate() const {
  const auto fail = [](std::string what, const std::string& name) { return what + ": " + name; };
  int waitDownloads = 0;
  for (std::size_t p = 0; p < waitDownloadList.size(); ++p) {
    for (auto* node = waitDownloadList[p].list.First(); node; node = node->Next()) {
      const AssetBundleItem& b = *node->Value();
      // The record keeps a pointer to one node. If two nodes held the same record, at least one of
      // them would differ from that pointer.
      if (b.waitDownloadIter != node) return fail("bundle twice in the wait-download lists", b.bundleName);
      // The list index is the priority's number. A negative priority turns into a huge std::size_t
      // here and so matches no list.
      if (static_cast<std::size_t>(static_cast<int>(b.loadPriority)) != p)
        return fail("bundle in the wrong list", b.bundleName);
      // A cancelled record may still sit in its list, so LoadBeCancel passes as well as WaitLoad.
      if (b.loadState != LoadState::WaitLoad && b.loadState != LoadState::LoadBeCancel)
        return fail("bundle waits for download in another state", b.bundleName);
      if (b.downloadFailIter) return fail("bundle waits for download and for a retry", b.bundleName);
      ++waitDownloads;
    }
  }
  // The total is kept apart from the lists, so adding or removing a node must change both.
  if (waitDownloads != totalWaitDownloadCount)
    return fail("wait-download count", std::to_string(waitDownloads));
  int waitLoads = 0;
  for (std::size_t p = 0; p < waitLoadLists.size(); ++p) {
    for (auto* node = waitLoadLists[p].list.First(); node; node = node->Next()) {
      const AssetItem& a = *node->Value();
      if (a.waitLoadIter != node) return fail("asset twice in the wait-load lists", a.assetName);
      if (static_cast<std::size_t>(static_cast<int>(a.loadPriority)) != p)
        return fail("asset in the wrong list", a.assetName);
      if (a.loadState != LoadState::WaitLoad && a.loadState != LoadState::LoadBeCancel)
        return fail("asset waits for load in another state", a.assetName);
      if (a.waitCallbackIter) return fail("asset waits for load and for its answer", a.assetName);
      ++waitLoads;
    }
  }
  if (waitLoads != totalWaitLoadCount) return fail("wait-load count", std::to_string(waitLoads));
  for (auto* node = downloadFailList.list.First(); node; node = node->Next()) {
    const AssetBundleItem& b = *node->Value();
    if (b.downloadFailIter != node) return fail("bundle twice in the retry list", b.bundleName);
    if (b.loadState != LoadState::LoadFail)
      return fail("bundle waits for a retry in another state", b.bundleName);
  }
  // The sweeps: every link agrees with its neighbours, and the walk ends
  // after exactly Count() records (a record linked twice would break both).
  const auto checkSweep = [&](const auto& list, const auto& nameOf) -> std::string {
    int walked = 0;
    for (auto* r = list.First(); r; r = list.Next(r)) {
      if (!r->waitUnloadLink.linked ||
          (r->waitUnloadLink.next && r->waitUnloadLink.next->waitUnloadLink.prev != r))
        return fail("broken sweep link", nameOf(*r));
      // Ends a walk caught in a cycle: with Count() at 3, the fourth record fails here. A walk
      // that ends too soon fails at the final comparison instead.
      if (++walked > list.Count()) return fail("sweep longer than its count", nameOf(*r));
    }
    return walked == list.Count() ? std::string() : fail("sweep count", std::to_string(walked));
  };
  if (auto p = checkSweep(waitUnloadABList, [](const AssetBundleItem& b) { return b.bundleName; });
      !p.empty())
    return p;
  if (auto p = checkSweep(waitUnloadAssetList, [](const AssetItem& a) { return a.assetName; }); !p.empty())
    return p;
  for (auto* node = waitCallbackAssetList.list.First(); node; node = node->Next()) {
    if (node->Value()->waitCallbackIter != node)
      return fail("asset twice in the answer list", node->Value()->assetName);
  }
  std::size_t requests = 0;
  for (auto* node = allAssets_.list.First(); node; node = node->Next()) {
    const AssetItem& a = *node->Value();
    if (a.allIter != node) return fail("asset record listed twice", a.assetName);
    // inAssets must be true exactly when the owner's lookup by name yields this very record. A
    // record without an owner, or one whose name leads to another record, must have it false.
    if (a.inAssets != (a.ownABItem && FindAsset(*a.ownABItem, a.assetName) == &a))
      return fail("asset record and its bundle disagree", a.assetName);
    if (a.loadState == LoadState::WaitLoad && !a.waitLoadIter)
      return fail("waiting asset outside the wait-load lists", a.assetName);
    for (auto* r = a.callbackList.First(); r; r = r->Next()) {
      const auto it = loadingAssetItemTasks.find(r->Value()->serialId);
      if (it == loadingAssetItemTasks.end() || it->second != &a)
        return fail("request not registered", std::to_string(r->Value()->serialId));
      ++requests;
    }
    if (a.loadState == LoadState::LoadSucc && a.asset && !a.held)
      return fail("loaded asset not held", a.assetName);
  }
  // The walk proved that each listed request is in the map; the sizes show the reverse. With 3
  // requests and 4 registered ids, at least one id belongs to no listed request.
  if (requests != loadingAssetItemTasks.size())
    return fail("registered serial ids", std::to_string(requests));
  for (auto* node = allBundles_.list.First(); node; node = node->Next()) {
    const AssetBundleItem& b = *node->Value();
    if (b.allIter != node) return fail("bundle record listed twice", b.bundleName);
    // A record may be in allBundles_ without being in the map; then inAbDic must be false and the
    // name must lead to another record or to none.
    if (b.inAbDic != (FindBundle(b.bundleName) == &b))
      return fail("bundle record and the map disagree", b.bundleName);
    if (b.loadState == LoadState::WaitLoad && !b.waitDownloadIter)
      return fail("waiting bundle outside the wait-download lists", b.bundleName);
    for (const auto& [name, a] : b.assets) {
      if (a->ownABItem != &b || !a->inAssets) return fail("asset listed under another bundle", name);
    }
    if (b.assetRecordCount != static_cast<std::int32_t>(b.assets.size()))
      return fail("asset record count", b.bundleName);
    for (const DepAbItem* dep : b.depAbItems) {
      if (dep->owner != &b) return fail("dependency of another bundle", dep->bundleName);
    }
  }
  std::string problem;
  // Checks the same rule from the map's side. The lambda returns nothing that could end the walk,
  // so problem.empty() keeps the first failure from being overwritten.
  abDic.ForEach([&](const AssetBundleItem& b) {
    if (problem.empty() && (!b.inAbDic || FindBundle(b.bundleName) != &b))
      problem = fail("bundle map entry", b.bundleName);
  });
  if (!problem.empty()) return problem;
  return {};
}

}  // namespace SrpEngine::WebGL
