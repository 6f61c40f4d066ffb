// The download scheduler against two loopback update servers.
#include <gtest/gtest.h>

#include "assets/tests/download_fixture.h"
#include "runtime/assets/asset_bundle.h"

namespace AssetsTest {
namespace {

// Both requests arrive before any step has run, so the second joins the waiting item of the first.
// They share the transfer, but each keeps its own callback and takes its own reference.
TEST_F(DownloadTest, TwoModulesShareOneTransferWithTwoReferences) {
  const TestBundle& b = AddBundle("shared/one");
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("texture"), LoadPriority::Low,
                                        LoadRequester::TexturePool);
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("mesh"), LoadPriority::High, LoadRequester::MeshPool);
  // The second asker raised the waiting item to the tail of High.
  EXPECT_EQ(WebGLLoadUtility::ItemPriority(b.name), static_cast<int>(LoadPriority::High));
  EXPECT_TRUE(WebGLLoadUtility::IsWaiting(b.name));
  // Items are counted here, not askers: two requests for one name make one item.
  EXPECT_EQ(WebGLLoadUtility::loadingCount(), 1);

  ASSERT_TRUE(StepUntil([&] { return Answered("texture") && Answered("mesh"); }));
  EXPECT_EQ(primary.Hits(b.path), 1);
  EXPECT_EQ(backup.TotalHits(), 0);
  // Callbacks run in the order the requests were made, not by priority: texture asked first at Low
  // and is answered before mesh at High.
  EXPECT_EQ(order, (std::vector<std::string>{"texture", "mesh"}));
  ASSERT_NE(answers["texture"][0].bundle, nullptr);
  EXPECT_EQ(answers["texture"][0].bundle, answers["mesh"][0].bundle);
  EXPECT_EQ(answers["mesh"][0].result, LoadResult::Succ);
  // One reference is taken for each answered callback, so each asker has its own to give back.
  EXPECT_EQ(WebGLBundleCache::RefCount(b.name), 2);
  EXPECT_EQ(ReadFile(CacheFile(b)), b.bytes);
  EXPECT_EQ(WebGLLoadUtility::loadingCount(), 0);
  EXPECT_EQ(WebGLLoadUtility::downloadingCount(), 0);
  EXPECT_EQ(WebGLLoadUtility::totaDownloadCount(), 1);

  // A later request is served by the bundle cache inside the call.
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("later"));
  ASSERT_TRUE(Answered("later"));
  EXPECT_EQ(answers["later"][0].result, LoadResult::Succ);
  // A hit in the bundle cache takes a reference like a download does: 2 + 1 = 3.
  EXPECT_EQ(WebGLBundleCache::RefCount(b.name), 3);
  // Different requesters asking for one bundle is normal use and logs nothing. Only a repeat by
  // the same requester is reported, as SameModuleTwiceIsLoggedButAnsweredTwice shows.
  EXPECT_TRUE(log.Lines().empty());
}

// A lower priority is ignored and a higher one is taken, but only until the transfer starts. After
// that the item keeps the priority it started with.
TEST_F(DownloadTest, PriorityIsOnlyRaisedWhileWaiting) {
  const TestBundle& b = AddBundle("raise");
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("a"), LoadPriority::Normal,
                                        LoadRequester::TexturePool);
  WebGLLoadUtility::TryChangeDownloadPriority(b.name, LoadPriority::Low);
  EXPECT_EQ(WebGLLoadUtility::ItemPriority(b.name), static_cast<int>(LoadPriority::Normal));
  WebGLLoadUtility::TryChangeDownloadPriority(b.name, LoadPriority::Sync);
  EXPECT_EQ(WebGLLoadUtility::ItemPriority(b.name), static_cast<int>(LoadPriority::Sync));
  // The delay has to be set before Update sends the request. It keeps the transfer in flight while
  // the checks below run.
  primary.SetBehaviour(b.path, HttpBehaviour::Delay(300ms));
  WebGLLoadUtility::Update();  // starts the transfer
  EXPECT_FALSE(WebGLLoadUtility::IsWaiting(b.name));
  // WxSync differs from Sync, so the unchanged value below proves that the call was ignored and
  // did not just set the same priority again.
  WebGLLoadUtility::TryChangeDownloadPriority(b.name, LoadPriority::WxSync);
  EXPECT_EQ(WebGLLoadUtility::ItemPriority(b.name), static_cast<int>(LoadPriority::Sync));
  ASSERT_TRUE(StepUntil([&] { return Answered("a"); }));
}

