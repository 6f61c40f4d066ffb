// Every filled slot of the registry gives the scripts what its line lists
// (host/bindings/members.cpp): exactly that for this system's own classes,
// libraries and enums, at least that for engine types, whose own members
// may come on top. A slot filled without a line there fails too.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/pools/string_pool.h"
#include "host/bindings/members.h"
#include "host/game_root.h"
#include "host/lua_binding_call.h"
#include "host/lua_bundle_loader.h"
#include "host/tests/host_lua_test.h"
#include "host/webgl_loader_view.h"
#include "platform/channel_agent.h"
#include "platform/viraz_manager_handler.h"
#include "platform/webgl_plat_setting.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/text.h"
#include "runtime/ui/ui_name_table.h"

namespace HostTest {
namespace {

// The members the state holds for a slot, sorted and joined by blanks: the
// functions, variables and events of a class or library (the runtime's own
// metamethods aside), the visible values and functions of an enum.
constexpr const char* kMembersOf = R"lua(
function binding_members(path)
  local t = _G
  for part in path:gmatch('[^.]+') do t = t[part] end
  local names, seen = {}, {}
  local function add(k)
    if type(k) == 'string' and not seen[k] then
      seen[k] = true
      names[#names + 1] = k
    end
  end
  local runtime = {__index = true, __newindex = true, __gc = true, __eq = true}
  local meta = getmetatable(t)
  if type(meta) == 'table' and type(rawget(meta, '.values')) == 'table' then
    for k in pairs(meta['.values']) do add(k) end
    for k, v in pairs(meta) do
      if type(v) == 'function' and not runtime[k] then add(k) end
    end
  else
    for k, v in pairs(t) do
      if type(v) == 'function' and not runtime[k] then add(k) end
    end
    for _, accessors in ipairs({'.get', '.set'}) do
      for k in pairs(rawget(t, accessors) or {}) do add(k) end
    end
  end
  table.sort(names)
  return table.concat(names, ' ')
end
)lua";

// Splits at whitespace, so an empty text gives no words at all and a class without members
// compares as an empty list.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The reverse of Words. An empty list gives an empty text, which the checks below compare with so
// that a failure prints the offending names.
std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

using BindingMembersTest = HostLuaTest;

// Compares the declared lines with the registry in both directions: a filled slot that is no
// factory must have a line, and a line must belong to such a slot. Failures inside the loops are
// non-fatal, so one run reports all mismatches.
TEST_F(BindingMembersTest, EveryFilledSlotHasTheMembersItsLineLists) {
  engine->Start();
  Bind();
  // Defines the listing function as a script global; an empty result means the chunk ran without
  // an error.
  ASSERT_EQ(Run(kMembersOf), "");
  std::map<std::string, std::vector<std::string>> listed;
  for (const HostBindings::SlotMembers& line : HostBindings::Members()) {
    std::vector<std::string>& members = listed[std::string(line.slot)];
    // Indexing creates an empty entry on first sight, so an entry with members in it was filled by
    // an earlier line.
    EXPECT_TRUE(members.empty()) << line.slot << " is listed twice";
    members.assign(line.members.begin(), line.members.end());
    // set_difference needs both ranges sorted the same way; the script side sorts its names before
    // joining them.
    std::sort(members.begin(), members.end());
    EXPECT_TRUE(LuaBinder::HasSlot(line.slot)) << line.slot << " is no slot of the registry";
  }
  const LuaBindingTable& table = LuaBinder::DefaultTable();
  int checked = 0;
  for (const LuaBinder::Slot& slot : LuaBinder::AllSlots()) {
    using Kind = LuaBinder::SlotKind;
    // Factories are passed over like unfilled slots, neither checked nor counted.
    if (!table.Has(slot.path) || slot.kind == Kind::OwnFactory || slot.kind == Kind::EngineFactory) continue;
    auto it = listed.find(slot.path);
    if (it == listed.end()) {
      // Prints what the slot holds, as a start for the absent line. The slot is not counted, since
      // listed has no entry for it either.
      ADD_FAILURE() << slot.path << " is filled but has no line in host/bindings/members.cpp; it has: "
                    << Eval("binding_members('" + slot.path + "')");
      continue;
    }
    const std::vector<std::string> has = Words(Eval("binding_members('" + slot.path + "')"));
    const std::vector<std::string>& expected = it->second;
    std::vector<std::string> missing, extra;
    // With a and b listed and b and c present, missing is a and extra is c.
    std::set_difference(expected.begin(), expected.end(), has.begin(), has.end(), std::back_inserter(missing));
    std::set_difference(has.begin(), has.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_EQ(Joined(missing), "") << slot.path << " lacks these members";
    if (slot.kind == Kind::Own) {
      EXPECT_EQ(Joined(extra), "") << slot.path << " has members its line does not list";
    }
    ++checked;
  }
  // Catches lines without a counted slot: ten lines of which one names an unfilled slot give 9
  // against 10.
  EXPECT_EQ(checked, static_cast<int>(listed.size()));
  Run("binding_members = nil");
}

// Sends text to a label by number: the string is stored first and the script passes only its id.
TEST_F(BindingMembersTest, LuaBindingCallSetsALabelsTextFromTheRing) {
  engine->Start();
  Bind();
  Runtime::GameObject* go = Runtime::GameObject::Create("label");
  auto* text = go->AddComponent<Runtime::UI::Text>();
  text->SetText("old");
  PushObject(L(), text);
  lua_setglobal(L(), "label");
  const int id = SrpEngine::WebGL::StringPool::LuaStringToId("from the ring");
  EXPECT_EQ(Run("LuaBindingCall.SetTextStr(label, " + std::to_string(id) + ")"), "");
  EXPECT_EQ(text->text(), "from the ring");
  // An id that finds nothing is no script error; the label is emptied.
  EXPECT_EQ(Run("LuaBindingCall.SetTextStr(label, 2000)"), "");  // outside the ring
  EXPECT_EQ(text->text(), "");
  // A nil label is accepted without error, while leaving out the id is refused as a wrong argument
  // list.
  EXPECT_EQ(Run("LuaBindingCall.SetTextStr(nil, 1)"), "");
  EXPECT_EQ(Eval("LuaBindingCall.SetTextStr(label)"),
            "error: eval:1: invalid arguments to method: LuaBindingCall.SetTextStr");
  Run("label = nil");
}

TEST_F(BindingMembersTest, GameRootExecuteIsTheRenderStepParticipant) {
  engine->Start();
  Bind();
  // An object kept inactive: the host's creation never runs.
  Runtime::GameObject* go = Runtime::GameObject::Create("host");
  // Deactivated before the component is added, so that the component never sits on an active
  // object.
  go->SetActive(false);
  PushObject(L(), go->AddComponent<GameRoot>());
  lua_setglobal(L(), "host");
  // Checks only that the six step numbers are accepted with a nil second argument.
  EXPECT_EQ(Run("for step = 0, 5 do host:Execute(step, nil) end"), "");
  EXPECT_EQ(Eval("GameRoot.Execute(nil, 0, nil)"), "error: eval:1: invalid arguments to method: GameRoot.Execute");
  // Leaving the last argument out is refused although an explicit nil passes above, so the binding
  // tells the two apart.
  EXPECT_EQ(Eval("host:Execute(0)"), "error: eval:1: invalid arguments to method: GameRoot.Execute");
  Run("host = nil");
}

// Follows handlers through their whole life: scripts subscribe by operator, by Add with an owner
// and by Add alone, the C++ side invokes, and the counts confirm removal.
TEST_F(BindingMembersTest, ChannelAgentEventsTakeScriptFunctions) {
  // The events are static and outlive a test, so they are reset before and after; otherwise
  // handlers from another test could be counted here.
  Vantor::ChannelAgent::ResetForTests();
  Bind();
  ASSERT_EQ(Run("heard = {}\n"
                "function onLogin(json) heard[#heard + 1] = 'login ' .. json end\n"
                "owner = {tag = 'owner'}\n"
                "function owner.onPay(self, ok, json) heard[#heard + 1] = self.tag .. ' ' .. tostring(ok) .. ' ' .. json end\n"
                "function onExit() heard[#heard + 1] = 'exit' end\n"
                "ChannelAgent.LoginEvent = ChannelAgent.LoginEvent + onLogin\n"
                "ChannelAgent.PayEvent:Add(owner.onPay, owner)\n"
                "ChannelAgent.ExitEvent:Add(onExit)"),
            "");
  using Events = Vantor::ChannelAgentEvent;
  Events::LoginEvent.Invoke("{}");
  // The owner given to Add arrives as the function's first argument, which is why the expected
  // entry begins with its tag.
  Events::PayEvent.Invoke(true, "{\"order\":1}");
  Events::ExitEvent.Invoke();
  // Removal names the same function, and for the pay event the same owner, as the subscription
  // did.
  EXPECT_EQ(Run("ChannelAgent.LoginEvent = ChannelAgent.LoginEvent - onLogin\n"
                "ChannelAgent.PayEvent:Remove(owner.onPay, owner)"),
            "");
  // Nobody listens to these two any more, so "again" must not appear in the list compared below.
  Events::LoginEvent.Invoke("again");
  Events::PayEvent.Invoke(false, "again");
  EXPECT_EQ(Eval("table.concat(heard, '|')"), "login {}|owner true {\"order\":1}|exit");
  EXPECT_EQ(Events::LoginEvent.Count(), 0u);
  EXPECT_EQ(Events::PayEvent.Count(), 0u);
  EXPECT_EQ(Run("ChannelAgent.ExitEvent:Remove(onExit)"), "");
  EXPECT_EQ(Events::ExitEvent.Count(), 0u);
  EXPECT_EQ(Eval("ChannelAgent.InitializedEvent:Add(1)"),
            "error: invalid arguments to method: ChannelAgent.InitializedEvent");
  // Assigning makes the function the event's only one; nil clears it.
  EXPECT_EQ(Run("ChannelAgent.ReserveEvent:Add(onLogin)\n"
                "ChannelAgent.ReserveEvent = function(json) heard[#heard + 1] = 'reserve ' .. json end"),
            "");
  // onLogin was added before the assignment; a last entry of "reserve r" and a count of 1 show
  // that it was replaced.
  Events::ReserveEvent.Invoke("r");
  EXPECT_EQ(Eval("heard[#heard]"), "reserve r");
  EXPECT_EQ(Events::ReserveEvent.Count(), 1u);
  EXPECT_EQ(Run("ChannelAgent.ReserveEvent = nil"), "");
  EXPECT_EQ(Events::ReserveEvent.Count(), 0u);
  EXPECT_EQ(Run("ChannelAgent.ReserveEvent = 5"), "invalid arguments to method: ChannelAgent.ReserveEvent");
  Vantor::ChannelAgent::ResetForTests();
  Run("heard, onLogin, owner, onExit = nil, nil, nil, nil");
}

TEST_F(BindingMembersTest, TheSdkBridgeThePlatformSettingAndTheNetFacade) {
  engine->Start();
  Bind();
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"ViRAZ.ViRAZManagerHandler.Instance:GetSdkLoginImgUrl()", ""},
      {"ViRAZ.ViRAZManagerHandler.Instance == ViRAZ.ViRAZManagerHandler.Instance", "true"},
      {"(function() local h = ViRAZ.ViRAZManagerHandler.Instance h:SetQueryData('q') h:OpenWebView('u') "
       "h:PostFunMessage('call_login', '{}', function() end) return 'ok' end)()",
       "ok"},
      {"ViRAZ.ViRAZManagerHandler.SetQueryData(nil, 'q')",
       "error: eval:1: invalid arguments to method: ViRAZManagerHandler.SetQueryData"},
      {"type(WebGLSocketNetClient.__tostring)", "function"},
      {"type(WebGLSocketNetClient.ReceiveMessageDelegate)", "function"},
      {"WebGLSocketNetClient.IsUseWebSocket()", "false"},
      {"WebGLSocketNetClient.ListenMessage(nil, function() end)",
       "error: eval:1: invalid arguments to method: WebGLSocketNetClient.ListenMessage"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
  // Without a channel SDK nothing is registered.
  EXPECT_EQ(ViRAZ::ViRAZManagerHandler::Instance()->TqCallbackResultList(), nullptr);

  // Shared ownership lets both sides use one object: the script's assignment is read back through
  // the C++ pointer as well as through the script.
  auto setting = std::make_shared<SrpEngine::WebGL::WebGLPlatSetting>();
  setting->queryUrl = "http://127.0.0.1:1/query";
  Push(L(), setting);
  lua_setglobal(L(), "setting");
  EXPECT_EQ(Eval("setting:GetInfo()"), "querUrl=http://127.0.0.1:1/query, channelId=dev, platType=Editor, needSdk = False");
  EXPECT_EQ(Run("setting.channelId = '1001'"), "");
  EXPECT_EQ(setting->channelId, "1001");
  EXPECT_EQ(Eval("setting.channelId"), "1001");
  // Clears the global and collects at once, so that the state lets go of its share here.
  Run("setting = nil collectgarbage()");
}

// The rows run in order on one table, and later ones rely on earlier ones: Add brings the entry
// count to 2, which the lookup rows then expect.
TEST_F(BindingMembersTest, UINameTableHandsItsEntriesToTheScripts) {
  engine->Start();
  Bind();
  Runtime::GameObject* view = Runtime::GameObject::Create("view");
  auto* table = view->AddComponent<Vantor::UINameTable>();
  Runtime::GameObject* ok = Runtime::GameObject::Create("ok");
  table->binds.push_back({"btn_ok", ok});
  PushObject(L(), table);
  lua_setglobal(L(), "names");
  PushObject(L(), ok);
  lua_setglobal(L(), "ok");
  // GetLookupInfo returns keys, values and a count. Only the first count slots hold entries, and
  // the row that reads keys[3] expects an empty text there. That row sorts the keys first, so it
  // does not depend on their order.
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"names.Lookup.btn_ok == ok", "true"},
      {"names:Add('btn_cancel', ok)", "true"},
      {"select('#', names:GetLookupInfo())", "3"},
      {"select(3, names:GetLookupInfo())", "2"},
      {"#(names:GetLookupInfo())", "64"},  // the shared arrays hold 64 slots at least
      {"(function() local keys, values, n = names:GetLookupInfo() local seen = {} "
       "for i = 1, n do seen[#seen + 1] = keys[i] end table.sort(seen) return table.concat(seen, ',') .. '|' .. "
       "keys[3] end)()",
       "btn_cancel,btn_ok|"},
      {"(function() names:ClearCachedLookupInfo() return 'cleared' end)()", "cleared"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
  Run("names, ok = nil, nil");
}

}  // namespace
}  // namespace HostTest
