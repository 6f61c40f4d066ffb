// The UI helpers the host's views use: number tweens for texts and pictures
// loaded from an address onto a raw image.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/render/texture.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/text.h"
#include "ui/raw_image_extensions.h"
#include "ui/test_extensions.h"

namespace {

namespace fs = std::filesystem;
using Runtime::GameObject;

class UIHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->Start();
    // The process id keeps test runs going on at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("ui-helpers-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    engine.reset();
    std::error_code ec;
    // The error_code overload does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(folder, ec);
  }
  std::string Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = folder / name;
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before its address is handed out.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return "file://" + path.string();
  }
  // Pumps downloads and frames until `done` holds. The limit is twenty real seconds, taken from
  // steady_clock because the engine runs on a fake clock. The condition is checked first, so one
  // that already holds costs no frame, and a timeout returns false for the caller's ASSERT to stop
  // on.
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Runtime::HttpClient::Main().Wait(5);
      engine->RunFrame();
    }
    return true;
  }

  Runtime::LogCapture capture;
  Runtime::FakeClock clock{0.25};
  // Built from `clock`, which has to stay declared above it: members are constructed in order and
  // destroyed in reverse, so the clock outlives the engine.
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  fs::path folder;
};

TEST_F(UIHelpersTest, DoFloatNumberToReportsEachStepLeavesTheTextAloneAndCompletes) {
  auto* text = GameObject::Create("Text")->AddComponent<Runtime::UI::Text>();
  text->SetText("keep");
  std::vector<float> values;
  int completes = 0;
  auto tween = TestExtensions::DoFloatNumberTo(
      text, 10.0f, 20.0f, 1.0f, [&] { ++completes; }, [&](float v) { values.push_back(v); });
  ASSERT_TRUE(tween);
  EXPECT_EQ(tween->ease(), Runtime::Tweening::Ease::OutQuad);  // the library's default
  EXPECT_EQ(tween->StartValue(), 10.0f);
  // One second takes four frames of 0.25. The two extra frames show that neither callback runs
  // again after the end.
  engine->RunFrames(6);
  ASSERT_EQ(values.size(), 4u);
  // OutQuad at a quarter of the time gives 1 - 0.75 * 0.75 = 0.4375, so the first value is 14.375.
  EXPECT_FLOAT_EQ(values[0], 10.0f + 10.0f * 0.4375f);
  EXPECT_EQ(values.back(), 20.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(text->text(), "keep");
  // Neither callback is needed.
  auto bare = TestExtensions::DoFloatNumberTo(text, 0.0f, 1.0f, 0.25f, nullptr, nullptr);
  engine->RunFrames(2);
  EXPECT_TRUE(bare->IsComplete());
}

TEST_F(UIHelpersTest, LoadUrlImgShowsThePictureOrLogsWhyNot) {
  auto* source = Runtime::New<Runtime::Texture2D>(3, 2, Runtime::TextureFormat::RGBA32, false);
  const std::string png = Write("bg.png", source->EncodeToPNG());
  const std::string junk = Write("junk.png", {1, 2, 3, 4});
  auto* image = GameObject::Create("Image")->AddComponent<Runtime::UI::RawImage>();
  // Starts disabled so that the later enabled() check proves the load switched it on.
  image->SetEnabled(false);

  Runtime::Texture2D* got = nullptr;
  RawImageExtensions::LoadUrlImg(image, png, [&](Runtime::Texture2D* t) { got = t; });
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(image->texture(), got);
  EXPECT_TRUE(image->enabled());
  EXPECT_EQ(got->width(), 3);
  EXPECT_EQ(got->height(), 2);

  int calls = 0;
  // The file can be read but its four bytes are no picture, so this covers the decoding failure.
  // `calls` is shared by the failing loads below and checked once after them.
  RawImageExtensions::LoadUrlImg(image, junk, [&](Runtime::Texture2D*) { ++calls; });
  ASSERT_TRUE(StepUntil([&] { return capture.CountContaining(Runtime::LogType::Error, "is not a image") > 0; }));
  EXPECT_TRUE(capture.Has(Runtime::LogType::Error, "LoadSprite " + junk + " for RawIamge is not a image."));
  RawImageExtensions::LoadUrlImg(image, "file://" + (folder / "missing.png").string(),
                                 [&](Runtime::Texture2D*) { ++calls; });
  // The count is taken after the call, so the wait ends on an error logged later, while requests
  // and frames are being pumped.
  const std::size_t errors = capture.Texts(Runtime::LogType::Error).size();
  ASSERT_TRUE(StepUntil([&] { return capture.Texts(Runtime::LogType::Error).size() > errors; }));
  RawImageExtensions::LoadUrlImg(image, "", [&](Runtime::Texture2D*) { ++calls; });
  engine->RunFrames(3);
  EXPECT_EQ(calls, 0);
  // The failed loads leave the earlier picture in place.
  EXPECT_EQ(image->texture(), got);

  // An image destroyed before the picture arrives drops it.
  RawImageExtensions::LoadUrlImg(image, png, [&](Runtime::Texture2D*) { ++calls; });
  Runtime::Object::DestroyImmediate(image->gameObject());
  // Counted once the image is gone. An equal count at the end shows that no texture made for the
  // dead image stays alive.
  const int textures = Runtime::LiveObjects<Runtime::Texture2D>();
  const Runtime::HttpClient& http = Runtime::HttpClient::Main();
  // Both counts must reach zero, since a finished request may still have its callback queued.
  ASSERT_TRUE(StepUntil([&] { return http.InFlightCount() == 0 && http.QueuedCallbackCount() == 0; }));
  engine->RunFrame();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Runtime::LiveObjects<Runtime::Texture2D>(), textures);
}

}  // namespace
