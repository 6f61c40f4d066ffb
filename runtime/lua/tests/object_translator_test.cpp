/*
 * Checks how engine objects appear in Lua: one userdata per object, member access through
 * registered classes, and the answers given for destroyed, mistyped or forged values. The fixture
 * registers Object, Probe and the static table Probes in the new state before each test, while
 * SubProbe and Other stay unregistered and so depend on their nearest registered base. Tests
 * mostly place objects in globals with SetGlobal, then compare the text from Eval or Run with an
 * expected value or error. Take records the pointer that C++ received in two file-level variables,
 * which the tests read afterwards.
 */
#include "runtime/scene/game_object.h"
#include "runtime/lua/tests/lua_test.h"
#include "runtime/scene/transform.h"

namespace LuaTest {
namespace {

class Probe : public Runtime::Object {
  RUNTIME_OBJECT(Probe, Runtime::Object)
 public:
  explicit Probe(std::string name = "probe") : Object(std::move(name)) {}
  int GetValue() const { return value; }
  void SetValue(int v) { value = v; }
  int value = 0;
};

// Not registered with Lua, so its userdata uses the members of Probe, while tostring still prints
// SubProbe.
class SubProbe : public Probe {
  RUNTIME_OBJECT(SubProbe, Probe)
 public:
  SubProbe() : Probe("sub") {}
};

// Shares only Object with Probe, which makes it the live object of the wrong type in the refusal
// tests.
class Other : public Runtime::Object {
  RUNTIME_OBJECT(Other, Runtime::Object)
 public:
  Other() : Object("other") {}
};

// Written by Take and not reset between tests, so both values mean something only after a call of
// Take in the same test.
Probe* seen = nullptr;
bool sawNull = false;
void Take(Probe* p) {
  seen = p;
  sawNull = p == nullptr;
}
std::string DescribeProbe(Probe* p) {
  return p ? p->name() : "none";
}
// Gives Describe a second overload, so the binding has to choose by argument type: nil fits the
// pointer form and yields "none".
std::string DescribeNumber(double) {
  return "number";
}

class ObjectTest : public LuaFixture {
 protected:
  // The base SetUp must run first because it creates the state used here. It also reads the
  // reference baseline before any registration, so registration must leave no extra live reference
  // at teardown.
  void SetUp() override {
    LuaFixture::SetUp();
    state->BeginModule(nullptr);
    state->BeginClass<Runtime::Object>("Object");
    state->EndClass();
    state->BeginClass<Probe, Runtime::Object>("Probe");
    state->RegFunction("GetValue", Function<&Probe::GetValue>);
    state->RegFunction("SetValue", Function<&Probe::SetValue>);
    // Reached as p.value without a call; it works on the same int as GetValue and SetValue.
    state->RegVar("value", FieldGet<&Probe::value>, FieldSet<&Probe::value>);
    state->RegFunction("New", Construct<Probe, std::string>);
    state->RegFunction("Self", Function<&DescribeProbe>);  // a free function taking the instance
    state->EndClass();
    // Functions taking a Probe that is not their self.
    state->BeginStaticLibs("Probes");
    state->RegFunction("Take", Function<&Take>);
    state->RegFunction("Describe", Overloads<&DescribeProbe, &DescribeNumber>);
    state->EndStaticLibs();
    state->EndModule();
  }
  // lua_setglobal pops what PushObject pushed, so the stack stays balanced as TearDown demands.
  // The global then keeps the userdata reachable.
  void SetGlobal(const char* name, Runtime::Object* object) {
    PushObject(L(), object);
    lua_setglobal(L(), name);
  }
};

TEST_F(ObjectTest, OneUserdataPerObjectWithItsClass) {
  Probe* p = Runtime::New<Probe>("first");
  SubProbe* sub = Runtime::New<SubProbe>();
  SetGlobal("p", p);
  SetGlobal("sub", sub);
  PushObject(L(), p);
  lua_getglobal(L(), "p");
  // rawequal compares identity without running __eq, so this holds only if both pushes gave the
  // very same userdata.
  EXPECT_TRUE(lua_rawequal(L(), -1, -2));
  lua_pop(L(), 2);
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"(function() p:SetValue(4) return p:GetValue() end)()", "4"},
      {"(function() p.value = 6 return p.value end)()", "6"},
      {"tostring(p)", "first (Probe)"},
      {"tostring(sub)", "sub (SubProbe)"},
      {"sub:GetValue()", "0"},  // nearest registered class in the type chain
      {"IsNil(p)", "false"},
      {"Probe.New('made').value", "0"},
      {"sub:Self()", "sub"},
      {"Probe.Self(nil)", "error: eval:1: invalid arguments to method: Probe.Self"},
      {"Probe.GetValue(nil)", "error: eval:1: invalid arguments to method: Probe.GetValue"},
      {"Probes.Describe(nil)", "none"},  // not a self: nil is no object
  };
  // The cases run in order on a shared p: the first stores 4, the second 6, and the C++ field
  // checked below must show the last write.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  EXPECT_EQ(p->value, 6);
  // A derived object is accepted where Probe is expected, and the same pointer arrives in C++.
  EXPECT_EQ(Run("Probes.Take(sub)"), "");
  EXPECT_EQ(seen, sub);
}

