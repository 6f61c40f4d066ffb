// The default-font attach: one download of the font bundle however many
// texts wait, every waiting text takes the font, and a restart lets the next
// game download and apply it again.
#include <gtest/gtest.h>

#include "assets/attach/attach_components.h"
#include "assets/tests/download_fixture.h"
#include "core/device/system_infos.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/text_generator.h"

namespace AssetsTest {
namespace {

using SrpEngine::WebGL::FontAttach;
using SrpEngine::WebGL::FontAttachs;

class FontAttachTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    SrpEngine::SystemInfos::SetIsAssetBundle(true);
    SrpEngine::WebGL::RegisterRenderAttachComponents();
    Runtime::BundleFile::Contents contents;
    contents.bundleName = FontAttachs::kFontBundle;
    Runtime::BundleFile::Entry entry;
    entry.name = FontAttachs::kFontAsset;
    entry.tag = "Font";
    contents.entries.push_back(std::move(entry));
    const auto bytes = Runtime::BundleFile::Encode(contents);
    const std::string text(bytes.begin(), bytes.end());
    path = std::string("/") + FontAttachs::kFontBundle + "_" + Md5Hex(text) + ".ab";
    primary.SetContent(path, text);
    backup.SetContent(path, text);
    manifestLines.push_back(std::string(FontAttachs::kFontBundle) + " " + Md5Hex(text) + " " +
                            std::to_string(text.size()) + " 1");
    ParseManifest();
    previousDefault = Runtime::FontData::defaultFont();
  }
  void TearDown() override {
    for (auto* go : objects) Runtime::Object::DestroyImmediate(go);
    FontAttachs::OnGameStop();
    Runtime::FontData::SetDefaultFont(previousDefault);
    SrpEngine::SystemInfos::SetIsAssetBundle(false);
    DownloadTest::TearDown();
  }
  Runtime::UI::Text* TextWithAttach(const std::string& name) {
    Runtime::GameObject* go = Runtime::GameObject::Create(name);
    go->SetActive(false);
    objects.push_back(go);
    auto* text = go->AddComponent<Runtime::UI::Text>();
    go->AddComponent<FontAttach>();
    go->SetActive(true);
    return text;
  }
  std::string path;
  std::vector<Runtime::GameObject*> objects;
  Runtime::Font* previousDefault = nullptr;
};

TEST_F(FontAttachTest, TwoTextsShareOneDownloadAndBothTakeTheFontAgainAfterARestart) {
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    Runtime::UI::Text* first = TextWithAttach("title");
    Runtime::UI::Text* second = TextWithAttach("body");
    EXPECT_EQ(FontAttachs::State(FontAttach::FontType::DefaultTTF), FontAttachs::LoadState::Loading);
    EXPECT_EQ(FontAttachs::WaitingTextCount(), 2);
    const int rebuildsBefore = first->vertexRebuildRequests();
    ASSERT_TRUE(StepUntil([] { return FontAttachs::IsExistFont(FontAttach::FontType::DefaultTTF); }));
    ASSERT_NE(first->ownFont(), nullptr);
    EXPECT_EQ(first->ownFont()->name(), "fzlthk");
    EXPECT_EQ(second->ownFont(), first->ownFont());
    EXPECT_EQ(Runtime::FontData::defaultFont(), first->ownFont());
    // The new font asked for a rebuild (the canvas update may have run it since).
    EXPECT_GT(first->vertexRebuildRequests(), rebuildsBefore);
    EXPECT_EQ(FontAttachs::WaitingTextCount(), 0);
    if (game == 0) {
      EXPECT_EQ(primary.Hits(path), 1);
    }
    // A text enabled later finds the font there and asks for nothing.
    TextWithAttach("late");
    EXPECT_EQ(FontAttachs::WaitingTextCount(), 0);
    // The restart's stop.
    FontAttachs::OnGameStop();
    EXPECT_FALSE(FontAttachs::IsExistFont(FontAttach::FontType::DefaultTTF));
  }
}

}  // namespace
}  // namespace AssetsTest
