/*
 * Checks the handler that matches answers from the page to registered callbacks, and the SDK
 * configuration it reads. PostFunMessage and the registration functions put callbacks into a table
 * under an id, and GetTqCallbackResult takes a JSON answer, finds the callback by its id and uses
 * the type to decide whether to call it, keep it or remove it. Whether the setting asks for an SDK
 * decides which registrations and answers are accepted, so cases choose the setting first.
 */
#include "platform/viraz_manager_handler.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/scene/scene.h"

namespace {

using PlatformTest::PlatformFixture;
using Runtime::LogCapture;
using Runtime::LogType;
using SrpEngine::WebGL::WebGLPlatType;
using ViRAZ::ViRAZManagerHandler;
using Texts = std::vector<std::string>;

class ViRAZTest : public PlatformFixture {
 protected:
  void TearDown() override {
    // The hook is static, and the Configuration case points it at a lambda that captures a local
    // by reference. Without this reset a later call would touch a variable that no longer exists.
    ViRAZManagerHandler::JS_Tq_GetSdkConfig = [] { return ViRAZManagerHandler::GetSdkConfigJsonStr(); };
  }
  static std::string Answer(const std::string& id, const std::string& type, const std::string& res) {
    // The parts are joined without escaping, so the arguments must not contain quotes or
    // backslashes.
    return R"({"callbackId":")" + id + R"(","type":")" + type + R"(","res":")" + res + R"("})";
  }
};

TEST_F(ViRAZTest, InstanceIsOnePersistentObject) {
  ViRAZManagerHandler* handler = ViRAZManagerHandler::Instance();
  ASSERT_TRUE(handler);
  EXPECT_EQ(ViRAZManagerHandler::Instance(), handler);
  EXPECT_EQ(handler->gameObject()->name(), "ViRAZManagerHandler");
  EXPECT_EQ(handler->gameObject()->sceneHandle(), Runtime::kPersistentScene);
  // Destroying the object must not leave Instance with a stale pointer: the next call makes a new
  // one, and the live count stays at one.
  Runtime::Object::DestroyImmediate(handler->gameObject());
  ViRAZManagerHandler* again = ViRAZManagerHandler::Instance();
  ASSERT_TRUE(again);
  EXPECT_EQ(Runtime::LiveObjects<ViRAZManagerHandler>(), 1);
}

TEST_F(ViRAZTest, AnswerRules) {
  UseSetting(WebGLPlatType::Web, true);
  ViRAZManagerHandler* handler = ViRAZManagerHandler::Instance();
  Texts heard;
  handler->PostFunMessage("call_x", "{}", [&](const std::string& res) { heard.push_back(res); });
  ASSERT_EQ(handler->TqCallbackResultList()->size(), 2u);  // with the navigation callback
  std::string id;
  // The test is not handed the generated id, so it takes the one key that is not the fixed
  // navigation key. That works while a single call is outstanding.
  for (const auto& [key, callback] : *handler->TqCallbackResultList())
    if (key != "navigaCallBack") id = key;

  // An answer of type complete calls the callback and keeps it, so it may come repeatedly. The
  // type done delivers 3 and removes the entry, which is why 4 is lost.
  handler->GetTqCallbackResult(Answer(id, "complete", "1"));
  handler->GetTqCallbackResult(Answer(id, "complete", "2"));
  handler->GetTqCallbackResult(Answer(id, "done", "3"));
  handler->GetTqCallbackResult(Answer(id, "complete", "4"));  // gone: dropped
  EXPECT_EQ(heard, (Texts{"1", "2", "3"}));
  EXPECT_FALSE(handler->TqCallbackResultList()->contains(id));

  handler->PostFunMessage("call_y", "{}", [&](const std::string& res) { heard.push_back("y" + res); });
  for (const auto& [key, callback] : *handler->TqCallbackResultList())
    if (key != "navigaCallBack") id = key;
  // The type delete removes the entry without calling it, so the answers after it find nothing and
  // heard stays at three.
  handler->GetTqCallbackResult(Answer(id, "delete", "5"));
  handler->GetTqCallbackResult(Answer(id, "complete", "6"));
  handler->GetTqCallbackResult(Answer(id, "Complete", "7"));
  handler->GetTqCallbackResult("");
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(handler->TqCallbackResultList()->size(), 1u);
}

TEST_F(ViRAZTest, RegistrationsWithAndWithoutAnSdk) {
  UseSetting(WebGLPlatType::Android);
  ViRAZManagerHandler* handler = ViRAZManagerHandler::Instance();
  handler->SetNavigaCallBack([](const std::string&) {});
  handler->PostFunMessage("call_login", "{}", [](const std::string&) {});
  // Without an SDK neither registration is stored, and the table itself is not even created, so
  // readers must expect null.
  EXPECT_EQ(handler->TqCallbackResultList(), nullptr);
  // The clipboard callback is kept with or without an SDK, the first one only.
  Texts heard;
  handler->copyToClipboard("a", [&](const std::string& r) { heard.push_back("first" + r); });
  handler->copyToClipboard("b", [&](const std::string& r) { heard.push_back("second" + r); });
  ASSERT_EQ(handler->TqCallbackResultList()->size(), 1u);
  // Without an SDK every answer is dropped.
  handler->GetTqCallbackResult(Answer("JS_Tq_CopyToClipboard", "ok", "!"));
  EXPECT_TRUE(heard.empty());

  UseSetting(WebGLPlatType::Web, true);  // registers the navigation callback
  handler->SetNavigaCallBack([&](const std::string& r) { heard.push_back("late" + r); });
  // The callback stored before the SDK was switched on is still in the table, and the earlier
  // dropped answer did not use it up.
  handler->GetTqCallbackResult(Answer("JS_Tq_CopyToClipboard", "ok", "!"));
  handler->GetTqCallbackResult(Answer("navigaCallBack", "complete", "[]"));
  EXPECT_EQ(heard, (Texts{"first!"}));  // the first navigation callback was kept
}

TEST_F(ViRAZTest, CallbackIdsAreFreshFractions) {
  ViRAZManagerHandler::CallbackTable table;
  for (int i = 0; i < 50; ++i) {
    const std::string id = ViRAZManagerHandler::GetCallbackId(table);
    const double value = std::stod(id);
    // The whole part of an id is the current table size: with 3 entries the id lies from 3 up to
    // but not including 4.
    EXPECT_GE(value, static_cast<double>(table.size()));
    EXPECT_LT(value, static_cast<double>(table.size()) + 1);
    EXPECT_FALSE(table.contains(id));
    // The id is not stored by GetCallbackId, so adding it here is what moves the next id into a
    // new range.
    table.emplace(id, nullptr);
  }
}

TEST_F(ViRAZTest, Configuration) {
  ViRAZManagerHandler* handler = ViRAZManagerHandler::Instance();
  auto config = handler->GetSdkConfig();
  ASSERT_TRUE(config);
  // The list is compared in order, so moving a key in the configuration also fails here.
  EXPECT_EQ(config->Keys(),
            (Texts{"pkg", "channelid", "queryUrl", "loadingImgUrl", "loginImgUrl", "logoImgUrl", "data"}));
  EXPECT_EQ(config->Item("channelid")->ToString(), "zmt");
  EXPECT_EQ(handler->GetSdkLoginImgUrl(), "");
  EXPECT_EQ(handler->GetSdkConfig(), config);  // kept

  // The handler keeps its configuration once read, so a new handler is needed before the replaced
  // hook is asked.
  Runtime::Object::DestroyImmediate(handler->gameObject());
  handler = ViRAZManagerHandler::Instance();
  int asked = 0;
  ViRAZManagerHandler::JS_Tq_GetSdkConfig = [&] {
    ++asked;
    return std::string();
  };
  LogCapture log;
  EXPECT_EQ(handler->GetSdkConfig(), nullptr);
  EXPECT_EQ(handler->GetSdkConfig(), nullptr);  // not cached: asked again
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(log.Count(LogType::Error, "[ViRAZManagerHandler] 获取到的Json为空，请检查False:True:"), 2);
  EXPECT_EQ(handler->GetSdkLoginImgUrl(), "");
}

}  // namespace