// A repeated request by one requester is reported as an error but not refused: its callback is
// kept, answered and given a reference.
TEST_F(DownloadTest, SameModuleTwiceIsLoggedButAnsweredTwice) {
  const TestBundle& b = AddBundle("twice");
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("a"), LoadPriority::Normal,
                                        LoadRequester::TexturePool);
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("a"), LoadPriority::Normal,
                                        LoadRequester::TexturePool);
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLLoadUtility] BigBug!!!, 同个模块在请求相同的资源加载 twice, 8, TexturePool"),
            1);
  // Dependence may ask for the same bundle repeatedly. The error count below stays at the one line
  // TexturePool caused.
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("dep"), LoadPriority::Normal,
                                        LoadRequester::Dependence);
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("dep"), LoadPriority::Normal,
                                        LoadRequester::Dependence);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "同个模块"), 1);
  ASSERT_TRUE(StepUntil([&] { return Answered("a", 2) && Answered("dep", 2); }));
  EXPECT_EQ(primary.Hits(b.path), 1);
  // Two callbacks from TexturePool and two from Dependence make four references, all from one
  // transfer.
  EXPECT_EQ(WebGLBundleCache::RefCount(b.name), 4);
}

TEST_F(DownloadTest, WithdrawingTheRequesterBitCancels) {
  const TestBundle& waiting = AddBundle("cancel/waiting");
  const TestBundle& running = AddBundle("cancel/running");
  WebGLLoadUtility::DownloadAssetBundle(waiting.name, Record("w1"), LoadPriority::Normal,
                                        LoadRequester::TexturePool);
  WebGLLoadUtility::DownloadAssetBundle(waiting.name, Record("w2"), LoadPriority::Normal,
                                        LoadRequester::MeshPool);
  // Each requester withdraws only its own interest. Once both have done so, the second call by
  // MeshPool finds nothing to withdraw and is logged as an error.
  WebGLLoadUtility::CancleDownload(waiting.name, LoadRequester::TexturePool);
  WebGLLoadUtility::CancleDownload(waiting.name, LoadRequester::MeshPool);
  WebGLLoadUtility::CancleDownload(waiting.name, LoadRequester::MeshPool);
  EXPECT_EQ(
      log.Count(
          Runtime::LogType::Error,
          "[WebGLLoadUtility] BigBug!!!, CancleDownload失败，未在下载该资源 cancel/waiting, 0, MeshPool"),
      1);
  // A name without any item gets a different message from an item whose requester has already
  // withdrawn.
  WebGLLoadUtility::CancleDownload("nothing", LoadRequester::MeshPool);
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLLoadUtility] BigBug!!!, CancleDownload失败，对应的Bundle并未在加载中, nothing"),
            1);
  // Cancelling runs no callback itself. The answers come from the next Update, so a caller is not
  // re-entered from inside CancleDownload.
  EXPECT_TRUE(answers.empty());
  WebGLLoadUtility::Update();
  ASSERT_TRUE(Answered("w1") && Answered("w2"));
  // Withdrawn askers are still answered, with Cancel and a null bundle, so code waiting on the
  // callback does not hang.
  EXPECT_EQ(answers["w1"][0].result, LoadResult::Cancel);
  EXPECT_EQ(answers["w2"][0].bundle, nullptr);
  EXPECT_EQ(answers["w2"][0].result, LoadResult::Cancel);
  EXPECT_EQ(WebGLLoadUtility::loadingCount(), 0);

  // Withdrawn while in flight: the transfer completes for everyone.
  primary.SetBehaviour(running.path, HttpBehaviour::Delay(200ms));
  WebGLLoadUtility::DownloadAssetBundle(running.name, Record("r"), LoadPriority::Normal,
                                        LoadRequester::TexturePool);
  // This Update starts the transfer, so the cancel that follows meets a running item and not a
  // waiting one.
  WebGLLoadUtility::Update();
  WebGLLoadUtility::CancleDownload(running.name, LoadRequester::TexturePool);
  ASSERT_TRUE(StepUntil([&] { return Answered("r"); }));
  EXPECT_EQ(answers["r"][0].result, LoadResult::Succ);
  // The item cancelled while waiting never reached the server.
  EXPECT_EQ(primary.Hits(waiting.path), 0);
}

