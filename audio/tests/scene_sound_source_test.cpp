// Scene sound sources over the packed fixture bundles: template instances
// whose sources load their definitions through the asset pools and play
// them through the sound manager; disabling, re-enabling, empty names, and
// the references they hold. Also the audio records as a bundle gives them.
#include "audio/webgl_wx_audio_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "assets/pools/asset_load_pools.h"
#include "assets/pools/game_objects.h"
#include "assets/pools/prefab_pools.h"
#include "assets/tests/pool_fixture.h"
#include "audio/audio_manager.h"
#include "audio/audio_single_controller.h"
#include "audio/audio_types.h"
#include "audio/webgl_wx_audio_setting.h"
#include "runtime/audio/audio_mixer.h"

namespace AudioTest {
namespace {

namespace fs = std::filesystem;
using SrpEngine::WebGL::AssetLoadPools;
using SrpEngine::WebGL::GameObjects;
using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::PrefabPools;
using Vantor::AudioManager;

// Puts sound sources on template instances and follows them, frame by frame, through the asset
// pools to the sound manager. SetUp serves the bundles listed in the manifest and notes the
// reference count. A test then makes an instance with Speaker, steps frames until the wanted clip
// is heard, and compares references, controllers and started sources with the numbers noted
// before. The pools and the manager are reached through static functions and so outlive a single
// fixture object, which is why TearDown stops the pools. The last test reads the audio records
// straight from a bundle opened in memory.
const fs::path kServer = fs::path(GAME_TEST_DATA_DIR) / "server";

// A file that cannot be opened gives an empty string, not an error, so callers have to check what
// they read. Binary mode keeps the bundle bytes unchanged on each platform.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SceneSoundSourceTest : public AssetsTest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    Vantor::RegisterAudioTypes();
    PrefabPools::Instance().Initialize();
    // The list holds a plain pointer into the template pools, so TearDown empties it before the
    // base fixture goes down.
    steppedPools.push_back(&PrefabPools::Instance().pools);
    AssetLoadPools::Initialize();
    // Within a frame the asset loads are updated before the game objects. Both updates are static,
    // so the hook captures nothing from the fixture.
    engine.AddBeforeFrameHook([] {
      AssetLoadPools::Update();
      GameObjects::Update();
    });
    GameObjects::Initialize();
    // Every packed bundle, served under its manifest name.
    const std::string manifest = ReadFile(kServer / "AssetBundle.txt_1.txt");
    // A fatal assertion leaves SetUp at once and the test body is skipped, but TearDown still
    // runs.
    ASSERT_FALSE(manifest.empty()) << kServer;
    std::istringstream lines(manifest);
    // Only the first two fields of a line are used. A line starting "sound/defs 1a2b" reads the
    // file sound/defs_1a2b.ab and serves it as sound/defs.
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string name, md5;
      fields >> name >> md5;
      source.Serve(name, ReadFile(kServer / (name + "_" + md5 + ".ab")));
    }
    ASSERT_TRUE(SrpEngine::WebGL::WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(manifest));
    // Taken before any template is loaded, so a test can say baseline + 1 for one held definition,
    // whatever the count was at the start.
    baseline = AssetLoadPools::ReferenceCount();
  }
  // Stops in the reverse order of SetUp: instances first, then asset loads, then the template
  // pools.
  void TearDown() override {
    GameObjects::OnGameStop();
    AssetLoadPools::OnGameStop();
    PrefabPools::Instance().OnGameStop();
    steppedPools.clear();
    PoolTest::TearDown();
  }

  // The instance of a template of sound/speakers, active.
  Runtime::GameObject* Speaker(const std::string& prefab) {
    Runtime::GameObject* made = nullptr;
    // The instance may arrive some frames later, so the callback stores it in a local that the
    // wait below watches. If it never comes, the expectation fails without ending the test and
    // null is returned; some callers therefore assert on the result.
    GameObjects::Create("sound/speakers", prefab, false,
                        [&made](std::uint64_t, Runtime::GameObject* go, const std::any&) { made = go; },
                        LoadPriority::Normal);
    EXPECT_TRUE(FramesUntil([&] { return made != nullptr; })) << prefab;
    return made;
  }
  static WebGLWXAudioSource* SourceOn(Runtime::GameObject* go) { return go->GetComponent<WebGLWXAudioSource>(); }
  // The manager's controller that plays, when exactly one does.
  static Vantor::AudioSingleController* Playing() {
    // Without a manager nothing can be playing, so the answer is null and Instance() is not
    // called.
    if (!AudioManager::InstanceExisted()) return nullptr;
    AudioManager* manager = AudioManager::Instance();
    Vantor::AudioSingleController* found = nullptr;
    for (int i = 0; i < manager->ControllerCount(); ++i) {
      auto* c = dynamic_cast<Vantor::AudioSingleController*>(manager->ControllerAt(i));
      if (c && c->IsPlaying()) {
        // Two sounds at once give null, just as silence does. UntilPlaying therefore also waits
        // for any overlap to end and cannot succeed while a second sound is still heard.
        if (found) return nullptr;
        found = c;
      }
    }
    return found;
  }
  // A missing controller, source or clip gives an empty name, so the check can run in frames where
  // nothing plays yet.
  static std::string ClipOf(Vantor::AudioSingleController* c) {
    return c && c->Source() && c->Source()->clip() ? c->Source()->clip()->name() : "";
  }
  bool UntilPlaying(const std::string& clip) {
    return FramesUntil([&] { return ClipOf(Playing()) == clip; });
  }

  int baseline = 0;
};