TEST_F(ObjectTest, DestroyedObjectReadsAsNull) {
  Probe* p = Runtime::New<Probe>("gone");
  Probe* q = Runtime::New<Probe>("gone too");
  SetGlobal("p", p);
  SetGlobal("q", q);
  // Only the C++ objects go away; the globals still hold their userdata, which the cases below
  // probe.
  Runtime::Object::DestroyImmediate(p);
  Runtime::Object::DestroyImmediate(q);
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"IsNil(p)", "true"},
      {"IsNil(nil)", "true"},
      {"tostring(p)", "null"},
      {"p == q", "true"},  // every destroyed object equals every other
      {"p:GetValue()", "error: eval:1: attempt to use a destroyed Probe (member 'GetValue')"},
      {"p.value", "error: eval:1: attempt to use a destroyed Probe (member 'value')"},
      {"Probe.GetValue(p)", "error: eval:1: invalid arguments to method: Probe.GetValue"},
      {"Probe.Self(p)", "error: eval:1: invalid arguments to method: Probe.Self"},
  };
  // The error depends on the route. p:GetValue() looks the member up on the instance, which
  // reports the destroyed object by class and member; Probe.GetValue(p) finds the function on the
  // class table and fails while matching arguments.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  EXPECT_EQ(Run("(function() p.value = 1 end)()"),
            "chunk:1: attempt to use a destroyed Probe (member 'value')");
  seen = reinterpret_cast<Probe*>(1);
  // As an ordinary argument a destroyed object arrives as nullptr without an error, whereas as
  // self it is refused.
  EXPECT_EQ(Run("Probes.Take(p)"), "");
  EXPECT_TRUE(sawNull);
}

TEST_F(ObjectTest, WrongObjectTypesAreRefused) {
  SetGlobal("o", Runtime::New<Other>());
  EXPECT_EQ(Eval("Probes.Take(o)"),
            "error: eval:1: bad argument #1 to 'Probes.Take' (Probe expected, got Other)");
  // A wrong self gets the general message, while the plain argument of Take above is reported with
  // its position and both type names.
  EXPECT_EQ(Eval("Probe.GetValue(o)"), "error: eval:1: invalid arguments to method: Probe.GetValue");
  EXPECT_EQ(Eval("Probe.Self(o)"), "error: eval:1: invalid arguments to method: Probe.Self");
  EXPECT_EQ(Eval("tostring(o)"), "other (Other)");  // registered base class
  // The lookup runs through Object, which has no such member, so it gives nil and not an error.
  EXPECT_EQ(Eval("o.GetValue"), "nil");
}