// Fifteen transfers fill the limit. A waiting item whose file turns up in the disk cache needs no
// transfer, so it must complete even though no slot is free.
TEST_F(DownloadTest, DiskHitCompletesWhileFifteenTransfersRun) {
  std::vector<std::string> slow;
  for (int i = 0; i < 15; ++i) {
    const TestBundle& b = AddBundle("slow/" + std::to_string(i));
    // Held for the whole test, however slow the machine; tear-down aborts them.
    primary.SetBehaviour(b.path, HttpBehaviour::Delay(600s));
    slow.push_back(b.name);
  }
  const TestBundle& onDisk = AddBundle("ondisk", 256, false);
  const TestBundle& waiting = AddBundle("waiting");
  // High puts these fifteen ahead of the two Normal items, so they take all the transfer slots in
  // the first frame.
  for (const auto& name : slow) WebGLLoadUtility::DownloadAssetBundle(name, Record(name), LoadPriority::High);
  WebGLLoadUtility::DownloadAssetBundle(onDisk.name, Record("ondisk"), LoadPriority::Normal);
  WebGLLoadUtility::DownloadAssetBundle(waiting.name, Record("waiting"), LoadPriority::Normal);
  engine.RunFrame();
  EXPECT_EQ(WebGLLoadUtility::downloadingCount(), 15);
  // Its file is not on disk yet, so at this point it waits for a slot like any other item.
  EXPECT_FALSE(Answered("ondisk"));

  // The file appears only after the item was queued and passed over once, so the scheduler has to
  // look at the disk again for items that are still waiting.
  WriteFile(CacheFile(onDisk), onDisk.bytes);
  engine.RunFrame();
  ASSERT_TRUE(Answered("ondisk"));
  EXPECT_EQ(answers["ondisk"][0].result, LoadResult::Succ);
  // The answer comes from the scheduler step itself. Transferred bundles are answered in the poll
  // or write phase instead, as HighIsWrittenInTheTransferStepAndNormalInTheWriteStep shows.
  EXPECT_EQ(answers["ondisk"][0].phase, "scheduler");
  // The item without a file stays behind, since a sixteenth transfer may not start.
  EXPECT_TRUE(WebGLLoadUtility::IsWaiting(waiting.name));
  EXPECT_EQ(WebGLLoadUtility::downloadingCount(), 15);
  EXPECT_EQ(primary.Hits(onDisk.path), 0);
  EXPECT_EQ(primary.Hits(waiting.path), 0);
}

// The retry count is left as the fixture has it: one first try and ten retries make the eleven
// requests. Using up the last try ends the item and moves the update URL to the other server.
TEST_F(DownloadTest, ElevenFailuresGiveBadErrorAndSwitchToTheBackup) {
  const TestBundle& broken = AddBundle("broken");
  const TestBundle& later = AddBundle("later");
  // Nothing arrives: a network failure every time.
  primary.SetBehaviour(broken.path, HttpBehaviour::Reset());
  WebGLLoadUtility::DownloadAssetBundle(broken.name, Record("broken"), LoadPriority::Normal);
  // Eleven tries one after another need more time than the default wait.
  ASSERT_TRUE(StepUntil([&] { return Answered("broken"); }, 30s));
  EXPECT_EQ(primary.Hits(broken.path), 11);
  EXPECT_EQ(answers["broken"][0].result, LoadResult::BadError);
  EXPECT_EQ(answers["broken"][0].bundle, nullptr);
  // Each failed try logs one line, and each line carries the client address, so both counts equal
  // the number of tries.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "可能网络不好"), 11);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "clientIP:10.0.0.7"), 11);
  // The switch comes after the last try, so it does not rescue the broken item. It takes effect
  // for requests made afterwards, as the later bundle shows.
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), backup.Url());
  EXPECT_FALSE(fs::exists(CacheFile(broken)));

  WebGLLoadUtility::DownloadAssetBundle(later.name, Record("later"), LoadPriority::Normal);
  ASSERT_TRUE(StepUntil([&] { return Answered("later"); }));
  EXPECT_EQ(answers["later"][0].result, LoadResult::Succ);
  EXPECT_EQ(primary.Hits(later.path), 0);
  EXPECT_EQ(backup.Hits(later.path), 1);
}

// With two servers, a plain toggle per failure would go primary, backup, primary and end where it
// began. A failure may therefore switch only away from the URL it happened on, and only while that
// URL is still current.
TEST_F(DownloadTest, ItemsThatFailedOnOneUrlSwitchAwayFromItOnce) {
  const TestBundle& a = AddBundle("fail/a");
  const TestBundle& b = AddBundle("fail/b");
  const TestBundle& c = AddBundle("fail/c");
  for (const TestBundle* t : {&a, &b}) primary.SetBehaviour(t->path, HttpBehaviour::Reset());
  backup.SetBehaviour(c.path, HttpBehaviour::Reset());
  // Without retries the first failure is also the last, so each item ends after a single request.
  WebGLLoadUtility::SetMaxRetryCount(0);
  // Both start on the primary in one pass; each then ends its last try there.
  WebGLLoadUtility::DownloadAssetBundle(a.name, Record("a"));
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("b"));
  ASSERT_TRUE(StepUntil([&] { return Answered("a") && Answered("b"); }));
  // Two items failed on the primary, yet the URL moved one step: the second failure found it
  // already changed.
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), backup.Url());
  // A failure on the backup moves back to the primary.
  WebGLLoadUtility::DownloadAssetBundle(c.name, Record("c"));
  ASSERT_TRUE(StepUntil([&] { return Answered("c"); }));
  EXPECT_EQ(answers["c"][0].result, LoadResult::BadError);
  EXPECT_EQ(backup.Hits(c.path), 1);
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), primary.Url());
}