TEST_F(SceneSoundSourceTest, EnablingPlaysTheDefinitionAtTheOrigin) {
  Runtime::GameObject* go = Speaker("theme_speaker.prefab");
  // Moves the instance away from the origin, so that the position check on the playing source
  // shows that the sound does not take its speaker's place.
  go->transform()->SetPosition(Runtime::Vector3(7, 8, 9));
  WebGLWXAudioSource* speaker = SourceOn(go);
  ASSERT_NE(speaker, nullptr);
  // The stored fields came with the template.
  EXPECT_EQ(speaker->path, "sound/theme");
  EXPECT_TRUE(speaker->isLoop);
  EXPECT_EQ(speaker->startTime, 1.5f);
  EXPECT_EQ(speaker->endTime, 9.5f);
  EXPECT_FALSE(speaker->stopAudioOnDisable);
  EXPECT_EQ(speaker->audioID, 7);
  // Two ids tell the state of the load: this one is set while the answer is awaited, and once the
  // definition is there it is zero and loadedAudioAssetTaskId is set instead.
  EXPECT_NE(speaker->loadingAudioAssetTaskId, 0u);
  ASSERT_TRUE(UntilPlaying("theme"));
  EXPECT_EQ(speaker->loadingAudioAssetTaskId, 0u);
  EXPECT_NE(speaker->loadedAudioAssetTaskId, 0u);
  ASSERT_TRUE(speaker->audioItem);
  EXPECT_EQ(speaker->audioItem->name(), "theme");
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline + 1);

  Runtime::AudioSource* source = Playing()->Source();
  EXPECT_EQ(source->transform()->position(), Runtime::Vector3(0, 0, 0));
  EXPECT_TRUE(source->loop());
  EXPECT_FLOAT_EQ(source->volume(), 0.5f);
  ASSERT_NE(source->outputAudioMixerGroup(), nullptr);
  EXPECT_EQ(source->outputAudioMixerGroup()->name(), "Music");
  ASSERT_NE(Playing()->GetAudioMixer(), nullptr);
  EXPECT_EQ(Playing()->GetAudioMixer()->groupNames(), (std::vector<std::string>{"Music", "Sfx"}));
  EXPECT_TRUE(WebGLWXAudioSource::LoadAudioDelegate());

  // Destroyed: the reference goes back, the shared completion is dropped,
  // the sound plays on.
  Runtime::Object::DestroyImmediate(go);
  // Checked before another frame runs, so the reference has to be returned within DestroyImmediate
  // itself.
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline);
  EXPECT_FALSE(WebGLWXAudioSource::LoadAudioDelegate());
  // A few frames give a stop that is put off to a later update the chance to show. The sound may
  // go on because stopAudioOnDisable is false.
  Frames(3);
  EXPECT_EQ(ClipOf(Playing()), "theme");
}

TEST_F(SceneSoundSourceTest, EmptyNamesAreLoggedAndStillSilenceTheManager) {
  ASSERT_NE(Speaker("theme_speaker.prefab"), nullptr);
  ASSERT_TRUE(UntilPlaying("theme"));
  // Counted while the theme speaker still holds its definition, so the unchanged count at the end
  // means that the mute speaker took no reference and the silenced one kept its own.
  const int references = AssetLoadPools::ReferenceCount();
  Runtime::GameObject* mute = Speaker("mute_speaker.prefab");
  // Named as the instance was when it came alive, inside the copy.
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      " AssetBundleName AssetName is nullMuteSpeaker(Clone) AssetName:AssetBundleName:"))
      << ::testing::PrintToString(log.Texts(Runtime::LogType::Error));
  EXPECT_EQ(SourceOn(mute)->loadingAudioAssetTaskId, 0u);
  Frames(2);
  EXPECT_EQ(AudioManager::Instance()->ControllerCount(), 0);
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), references);
}