// Any userdata can be given a class's metatable with debug.setmetatable: a
// bare proxy, another class's object, an int64, a light userdata. Bound
// calls, the metamethods and the collector must read none of them as a
// Probe.
TEST_F(ObjectTest, ForgedAndForeignUserdataAreRefused) {
  SetGlobal("p", Runtime::New<Probe>("real"));
  SetGlobal("o", Runtime::New<Other>());
  // debug.setmetatable is needed because plain setmetatable accepts only tables. Afterwards a
  // blank proxy, a live Other and an int64 all wear Probe's metatable; light is left as it is.
  ASSERT_EQ(Run("local mt = debug.getmetatable(p)\n"
                "forged = newproxy()\n"
                "debug.setmetatable(forged, mt)\n"
                "debug.setmetatable(o, mt)\n"
                "big = int64.new(5)\n"
                "debug.setmetatable(big, mt)\n"
                "light = require('cjson').null\n"),
            "");
  // got is the type name expected in the error. It follows the value itself and not the metatable
  // it wears: o is still reported as Other.
  struct Case {
    const char* value;
    const char* got;
  } cases[] = {{"forged", "userdata"}, {"o", "Other"}, {"big", "userdata"}, {"light", "userdata"}};
  for (const Case& c : cases) {
    std::string v = c.value;
    std::string bad = std::string("(Probe expected, got ") + c.got + ")";
    EXPECT_EQ(Eval("Probes.Describe(" + v + ")"), "error: eval:1: invalid arguments to method: Probes.Describe")
        << v;
    EXPECT_EQ(Eval("Probe.GetValue(" + v + ")"), "error: eval:1: invalid arguments to method: Probe.GetValue")
        << v;
    EXPECT_EQ(Eval("Probe.Self(" + v + ")"), "error: eval:1: invalid arguments to method: Probe.Self") << v;
    EXPECT_EQ(Eval("Probes.Take(" + v + ")"), "error: eval:1: bad argument #1 to 'Probes.Take' " + bad) << v;
    EXPECT_EQ(Eval("IsNil(" + v + ")"), "false") << v;
    // forged, o and big share p's metatable, so == can reach the class's __eq, which must find
    // them unequal to a live object.
    EXPECT_EQ(Eval(v + " == p"), "false") << v;
  }
  // Through the metatable they wear: the members refuse them as self.
  EXPECT_EQ(Eval("forged:GetValue()"), "error: eval:1: invalid arguments to method: Probe.GetValue");
  // A refused field read carries no chunk position, unlike the method calls around it.
  EXPECT_EQ(Eval("forged.value"), "error: invalid arguments to method: Probe.value");
  EXPECT_EQ(Eval("forged:Self()"), "error: eval:1: invalid arguments to method: Probe.Self");
  EXPECT_EQ(Eval("tostring(forged)"), "userdata");
  EXPECT_EQ(Eval("o:GetValue()"), "error: eval:1: invalid arguments to method: Probe.GetValue");
  EXPECT_EQ(Eval("tostring(big)"), "userdata");
  // The other way round: a real object dressed as an int64 (its own
  // metatable goes back, or its finalizer would never run).
  EXPECT_EQ(Eval("(function()\n"
                 "  local mt = debug.getmetatable(p)\n"
                 "  debug.setmetatable(p, debug.getmetatable(int64.new(1)))\n"
                 "  local ok, err = pcall(function() return p + 1 end)\n"
                 "  debug.setmetatable(p, mt)\n"
                 "  return err\n"
                 "end)()"),
            "eval:4: int64 operand expected, got userdata");
  // Their finalizer is the class's; it must leave their bytes alone.
  EXPECT_EQ(Run("forged, big = nil, nil\ncollectgarbage()\ncollectgarbage()"), "");
}

TEST_F(ObjectTest, ComponentsPrintWithTheirSceneObjectsName) {
  Runtime::GameObject* go = Runtime::GameObject::Create("hero");
  SetGlobal("go", go);
  SetGlobal("t", go->transform());
  EXPECT_EQ(Eval("tostring(go)"), "hero (GameObject)");
  EXPECT_EQ(Eval("tostring(t)"), "hero (Transform)");
  go->SetName("renamed");
  // The same userdata prints the new name, so the text is built at each tostring and not stored
  // when the object is pushed.
  EXPECT_EQ(Eval("tostring(t)"), "renamed (Transform)");
}

// The pop drops the last reference to the userdata, so the full collection reclaims it. The object
// must still be found by its ID, as its lifetime does not depend on Lua.
TEST_F(ObjectTest, CollectedUserdataLeavesTheObjectAlone) {
  Probe* p = Runtime::New<Probe>("kept");
  PushObject(L(), p);
  lua_pop(L(), 1);
  lua_gc(L(), LUA_GCCOLLECT, 0);
  EXPECT_EQ(Runtime::ObjectRegistry::Find(p->GetInstanceID()), p);
  SetGlobal("p", p);  // a fresh userdata for the same object
  EXPECT_EQ(Eval("p.value"), "0");
}

}  // namespace
}  // namespace LuaTest