// The switch depends on the item having needed its last try, not on the result: the bundle arrives
// and the URL still moves on.
TEST_F(DownloadTest, SuccessOnTheLastTryStillSwitchesTheUrl) {
  const TestBundle& b = AddBundle("lasttry");
  // Ten failures use up tries 1 to 10. The eleventh is the last one allowed, and it gets the real
  // content.
  std::vector<HttpBehaviour> behaviours(10, HttpBehaviour::Status(404));
  behaviours.push_back(HttpBehaviour::Ok());
  primary.SetBehaviours(b.path, behaviours);
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("b"));
  ASSERT_TRUE(StepUntil([&] { return Answered("b"); }, 30s));
  EXPECT_EQ(answers["b"][0].result, LoadResult::Succ);
  EXPECT_EQ(primary.Hits(b.path), 11);
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), backup.Url());
}

// Content that arrives but is wrong in the same way on both tries is reported as ErrorFile, which
// tells it apart from the BadError of a network failure.
TEST_F(DownloadTest, TheSameWrongSizeOrDigestTwiceGivesErrorFile) {
  const TestBundle& size = AddBundle("wrong/size");
  const TestBundle& digest = AddBundle("wrong/md5");
  HttpBehaviour shortBody;
  // Ten bytes short, so the size check alone is enough to reject it.
  shortBody.body = size.bytes.substr(0, size.bytes.size() - 10);
  HttpBehaviour otherBytes;
  // The length is right and the size check passes, which leaves the md5 as the only thing that can
  // reject this body.
  otherBytes.body = std::string(digest.bytes.size(), 'x');
  // On both servers: whichever item ends first switches the URL, and the
  // other's retry may then go to the backup.
  for (TestSupport::HttpTestServer* server : {&primary, &backup}) {
    server->SetBehaviour(size.path, shortBody);
    server->SetBehaviour(digest.path, otherBytes);
  }
  // One retry gives two tries, the fewest in which the same wrong content can be seen twice. A
  // single mismatch ends in BadError, as AnUnknownSizeIsCheckedByMd5Alone shows.
  WebGLLoadUtility::SetMaxRetryCount(1);

  WebGLLoadUtility::DownloadAssetBundle(size.name, Record("size"));
  WebGLLoadUtility::DownloadAssetBundle(digest.name, Record("md5"));
  ASSERT_TRUE(StepUntil([&] { return Answered("size") && Answered("md5"); }));
  EXPECT_EQ(answers["size"][0].result, LoadResult::ErrorFile);
  EXPECT_EQ(answers["md5"][0].result, LoadResult::ErrorFile);
  // The hits are summed over both servers because it is not fixed which of them gets the retry.
  // Only the total of two tries is certain.
  EXPECT_EQ(primary.Hits(size.path) + backup.Hits(size.path), 2);
  EXPECT_EQ(primary.Hits(digest.path) + backup.Hits(digest.path), 2);
  // The size message appears once for the two short bodies, while the md5 message appears for each
  // of the two wrong digests.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "可能出Bug，文件大小对不上"), 1);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "md5不一致"), 2);
  // Nothing unverified reached the disk, and no temporary was left behind.
  EXPECT_EQ(FilesUnder(persistent.path()), std::vector<std::string>{});
}

// Seeing the same wrong size twice does not end the item while tries remain. ErrorFile is only the
// answer when they run out; here the third try succeeds.
TEST_F(DownloadTest, ErrorFileIsRetriedLikeAnyFailure) {
  const TestBundle& b = AddBundle("retried");
  HttpBehaviour shortBody;
  shortBody.body = b.bytes.substr(0, 20);
  primary.SetBehaviours(b.path, {shortBody, shortBody, HttpBehaviour::Ok()});
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("b"));
  ASSERT_TRUE(StepUntil([&] { return Answered("b"); }));
  EXPECT_EQ(answers["b"][0].result, LoadResult::Succ);
  EXPECT_EQ(primary.Hits(b.path), 3);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "可能出Bug"), 1);
  // Success on the third of eleven tries leaves the last one unused, so the URL stays on the
  // primary.
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), primary.Url());
}

TEST_F(DownloadTest, VerifiedBytesThatDoNotOpenAreAFailure) {
  // Right size and right md5, but no bundle.
  const std::string junk(300, 'j');
  // The server path is the bundle name, an underscore, the md5 and the extension. It must match
  // what the scheduler builds from the manifest line below.
  primary.SetContent("/junk_" + Md5Hex(junk) + ".ab", junk);
  // The digest is the real one and 300 is the true length, so both checks pass and the failure can
  // only come from opening the file.
  manifestLines.push_back("junk " + Md5Hex(junk) + " 300 1");
  ParseManifest();
  WebGLLoadUtility::SetMaxRetryCount(2);
  WebGLLoadUtility::DownloadAssetBundle("junk", Record("junk"), LoadPriority::High);
  ASSERT_TRUE(StepUntil([&] { return Answered("junk"); }));
  EXPECT_EQ(answers["junk"][0].result, LoadResult::ErrorFile);
  EXPECT_EQ(answers["junk"][0].bundle, nullptr);
  // Two retries make three tries: a file that does not open is downloaded again like any other
  // failure.
  EXPECT_EQ(primary.Hits("/junk_" + Md5Hex(junk) + ".ab"), 3);
  // A file left here would have the right size and would be found by later cache lookups, although
  // it can never be opened.
  EXPECT_FALSE(fs::exists(persistent.path() / ("junk_" + Md5Hex(junk) + ".ab")));
  EXPECT_EQ(WebGLBundleCache::Count(), 0);
}