TEST_F(SceneSoundSourceTest, DisablingBeforeTheAnswerMeansNoSoundLater) {
  // Holds back only the bundle with the definitions, so the instance is already there while its
  // sound is still loading.
  source.delays["sound/defs"] = 6;
  Runtime::GameObject* go = Speaker("theme_speaker.prefab");
  WebGLWXAudioSource* speaker = SourceOn(go);
  ASSERT_NE(speaker->loadingAudioAssetTaskId, 0u);
  // The counter covers all sources, so the test compares it with this earlier value and not with
  // zero.
  const std::int64_t started = Runtime::AudioSource::StartedCount();
  go->SetActive(false);
  EXPECT_EQ(speaker->loadingAudioAssetTaskId, 0u);
  // Time for the late answer to come in. The checks below then show that it started nothing and
  // that its reference did not stay behind.
  Frames(20);
  EXPECT_EQ(Runtime::AudioSource::StartedCount(), started);
  EXPECT_EQ(AudioManager::Instance()->ControllerCount(), 0);
  EXPECT_FALSE(speaker->audioItem);
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline);
}

TEST_F(SceneSoundSourceTest, TheNextSourceReplacesWhatWasSounding) {
  ASSERT_NE(Speaker("theme_speaker.prefab"), nullptr);
  ASSERT_TRUE(UntilPlaying("theme"));
  // Kept from before the second speaker exists, because Playing() will no longer lead to this
  // source once its sound is stopped.
  Runtime::AudioSource* theme = Playing()->Source();
  Runtime::GameObject* horn = Speaker("horn_speaker.prefab");
  EXPECT_FALSE(theme->isPlaying()) << "the second enable did not stop the first sound";
  ASSERT_TRUE(UntilPlaying("horn"));
  EXPECT_EQ(AudioManager::Instance()->ControllerCount(), 1);
  EXPECT_EQ(AudioManager::Instance()->sourcePool()->FreeCount(), 0) << "the freed source was reused";
  // The theme has been silenced, yet its speaker still holds the definition: references follow the
  // enabled speakers, not the sounds.
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline + 2);
  Runtime::Object::DestroyImmediate(horn);
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline + 1);
}

TEST_F(SceneSoundSourceTest, SwitchingOffAndOnReplaysAfresh) {
  Runtime::GameObject* go = Speaker("theme_speaker.prefab");
  WebGLWXAudioSource* speaker = SourceOn(go);
  ASSERT_TRUE(UntilPlaying("theme"));
  Vantor::AudioSingleController* first = Playing();
  const std::uint64_t firstSerial = speaker->loadedAudioAssetTaskId;
  // The play position must be past 1.9 here, so the later reading below 0.5 can only come from a
  // new start and not from the old sound going on.
  Wait(2.0);
  EXPECT_GT(first->Source()->time(), 1.9f);
  go->SetActive(false);
  EXPECT_EQ(speaker->loadedAudioAssetTaskId, 0u);
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline);
  Frames(1);
  EXPECT_EQ(Playing(), first) << "disabling stopped the sound";
  const std::int64_t started = Runtime::AudioSource::StartedCount();
  go->SetActive(true);
  // No frame has passed since SetActive(true), so enabling itself silences the old sound, before
  // the new one is heard.
  EXPECT_FALSE(first->IsPlaying());
  ASSERT_TRUE(FramesUntil([&] { return Playing() && Playing() != first; }));
  EXPECT_EQ(ClipOf(Playing()), "theme");
  EXPECT_LT(Playing()->Source()->time(), 0.5f);
  // Exactly one more start: enabling again must not play the definition twice.
  EXPECT_EQ(Runtime::AudioSource::StartedCount(), started + 1);
  // A new serial shows that the definition was asked for again after the first reference went
  // back.
  EXPECT_NE(speaker->loadedAudioAssetTaskId, firstSerial);
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline + 1);
  Runtime::Object::DestroyImmediate(go);
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline);
}