// The download and the file are fine, but the bundle cache cannot hold the result. The asker must
// then get a failure with a null bundle, not a bundle that nobody counts references for.
TEST_F(DownloadTest, ABundleTheCacheRefusesIsAFailure) {
  const TestBundle& b = AddBundle("refused");
  // The request has to come before the stop, so the item is already queued when the cache goes
  // away and the refusal happens at completion.
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("b"), LoadPriority::High);
  WebGLBundleCache::OnGameStop();  // not initialised any more: nothing can be cached
  ASSERT_TRUE(StepUntil([&] { return Answered("b"); }));
  EXPECT_EQ(answers["b"][0].result, LoadResult::ErrorFile);
  EXPECT_EQ(answers["b"][0].bundle, nullptr);
  // The refused bundle was not left open.
  EXPECT_TRUE(Runtime::AssetBundle::GetAllLoadedAssetBundles().empty());
}

// The priority decides which step finishes a transfer: High is written and answered while
// transfers are polled, and the UIRawImage item is left for the write step.
TEST_F(DownloadTest, HighIsWrittenInTheTransferStepAndNormalInTheWriteStep) {
  const TestBundle& high = AddBundle("prio/high");
  const TestBundle& normal = AddBundle("prio/normal");
  WebGLLoadUtility::DownloadAssetBundle(high.name, Record("high"), LoadPriority::High);
  WebGLLoadUtility::DownloadAssetBundle(normal.name, Record("normal"), LoadPriority::UIRawImage);
  ASSERT_TRUE(StepUntil([&] { return Answered("high") && Answered("normal"); }));
  EXPECT_EQ(answers["high"][0].phase, "poll");
  EXPECT_EQ(answers["normal"][0].phase, "write");
  EXPECT_EQ(answers["normal"][0].result, LoadResult::Succ);
  EXPECT_EQ(ReadFile(CacheFile(normal)), normal.bytes);
  // The listing is compared as a whole, so it also proves that no temporary file stays behind on
  // either way of writing.
  EXPECT_EQ(FilesUnder(persistent.path()),
            (std::vector<std::string>{WebGLLoadCache::CacheFileName(high.name, high.md5, ".ab", false),
                                      WebGLLoadCache::CacheFileName(normal.name, normal.md5, ".ab", false)}));
}

// The size from the manifest is checked before a cached file is used, so a truncated file leads to
// a new download that replaces it.
TEST_F(DownloadTest, ACachedFileOneByteShortIsDownloadedAgain) {
  const TestBundle& b = AddBundle("short");
  WriteFile(CacheFile(b), b.bytes.substr(0, b.bytes.size() - 1));
  // A packaged copy is not used while the short file is there.
  WriteFile(packaged.path() / "AssetBundle" / WebGLLoadCache::CacheFileName(b.name, b.md5, ".ab", false),
            b.bytes);
  // The packaged copy has to be listed here to count as packaged. Without this line the test would
  // not show that a listed copy is passed over.
  WriteFile(packaged.path() / "file_list.txt",
            "AssetBundle/" + WebGLLoadCache::CacheFileName(b.name, b.md5, ".ab", false) + "\n");
  // The list was written after the fixture's set-up, so it has to be read again before the
  // request.
  WebGLLoadCache::Initialize();

  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("b"), LoadPriority::High);
  ASSERT_TRUE(StepUntil([&] { return Answered("b"); }));
  EXPECT_EQ(answers["b"][0].result, LoadResult::Succ);
  // One hit proves that neither the short file nor the packaged copy was accepted.
  EXPECT_EQ(primary.Hits(b.path), 1);
  EXPECT_EQ(ReadFile(CacheFile(b)), b.bytes);
  // Writing over an existing cache file is logged as an error, yet the write goes through, as the
  // full contents checked above show.
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLLoadCache] WriteCache BigBugg!!! Write File Repeat " + CacheFile(b).string()),
            1);
}

// A size of zero means unknown and turns off the size check only. The md5 is still required, both
// for a file found on disk and for a downloaded body.
TEST_F(DownloadTest, AnUnknownSizeIsCheckedByMd5Alone) {
  const TestBundle& b = AddBundle("unknown/size");
  // Of the right length, but not the bundle: with no size to go by, the md5 decides.
  WriteFile(CacheFile(b), std::string(b.bytes.size(), 'x'));
  // This overload takes md5, extension and size from the caller. The 0 replaces the size the
  // manifest would give.
  WebGLLoadUtility::DownloadAssetBundle(b.name, b.md5, ".ab", 0, Record("b"), LoadPriority::High);
  ASSERT_TRUE(StepUntil([&] { return Answered("b"); }));
  EXPECT_EQ(answers["b"][0].result, LoadResult::Succ);
  // The cached file has the right length, so this download can only come from the md5 check having
  // refused it.
  EXPECT_EQ(primary.Hits(b.path), 1);
  EXPECT_EQ(ReadFile(CacheFile(b)), b.bytes);
  // A direct read with unknown size now accepts the new file and returns the bundle that is
  // already open, not a second one.
  EXPECT_EQ(WebGLLoadCache::TryReadCache(b.name, b.md5, ".ab", false, 0), answers["b"][0].bundle);

  // A body of unknown size still has to match the md5.
  const TestBundle& wrong = AddBundle("unknown/wrong");
  HttpBehaviour otherBytes;
  otherBytes.body = std::string(wrong.bytes.size(), 'x');
  primary.SetBehaviour(wrong.path, otherBytes);
  // Without retries there is a single mismatch, which is answered with BadError. ErrorFile needs
  // the same wrong content twice.
  WebGLLoadUtility::SetMaxRetryCount(0);
  WebGLLoadUtility::DownloadAssetBundle(wrong.name, wrong.md5, ".ab", 0, Record("wrong"));
  ASSERT_TRUE(StepUntil([&] { return Answered("wrong"); }));
  EXPECT_EQ(answers["wrong"][0].result, LoadResult::BadError);
  EXPECT_FALSE(fs::exists(CacheFile(wrong)));
}

TEST_F(DownloadTest, PackagedCopyIsOpenedWhenNothingIsCached) {
  const TestBundle& b = AddBundle("packaged", 256, false);
  const std::string relative = "AssetBundle/" + WebGLLoadCache::CacheFileName(b.name, b.md5, ".ab", false);
  // Any size: packaged copies are not checked.
  WriteFile(packaged.path() / relative, b.bytes);
  // Blank lines and an unrelated entry surround the real one, to show that the reader copes with
  // both.
  WriteFile(packaged.path() / "file_list.txt", "\nother\n" + relative + "\n\n");
  WebGLLoadCache::Initialize();
  EXPECT_TRUE(WebGLLoadCache::IsInStreamingAssets(relative));
  // The blank lines in the list must not become entries, or an empty path would count as packaged.
  EXPECT_FALSE(WebGLLoadCache::IsInStreamingAssets(""));

  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("b"));
  // One Update is enough, since opening a packaged copy needs no transfer.
  WebGLLoadUtility::Update();
  ASSERT_TRUE(Answered("b"));
  EXPECT_EQ(answers["b"][0].result, LoadResult::Succ);
  EXPECT_EQ(primary.TotalHits(), 0);
}