TEST_F(SceneSoundSourceTest, AnAnswerForAGoneSourceIsLoggedAndGivenBack) {
  std::uint64_t serial = 0;
  Runtime::Object* asset = nullptr;
  // The test loads the definition under its own serial, so there is one real reference for the
  // completion to give back when it is called by hand with that serial.
  serial = SrpEngine::WebGL::WebGLRes::ApplyForSerialId();
  AssetLoadPools::LoadAsset(serial, "sound/defs", "horn.asset", Vantor::AudioItem::StaticType(),
                            LoadPriority::High,
                            [&asset](std::uint64_t, const std::string&, const std::string&, Runtime::Object* a,
                                     const std::any&) { asset = a; });
  ASSERT_TRUE(FramesUntil([&] { return asset != nullptr; }));
  ASSERT_EQ(AssetLoadPools::ReferenceCount(), baseline + 1);
  Runtime::GameObject* go = Runtime::GameObject::Create("Gone");
  // The Ref is made while the component lives and passed on after its object is destroyed, which
  // is how a late answer meets a source that is gone.
  Runtime::Ref<WebGLWXAudioSource> gone(go->AddComponent<WebGLWXAudioSource>());
  Runtime::Object::DestroyImmediate(go);
  WebGLWXAudioSource::StaticLoadAudioAssetResult(serial, "sound/defs", "horn.asset", asset, std::any(gone));
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      "StaticLoadAudioAssetResult not attachObjectAudioPlay sound/defs, horn.asset"));
  EXPECT_EQ(AssetLoadPools::ReferenceCount(), baseline);
  EXPECT_EQ(AudioManager::Instance()->ControllerCount(), 0);
}

TEST_F(SceneSoundSourceTest, TheAudioRecordsAsABundleGivesThem) {
  Runtime::AssetBundle* defs = AssetsTest::OpenInMemory(ReadFile(
      kServer / [] {
        std::istringstream lines(ReadFile(kServer / "AssetBundle.txt_1.txt"));
        // The space after the name keeps a longer name such as "sound/defs2" from matching, and
        // rfind from position 0 accepts the text only at the start of the line.
        for (std::string line; std::getline(lines, line);)
          if (line.rfind("sound/defs ", 0) == 0) {
            std::istringstream fields(line);
            std::string name, md5;
            fields >> name >> md5;
            return name + "_" + md5 + ".ab";
          }
        return std::string();
      }()));
  ASSERT_NE(defs, nullptr);
  auto* horn = defs->LoadAsset<Vantor::AudioItem>("horn.asset");
  ASSERT_NE(horn, nullptr);
  EXPECT_EQ(horn->PlayMode(), Vantor::AudioItem::AudioPlayMode::SequencePick);
  EXPECT_EQ(horn->interval, 0.25f);
  EXPECT_EQ(horn->maxCount, 3);
  ASSERT_EQ(horn->SubItemsArray()->size(), 1u);
  const Vantor::AudioSubItem& v = horn->SubItemsArray()->front();
  ASSERT_NE(v.Clip(), nullptr);
  EXPECT_FLOAT_EQ(v.Clip()->length(), 4.0f);
  EXPECT_EQ(v.Weight(), 2.0f);
  EXPECT_EQ(v.volume, 0.75f);
  EXPECT_EQ(v.randomPitch, 0.2f);
  EXPECT_EQ(v.startAt, 1.0f);
  EXPECT_EQ(v.GetFadeInTime(), 0.3f);
  EXPECT_EQ(v.GetFadeOutTime(), 0.4f);
  EXPECT_EQ(v.MixerGroup(), nullptr);
  // The sub-item has no mixer group of its own, but the item has one. The next check compares
  // pointers: the group's mixer must be the very object that the bundle gives for fx.mixer, not a
  // copy.
  ASSERT_NE(horn->outputAudioMixerGroup.Get(), nullptr);
  EXPECT_EQ(horn->outputAudioMixerGroup->audioMixer(), defs->LoadAsset<Runtime::AudioMixer>("fx.mixer"));
  // Run-time fields start at zero.
  EXPECT_EQ(horn->index + horn->playingCount, 0);
  EXPECT_EQ(horn->lastTime, 0.0f);
  Vantor::AudioGroup* group = horn->audioGroup.Get();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->eliminationMode, Vantor::AudioGroup::EliminationMode::StopByLeftTime);
  EXPECT_EQ(group->interval, 0.5f);
  EXPECT_EQ(group->maxCount, 2);
  EXPECT_EQ(group->playingCount, 0);
  EXPECT_TRUE(group->playgings.empty());
  auto* web = defs->LoadAsset<WebGLWXAudioSetting>("web.asset");
  ASSERT_NE(web, nullptr);
  ASSERT_EQ(web->mixerList.size(), 1u);
  EXPECT_EQ(web->mixerList[0].name, "Music");
  ASSERT_EQ(web->audioList.size(), 1u);
  EXPECT_EQ(web->audioList[0].size, 2048);
  EXPECT_TRUE(web->audioList[0].isUnloadNow);
  EXPECT_EQ(web->audioList[0].mixerGroup, "Music");
  // Comes last, because horn, group and web point to objects from this bundle.
  defs->Unload(true);
}

}  // namespace
}  // namespace AudioTest