TEST_F(DownloadTest, LuaBundleRequestedTwiceIsDownloadedTwiceAndOpenedOnce) {
  const std::string bytes = MakeBundle("lua/login_ab");
  const std::string md5 = Md5Hex(bytes);
  // Lua bundles have their own folder, LuaAssetBundle, both on the server and in the disk cache
  // checked further down.
  const std::string path = "/LuaAssetBundle/lua/login_ab_" + md5 + ".ab";
  primary.SetContent(path, bytes);
  const auto size = static_cast<std::int32_t>(bytes.size());
  // Lua requests are never merged: two items, two transfers.
  WebGLLoadUtility::DownloadLuaAssetBundle("lua/login_ab", md5, size, Record("first"));
  WebGLLoadUtility::DownloadLuaAssetBundle("lua/login_ab", md5, size, Record("second"));
  EXPECT_EQ(WebGLLoadUtility::waitingCount(), 2);
  ASSERT_TRUE(StepUntil([&] { return Answered("first") && Answered("second"); }));
  EXPECT_EQ(primary.Hits(path), 2);
  EXPECT_EQ(answers["first"][0].result, LoadResult::Succ);
  EXPECT_EQ(answers["second"][0].result, LoadResult::Succ);
  // The second transfer ends when the bundle is already open. It must share that bundle and add a
  // reference, which is why the count is 2 with only one bundle loaded.
  EXPECT_EQ(answers["first"][0].bundle, answers["second"][0].bundle);
  EXPECT_EQ(WebGLBundleCache::RefCount("lua/login_ab"), 2);
  EXPECT_EQ(Runtime::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
  EXPECT_TRUE(fs::exists(persistent.path() / "LuaAssetBundle" / "lua" / ("login_ab_" + md5 + ".ab")));
  EXPECT_EQ(WebGLLoadUtility::loadingCount(), 0);
  // The second completion is a normal case for Lua bundles and must not be reported as caching the
  // same bundle twice.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "重复Cache"), 0);

  // Once the file is cached, a third request opens nothing new and downloads nothing.
  WebGLLoadUtility::DownloadLuaAssetBundle("lua/login_ab", md5, size, Record("third"));
  WebGLLoadUtility::Update();
  ASSERT_TRUE(Answered("third"));
  EXPECT_EQ(answers["third"][0].bundle, answers["first"][0].bundle);
  EXPECT_EQ(primary.Hits(path), 2);
  EXPECT_EQ(WebGLBundleCache::RefCount("lua/login_ab"), 3);
}

// Whatever the reason for a refusal, the callback runs exactly once and inside the call, so no
// asker is left waiting. No step is run before these answers are checked.
TEST_F(DownloadTest, RefusalsAnswerOnce) {
  const TestBundle& b = AddBundle("refusals");
  WebGLLoadUtility::DownloadAssetBundle("absent", Record("absent"));
  ASSERT_TRUE(Answered("absent"));
  EXPECT_EQ(answers["absent"][0].result, LoadResult::NotExists);
  // The md5 in the message is empty because there is no manifest entry to take it from.
  EXPECT_EQ(
      log.Count(
          Runtime::LogType::Error,
          "[WebGLLoadUtility] DownloadAssetBundle失败，加载的bundle不在manifest中 bundleName=absent, md5="),
      1);
  // Lua requests bring their own md5 and do not look in the manifest, so an empty md5 is what gets
  // refused here.
  WebGLLoadUtility::DownloadLuaAssetBundle("lua/x", "", 10, Record("lua"));
  // at(0) throws when there is no answer. Plain indexing into an empty vector would be undefined
  // behaviour.
  EXPECT_EQ(answers["lua"].at(0).result, LoadResult::NotExists);

  // Names from the manifest never leave the cache folder.
  manifestLines.push_back("../escape " + b.md5 + " 10 1");
  manifestLines.push_back("/abs " + b.md5 + " 10 1");
  ParseManifest();
  // Joined to the cache folder, the first name climbs out of it. The second is an absolute path,
  // which replaces the folder altogether when std::filesystem joins them.
  WebGLLoadUtility::DownloadAssetBundle("../escape", Record("escape"));
  WebGLLoadUtility::DownloadAssetBundle("/abs", Record("abs"));
  EXPECT_EQ(answers["escape"].at(0).result, LoadResult::NotExists);
  EXPECT_EQ(answers["abs"].at(0).result, LoadResult::NotExists);
  // Nor do they take the shape of a download temporary.
  WebGLLoadUtility::DownloadAssetBundle(b.name, b.md5, ".ab.part-1-2", 0, Record("temporary"));
  EXPECT_EQ(answers["temporary"].at(0).result, LoadResult::NotExists);

  // After Clear the scheduler counts as not initialised. Requests are then answered with BadError
  // instead of being queued for a later Initialize.
  WebGLLoadUtility::Clear();
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("cleared"));
  WebGLLoadUtility::DownloadLuaAssetBundle(b.name, b.md5, 10, Record("clearedLua"));
  EXPECT_EQ(answers["cleared"].size(), 1u);
  EXPECT_EQ(answers["cleared"][0].result, LoadResult::BadError);
  EXPECT_EQ(answers["clearedLua"].at(0).result, LoadResult::BadError);
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLLoadUtility] BigBug!!!, DownloadAssetBundle失败，未初始化 refusals"),
            1);
  // A few frames give a wrongly queued request the chance to reach the server before the hits are
  // checked.
  for (int i = 0; i < 3; ++i) engine.RunFrame();
  EXPECT_EQ(primary.TotalHits(), 0);
}

// A transfer started before Clear may finish after the next Initialize. Its result must not reach
// the old callback, the new item of the same name or the new counters.
TEST_F(DownloadTest, TransfersThatOutliveClearAreDropped) {
  const TestBundle& b = AddBundle("stale");
  // The delay keeps the old transfer open across Clear and Initialize.
  primary.SetBehaviour(b.path, HttpBehaviour::Delay(200ms));
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("old"), LoadPriority::High);
  WebGLLoadUtility::Update();
  EXPECT_EQ(WebGLLoadUtility::downloadingCount(), 1);
  WebGLLoadUtility::Clear();
  // Clear resets the count at once, although the server has not answered yet.
  EXPECT_EQ(WebGLLoadUtility::downloadingCount(), 0);
  WebGLLoadUtility::Initialize("10.0.0.8");
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("new"), LoadPriority::High);
  ASSERT_TRUE(StepUntil([&] { return Answered("new"); }));
  // The extra frames let the old transfer's completion arrive, so the checks below cover the time
  // after it.
  for (int i = 0; i < 10; ++i) engine.RunFrame();
  EXPECT_FALSE(Answered("old"));
  // The late completion must not lower a count that was already reset, which would make it
  // negative.
  EXPECT_EQ(WebGLLoadUtility::downloadingCount(), 0);
  // Only the new request holds a reference.
  EXPECT_EQ(WebGLBundleCache::RefCount(b.name), 1);
}

// Both files are on disk, so one Update could finish both items in the same pass. The first
// callback empties the queue while Update is still working through it, so the pass has to stop
// there.
TEST_F(DownloadTest, ClearInsideACompletionEndsThePass) {
  const TestBundle& a = AddBundle("clear/a", 256, false);
  const TestBundle& c = AddBundle("clear/c", 256, false);
  WriteFile(CacheFile(a), a.bytes);
  WriteFile(CacheFile(c), c.bytes);
  WebGLLoadUtility::DownloadAssetBundle(a.name,
                                        [](Runtime::AssetBundle*, LoadResult) { WebGLLoadUtility::Clear(); });
  WebGLLoadUtility::DownloadAssetBundle(c.name, Record("c"));
  WebGLLoadUtility::Update();
  // Items dropped by Clear get no answer at all, not even Cancel.
  EXPECT_FALSE(Answered("c"));
  EXPECT_EQ(WebGLLoadUtility::waitingCount(), 0);
}

TEST_F(DownloadTest, StealDownload) {
  const TestBundle& dep = AddBundle("steal/dep");
  manifestLines.push_back("steal/main " + dep.md5 + " 1 1 steal/dep");
  const TestBundle& main = AddBundle("steal/root");
  // AddBundle has just added its own line for the root at the end. It is replaced by one that also
  // names steal/dep as a dependency, so stealing the root must fetch both.
  manifestLines.back() = "steal/root " + main.md5 + " " + std::to_string(main.bytes.size()) + " 1 steal/dep";
  ParseManifest();

  std::vector<std::pair<std::string, bool>> calls;
  auto callback = [&](const std::string& name, bool ok) { calls.emplace_back(name, ok); };
  // An unknown name is answered inside the call with false, and nothing is queued.
  EXPECT_FALSE(WebGLLoadUtility::StealDownload("unknown", true, callback));
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"unknown", false}}));

  EXPECT_TRUE(WebGLLoadUtility::StealDownload(main.name, true, callback, 0));
  EXPECT_EQ(WebGLLoadUtility::ItemPriority(main.name), static_cast<int>(LoadPriority::Steal));
  // One callback covers the root and its dependency together, so the list grows from one entry to
  // two and not to three.
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
  EXPECT_TRUE(calls[1].second);
  // Released at once: both queued for unloading with no references left.
  EXPECT_EQ(WebGLBundleCache::RefCount(main.name), -1);
  EXPECT_EQ(WebGLBundleCache::RefCount(dep.name), -1);

  // Everything requested before: nothing to do.
  EXPECT_FALSE(WebGLLoadUtility::StealDownload(main.name, true, callback, 5));
  // The return value tells whether anything was queued, not whether it worked. Here it is false
  // while the callback reports true; for the unknown name both were false.
  EXPECT_EQ(calls.back(), (std::pair<std::string, bool>{main.name, true}));
}

// With a cache time the stolen bundle keeps one reference until that time has passed, and only
// then is it released for unloading.
TEST_F(DownloadTest, StealDownloadKeepsBundlesForTheCacheTime) {
  const TestBundle& b = AddBundle("steal/kept");
  bool done = false;
  EXPECT_TRUE(WebGLLoadUtility::StealDownload(
      b.name, false, [&](const std::string&, bool ok) { done = ok; }, 2.0f));
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_EQ(WebGLBundleCache::RefCount(b.name), 1);
  // The reference is held by the delayed release, so it goes away without any call from the test.
  EXPECT_EQ(WebGLBundleCache::DelayedCount(), 1);
  // Enough frames for the two seconds of cache time to run out.
  for (int i = 0; i < 70; ++i) engine.RunFrame();
  EXPECT_EQ(WebGLBundleCache::RefCount(b.name), -1);
}

// The timeout is the size divided by 70000, rounded down: 1400000 gives 20, 769999 gives 10 and
// 770000 gives 11.
TEST_F(DownloadTest, TimeoutGrowsWithSize) {
  EXPECT_EQ(WebGLLoadUtility::CalTimeoutBySize(1400000), 20);
  EXPECT_EQ(WebGLLoadUtility::CalTimeoutBySize(700000), 10);
  EXPECT_EQ(WebGLLoadUtility::CalTimeoutBySize(769999), 10);
  EXPECT_EQ(WebGLLoadUtility::CalTimeoutBySize(770000), 11);
}

// The request still goes out and reaches the server once. It is the result that is turned into a
// failure, which without retries ends in BadError.
TEST_F(DownloadTest, DebugNetOffFailsEveryTransfer) {
  const TestBundle& b = AddBundle("netoff");
  WebGLLoadUtility::DebugNetOff();
  WebGLLoadUtility::SetMaxRetryCount(0);
  WebGLLoadUtility::DownloadAssetBundle(b.name, Record("b"));
  ASSERT_TRUE(StepUntil([&] { return Answered("b"); }));
  EXPECT_EQ(answers["b"][0].result, LoadResult::BadError);
  EXPECT_EQ(primary.Hits(b.path), 1);
}

}  // namespace
}  // namespace AssetsTest
