/*
 * Binds free functions, classes, an enum and an event list into a Lua state, then checks the text
 * scripts get back, results and errors alike. BindingTest registers everything in SetUp inside one
 * open root module; its tests then drive the bindings from script code or through the raw Lua
 * stack. The native side is file-level state such as volume, lastPriority and theButton, which
 * scripts change through the bindings and the tests read directly. The tests at the end build
 * their own setup for types registered on first use and for the stack balance checks.
 */
#include <stdexcept>

#include "runtime/lua/tests/lua_test.h"

namespace LuaTest {
namespace {

// ---- a static library ----
std::string PickInt(int a) {
  // The prefix names the overload that ran, so a test reads the dispatcher's choice straight from
  // the result.
  return "int:" + std::to_string(a);
}
std::string PickString(const std::string& s) {
  return "string:" + s;
}
std::string PickIntInt(int a, int b) {
  return "int,int:" + std::to_string(a + b);
}
// Takes two arguments like PickIntInt, so only their types can separate the two: (1.5, true) lands
// here because a boolean is refused as an int.
std::string PickDouble(double d, bool flag) {
  return flag ? "double,bool" : std::to_string(d);
}
int Add(int a, int b) {
  return a + b;
}
// The C++ exception has to surface in the script as a Lua error. The tests expect its text
// unchanged, with no chunk position in front.
void Fail(const std::string& why) {
  throw std::runtime_error("native failure: " + why);
}
// The tuple reaches the script as separate results, not as a table: select('#', Calc.Two()) counts
// 2.
std::tuple<int, std::string> Two() {
  return {7, "seven"};
}
std::int64_t EchoId(std::int64_t id) {
  return id;
}
std::uint64_t EchoUnsigned(std::uint64_t id) {
  return id;
}
// Counts bytes, embedded zeros included, so 'a\0b' gives 3 only if the binding passes the length
// along and does not stop at the zero.
std::size_t Length(const std::string& s) {
  return s.size();
}
// Zero or a negative n leaves the loop unentered and gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// Scripts write this through FieldSet and it outlives the Lua state, so a test that changes it has
// to set it back to 1.
int volume = 1;
std::string version = "1.0";

// ---- plain classes with a base ----
class Account {
 public:
  explicit Account(std::string owner) : owner_(std::move(owner)) {}
  virtual ~Account() = default;
  void Deposit(int amount) { balance += amount; }
  int GetBalance() const { return balance; }
  // The reference points into the account and is valid only while that account lives. It is bound
  // below as a property getter, not as a method.
  const std::string& owner() const { return owner_; }
  int balance = 0;

 private:
  std::string owner_;
};
class Savings : public Account {
 public:
  Savings() : Account("savings") {}
  double rate = 0.5;
};
// A nil from a script arrives as an empty pointer, and -1 tells that case apart from a real
// account with balance 0.
int BalanceOf(std::shared_ptr<Account> a) {
  return a ? a->balance : -1;
}
// The parameter is the derived type, so the binding must refuse a plain Account before this body
// reads rate.
double RateOf(Savings* s) {
  return s->rate;
}
// Hands a derived object over behind a pointer to its base.
std::shared_ptr<Account> MakeSavings() {
  return std::make_shared<Savings>();
}

// ---- an enum with a value scripts cannot name ----
enum class Priority { Steal = 0, Normal = 6, UISprite = 9 };
// Records what Use last received. It starts as Steal, a value the enum test never expects, so its
// checks cannot pass on the initial state.
Priority lastPriority = Priority::Steal;
void Use(Priority p) {
  lastPriority = p;
}
Priority Current() {
  return Priority::Normal;
}

// ---- events ----
class Button {
 public:
  // Calls the handlers in the order they were added. The loop walks the live vector, so a handler
  // must not add or remove entries while it runs.
  void Click(int n) {
    for (auto& c : clicks) c->Invoke<void>(n);
  }
  std::vector<std::shared_ptr<LuaDelegate>> clicks;
};
// Shared with the script global "button" set in SetUp: scripts attach handlers through the global
// and the tests fire them through this pointer.
std::shared_ptr<Button> theButton;

// The add half of an event, reached from "+" and from :Add. Argument checks come first and return
// a Lua error; only then does the guarded part touch the button.
int AddClick(lua_State* L) {
  // (button, fn [, self]): the optional self makes the delegate call fn(self, ...).
  int top = lua_gettop(L);
  if (top < 2 || top > 3) return InvalidArguments(L);
  // Nil is excluded by a test of its own because the pointer Get returns is dereferenced below
  // without another check.
  if (!Is<Button*>(L, 1) || lua_isnil(L, 1)) return BadArgument(L, 1, "Button");
  if (!lua_isfunction(L, 2)) return BadArgument(L, 2, "function");
  return Guarded(L, [L, top] {
    // The self argument is given as a stack index, with 0 standing for no self.
    Get<Button*>(L, 1)->clicks.push_back(LuaDelegate::Create(L, 2, top == 3 ? 3 : 0));
    return 0;
  });
}
int RemoveClick(lua_State* L) {
  int top = lua_gettop(L);
  if (top < 2 || top > 3 || !Is<Button*>(L, 1) || lua_isnil(L, 1)) return InvalidArguments(L);
  return Guarded(L, [L, top] {
    auto& clicks = Get<Button*>(L, 1)->clicks;
    // Drops every entry whose function and self both match, so a handler added twice goes in one
    // call. No match leaves the list as it is and raises nothing.
    std::erase_if(clicks, [&](const auto& c) { return c->Targets(L, 2, top == 3 ? 3 : 0); });
    return 0;
  });
}

// (button, fn or nil): the function alone, or none.
int AssignClick(lua_State* L) {
  if (lua_gettop(L) != 2 || !IsInstance<Button>(L, 1) || !(lua_isfunction(L, 2) || lua_isnil(L, 2)))
    return InvalidArguments(L);
  return Guarded(L, [L] {
    auto& clicks = Get<Button*>(L, 1)->clicks;
    // Emptying the list first makes this a replacement: nil leaves no handlers, and a function
    // leaves exactly one, however many were added before.
    clicks.clear();
    if (lua_isfunction(L, 2)) clicks.push_back(LuaDelegate::Create(L, 2));
    return 0;
  });
}

// Gives each test a fresh state with the same bindings. Registration is a nest of Begin and End
// calls, and each Reg call applies to the innermost open scope, so moving one across an End
// changes its owner or makes it throw.
class BindingTest : public LuaFixture {
 protected:
  void SetUp() override {
    LuaFixture::SetUp();
    LuaState& s = *state;
    // Remembered so that the check after the last EndModule can show that the nested scopes left
    // nothing behind on the stack.
    int top = lua_gettop(L());
    // A null name opens the root, so Calc, Account and the others become globals. It stays open
    // until the last EndModule and counts as a module itself.
    s.BeginModule(nullptr);
    s.BeginStaticLibs("Calc");
    // Two candidates take one argument and two take two, so each count has to be settled by type.
    // Nil is no int and therefore goes to PickString as empty text.
    s.RegFunction("Pick", Overloads<&PickInt, &PickString, &PickIntInt, &PickDouble>);
    s.RegFunction("Add", Function<&Add>);
    s.RegFunction("Fail", Function<&Fail>);
    s.RegFunction("Two", Function<&Two>);
    s.RegFunction("EchoId", Function<&EchoId>);
    s.RegFunction("EchoUnsigned", Function<&EchoUnsigned>);
    s.RegFunction("Length", Function<&Length>);
    s.RegFunction("Repeat", Function<&Repeat>);
    s.RegVar("volume", FieldGet<&volume>, FieldSet<&volume>);
    // Without a setter the variable is read-only, and a script that assigns to it gets an error
    // naming the property.
    s.RegVar("version", FieldGet<&version>, nullptr);
    s.EndStaticLibs();

    s.BeginClass<Savings, Account>("Savings");  // before its base: the base fills in later
    s.RegVar("rate", FieldGet<&Savings::rate>, FieldSet<&Savings::rate>);
    s.RegFunction("New", Construct<Savings>);
    s.EndClass();
    s.BeginClass<Account>("Account");
    // The constructor's parameter types are spelled out after the class, and New checks its
    // arguments against them: Account.New() without a name is refused.
    s.RegFunction("New", Construct<Account, std::string>);
    s.RegFunction("Deposit", Function<&Account::Deposit>);
    s.RegVar("balance", FieldGet<&Account::balance>, FieldSet<&Account::balance>);
    // A getter method serves as the property's reader, so scripts write a.owner without a call.
    s.RegVar("owner", Function<&Account::owner>, nullptr);
    s.EndClass();
    s.BeginStaticLibs("Bank");
    s.RegFunction("BalanceOf", Function<&BalanceOf>);
    s.RegFunction("RateOf", Function<&RateOf>);
    s.RegFunction("MakeSavings", Function<&MakeSavings>);
    s.EndStaticLibs();

    s.BeginModule("Game");
    s.BeginEnum<Priority>("LoadPriority");
    s.RegEnumValue("Steal", Priority::Steal);
    s.RegEnumValue("Normal", Priority::Normal);
    // The false keeps the name out of the script's table, so LoadPriority.UISprite reads as nil,
    // yet the value still prints as UISprite when IntToEnum(9) makes it.
    s.RegEnumValue("UISprite", Priority::UISprite, false);
    s.EndEnum();
    s.BeginStaticLibs("Loader");
    s.RegFunction("Use", Function<&Use>);
    s.RegFunction("Current", Function<&Current>);
    s.EndStaticLibs();
    s.EndModule();

    s.BeginClass<Button>("Button");
    // No assign function here, so a script can change the event with + and - only, and a plain
    // assignment raises.
    s.RegEvent("onClick", AddClick, RemoveClick);
    s.RegEvent("onPress", AddClick, RemoveClick, AssignClick);  // the same list, assignable
    s.EndClass();
    s.EndModule();
    EXPECT_EQ(lua_gettop(L()), top);
    theButton = std::make_shared<Button>();
    // The globals table is pushed so that setfield can address it at -2 beneath the button.
    // Setfield pops the button, and the last pop removes the table.
    lua_pushvalue(L(), LUA_GLOBALSINDEX);
    Push(L(), theButton);
    lua_setfield(L(), -2, "button");
    lua_pop(L(), 1);
  }
  void TearDown() override {
    // The native pointer goes first, then the script's global, and the collection finishes the
    // job, so the button and its delegates are given up while the state is still open.
    theButton.reset();
    state->DoString("button = nil collectgarbage()");
    LuaFixture::TearDown();
  }
};

// Each call is refused only after no candidate fits. For example, 2^31 is 2147483648, one above
// the largest int, and the string overload takes no number, so the call fails instead of wrapping.
TEST_F(BindingTest, OverloadsByCountThenType) {
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"Calc.Pick(3)", "int:3"},
      {"Calc.Pick(3.9)", "int:3"},  // numbers truncate toward zero
      {"Calc.Pick('s')", "string:s"},
      {"Calc.Pick(nil)", "string:"},
      {"Calc.Pick(1, 2)", "int,int:3"},
      {"Calc.Pick(1.5, true)", "double,bool"},
      {"Calc.Pick(true)", "error: eval:1: invalid arguments to method: Calc.Pick"},
      {"Calc.Pick()", "error: eval:1: invalid arguments to method: Calc.Pick"},
      {"Calc.Pick(1, 2, 3)", "error: eval:1: invalid arguments to method: Calc.Pick"},
      {"Calc.Pick(2^31)", "error: eval:1: invalid arguments to method: Calc.Pick"},  // out of int range
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
}

// With one signature the error can be precise: a wrong count gives the general message, while a
// right count with a wrong type names the position, as in #2 for Add(2, 'x').
TEST_F(BindingTest, SingleSignatureChecksCountThenTypes) {
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"Calc.Add(2, 3)", "5"},
      {"Calc.Add(2)", "error: eval:1: invalid arguments to method: Calc.Add"},
      {"Calc.Add(2, 3, 4)", "error: eval:1: invalid arguments to method: Calc.Add"},
      {"Calc.Add(2, 'x')", "error: eval:1: bad argument #2 to 'Calc.Add' (number expected, got string)"},
      {"Calc.Add({}, 1)", "error: eval:1: bad argument #1 to 'Calc.Add' (number expected, got table)"},
      {"Calc.Length('a\\0b')", "3"},
      {"Calc.Repeat('ab', 2)", "abab"},
      // The string argument is checked, not copied, before the bad number raises.
      {"Calc.Repeat('ab', 'x')",
       "error: eval:1: bad argument #2 to 'Calc.Repeat' (number expected, got string)"},
      {"select('#', Calc.Two())", "2"},
      {"select(2, Calc.Two())", "seven"},
      {"Calc.Fail('disk')", "error: native failure: disk"},
      {"select(2, pcall(Calc.Fail, 'x'))", "native failure: x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
}

TEST_F(BindingTest, VariablesWithGettersAndSetters) {
  EXPECT_EQ(Eval("Calc.volume"), "1");
  EXPECT_EQ(Run("Calc.volume = 4"), "");
  EXPECT_EQ(volume, 4);
  // Setters run from the index metamethod, so their errors carry no script position.
  EXPECT_EQ(Run("Calc.volume = 'loud'"), "bad argument #1 to 'Calc.volume' (number expected, got string)");
  EXPECT_EQ(Eval("Calc.version"), "1.0");
  // This error does carry the script position, unlike the setter's type error above.
  EXPECT_EQ(Run("Calc.version = '2'"), "chunk:1: property Calc.version is read-only");
  EXPECT_EQ(Run("Calc.extra = 1"), "");  // plain fields may be added to a library
  // Put back because the variable is shared by the whole process.
  volume = 1;
}

// Reading an unknown field gives nil, but writing one raises, so a misspelled assignment is
// noticed. Errors name the object's own class even when the property comes from the base: owner
// belongs to Account, yet a Savings object reports Savings.owner.
TEST_F(BindingTest, ClassesWithBasesConstructorsAndFields) {
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"(function() local a = Account.New('ann') a:Deposit(5) a:Deposit(2) return a.balance end)()", "7"},
      {"Account.New('ann').owner", "ann"},
      {"(function() local s = Savings.New() s:Deposit(3) return s.balance + s.rate end)()", "3.5"},
      {"Bank.BalanceOf(Savings.New())", "0"},  // a derived object where its base is expected
      {"Bank.BalanceOf(nil)", "-1"},
      {"Bank.RateOf(Savings.New())", "0.5"},
      {"Bank.RateOf(Account.New('x'))",
       "error: eval:1: bad argument #1 to 'Bank.RateOf' (object expected, got Account)"},
      {"Bank.MakeSavings() ~= nil", "true"},
      {"Account.Deposit(1, 2)", "error: eval:1: invalid arguments to method: Account.Deposit"},
      {"Account.Deposit(nil, 2)", "error: eval:1: invalid arguments to method: Account.Deposit"},
      // A derived object is an instance.
      {"(function() local s = Savings.New() Account.Deposit(s, 2) return s.balance end)()", "2"},
      {"Account.New('x'):Deposit()", "error: eval:1: invalid arguments to method: Account.Deposit"},
      {"(function() Account.New('x').nope = 1 end)()",
       "error: eval:1: field or property nope does not exist in Account"},
      {"(function() Account.New('x').owner = 'y' end)()",
       "error: eval:1: property Account.owner is read-only"},
      {"Account.New('x').missing", "nil"},
      // Properties of the base, reached through a derived object.
      {"(function() local s = Savings.New() s.balance = 4 s.rate = 2 return s.balance * s.rate end)()", "8"},
      {"(function() Savings.New().owner = 'y' end)()", "error: eval:1: property Savings.owner is read-only"},
      {"(function() Savings.New().nope = 1 end)()",
       "error: eval:1: field or property nope does not exist in Savings"},
      {"Savings.New().missing", "nil"},
      {"string.match(tostring(Account.New('x')), '^Account: ') ~= nil", "true"},
      {"Account.New()", "error: eval:1: invalid arguments to method: Account.New"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  // One userdata per object.
  lua_getglobal(L(), "button");
  // Pushing the same object again must find the userdata already made for it. The raw comparison
  // ignores any equality metamethod, so it proves identity and not mere equality.
  Push(L(), theButton);
  EXPECT_TRUE(lua_rawequal(L(), -1, -2));
  lua_pop(L(), 2);
}

// An enum parameter takes an enum value or a plain number, never a name as a string. A number
// without a registered value, such as 42, is still accepted by IntToEnum and prints as that
// number.
TEST_F(BindingTest, EnumsWithIntToEnum) {
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"Game.LoadPriority.UISprite", "nil"},  // not exposed by name
      {"Game.LoadPriority.IntToEnum(9)", "UISprite"},
      {"Game.LoadPriority.Normal", "Normal"},
      {"Game.LoadPriority.Normal:ToInt()", "6"},
      {"Game.LoadPriority.IntToEnum(6) == Game.LoadPriority.Normal", "true"},
      {"Game.Loader.Current() == Game.LoadPriority.Normal", "true"},
      {"rawequal(Game.Loader.Current(), Game.LoadPriority.Normal)", "true"},
      {"Game.LoadPriority.IntToEnum(42)", "42"},
      {"Game.LoadPriority.IntToEnum('x')",
       "error: eval:1: bad argument #1 to 'LoadPriority.IntToEnum' (number expected, got string)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  // The value hidden by name passes through a parameter like the others; only its name is missing
  // from the script's table.
  EXPECT_EQ(Run("Game.Loader.Use(Game.LoadPriority.IntToEnum(9))"), "");
  EXPECT_EQ(lastPriority, Priority::UISprite);
  EXPECT_EQ(Run("Game.Loader.Use(6)"), "");
  EXPECT_EQ(lastPriority, Priority::Normal);
  EXPECT_EQ(Run("Game.LoadPriority.Normal = 1"), "chunk:1: enum LoadPriority is read-only");
  EXPECT_EQ(Run("Game.Loader.Use('Normal')"),
            "chunk:1: bad argument #1 to 'Loader.Use' (enum expected, got string)");
}

// A bare proxy wearing the metatable of a plain object or of an enum value
// is neither: plain-object, enum and callback parameters all refuse it.
TEST_F(BindingTest, ProxiesWearingAClassMetatableAreRefused) {
  // newproxy() makes a userdata with no payload at all. Once it wears a class metatable, a check
  // of the metatable alone would go on to read an object that is not there.
  ASSERT_EQ(Run("account, priority = newproxy(), newproxy()\n"
                "debug.setmetatable(account, debug.getmetatable(Savings.New()))\n"
                "debug.setmetatable(priority, debug.getmetatable(Game.LoadPriority.Normal))"),
            "");
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"Bank.BalanceOf(account)",
       "error: eval:1: bad argument #1 to 'Bank.BalanceOf' (object expected, got userdata)"},
      {"account:Deposit(1)", "error: eval:1: invalid arguments to method: Account.Deposit"},
      {"account.rate", "error: invalid arguments to method: Savings.rate"},
      {"Game.Loader.Use(priority)",
       "error: eval:1: bad argument #1 to 'Loader.Use' (enum expected, got userdata)"},
      {"priority:ToInt()", "error: eval:1: bad argument #1 to 'ToInt' (enum expected, got userdata)"},
      {"priority == Game.LoadPriority.Normal", "false"},
      {"Calc.Pick(account)", "error: eval:1: invalid arguments to method: Calc.Pick"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  // The proxies are collected while still wearing the borrowed metatables, so cleaning them up
  // must also cope with a userdata that has no payload.
  EXPECT_EQ(Run("account, priority = nil, nil\ncollectgarbage()"), "");
}

// The debug library reaches the registry and the enums' metatables. What a
// script writes there may break its own calls, never the runtime's memory.
TEST_F(BindingTest, RegistryAndEnumTablesRewrittenByAScriptAreCheckedBeforeUse) {
  // The value is saved in normal first, because the enum's lookup tables are then overwritten with
  // numbers. The loop next swaps each registry userdata that has no metatable for an empty proxy;
  // assigning to an existing key during pairs is allowed. With the names gone, normal prints as 6
  // instead of Normal.
  ASSERT_EQ(Run("normal = Game.LoadPriority.Normal\n"
                "local mt = debug.getmetatable(Game.LoadPriority)\n"
                "for _, k in ipairs({'.values', '.names', '.cache', '.valueMeta'}) do mt[k] = 1 end\n"
                "debug.getregistry().int64 = 1\n"
                "for k, v in pairs(debug.getregistry()) do\n"
                "  if type(v) == 'userdata' and getmetatable(v) == nil then debug.getregistry()[k] = "
                "newproxy() end\n"
                "end"),
            "");
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"Game.LoadPriority.IntToEnum(9)", "9"},  // a plain number once the value cache is gone
      {"Game.LoadPriority.Steal", "nil"},
      {"tostring(normal)", "6"},
      {"type(int64.new(5))", "userdata"},
      // Without its state the runtime knows no classes: refused, not read.
      {"Bank.BalanceOf(Savings.New())",
       "error: eval:1: bad argument #1 to 'Bank.BalanceOf' (object expected, got object)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  // The upvalue of an enum's index function replaced by a number.
  EXPECT_EQ(Eval("(function()\n"
                 "  debug.setupvalue(debug.getmetatable(Game.LoadPriority).__index, 1, 5)\n"
                 "  return Game.LoadPriority.Normal\n"
                 "end)()"),
            "nil");
}

TEST_F(BindingTest, EventsAddAndRemove) {
  // Two handlers are attached, one bare and one with owner as self. Click 1 reaches both, click 2
  // only the second, click 3 none, which gives fn1, owner1, owner2.
  state->DoString(
      "hits = {}\n"
      "function onHit(n) hits[#hits + 1] = 'fn' .. n end\n"
      "owner = { tag = 'owner' }\n"
      "function owner.onHit(self, n) hits[#hits + 1] = self.tag .. n end\n"
      "button.onClick = button.onClick + onHit\n"
      "button.onClick:Add(owner.onHit, owner)");
  theButton->Click(1);
  state->DoString("button.onClick = button.onClick - onHit");
  theButton->Click(2);
  state->DoString("button.onClick:Remove(owner.onHit, owner)");
  theButton->Click(3);
  EXPECT_EQ(Eval("table.concat(hits, ',')"), "fn1,owner1,owner2");
  EXPECT_EQ(Run("button.onClick = onHit"), "event Button.onClick can only be changed with + and -");
  // An event with an assign function takes a plain assignment.
  state->DoString("button.onPress = button.onPress + owner.onHit\nbutton.onPress = onHit");
  // Only onHit may answer. The owner.onHit added a moment earlier had no self, so had it survived
  // the assignment it would have got the number 4 as self and failed on self.tag.
  theButton->Click(4);
  state->DoString("button.onPress = nil");
  theButton->Click(5);
  EXPECT_EQ(Eval("table.concat(hits, ',')"), "fn1,owner1,owner2,fn4");
  EXPECT_EQ(Run("button.onPress = 1"), "invalid arguments to method: Button.onPress");
}

// The border is 2^53 = 9007199254740992, up to which a double holds every integer exactly. Ids
// within it travel as plain numbers and larger ones as int64 userdata. 2^53 + 2 fits a double but
// is refused as a number, since past the border a number may already be rounded.
TEST_F(BindingTest, SixtyFourBitIds) {
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"type(Calc.EchoId(2^53))", "number"},
      {"Calc.EchoId(-2^53) == -2^53", "true"},
      {"Calc.EchoId(int64.new('9007199254740993'))", "9007199254740993"},
      {"type(Calc.EchoId(int64.new('9007199254740993')))", "userdata"},
      {"Calc.EchoId(2^53 + 2)",
       "error: eval:1: bad argument #1 to 'Calc.EchoId' (integer expected, got number)"},
      {"Calc.EchoUnsigned(int64.new(-1))", "-1"},  // UINT64_MAX travels as the int64 of its bits
      {"Calc.EchoUnsigned(-1)",
       "error: eval:1: bad argument #1 to 'Calc.EchoUnsigned' (integer expected, got number)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  int top = lua_gettop(L());
  // The largest unsigned value has all bits set, so it is carried as int64 -1 and must come back
  // as the full unsigned value.
  Push(L(), std::uint64_t{18446744073709551615ull});
  EXPECT_EQ(Get<std::uint64_t>(L(), -1), 18446744073709551615ull);
  // One step below -2^53, the first negative value that can no longer be pushed as a plain number.
  Push(L(), std::int64_t{-9007199254740993});
  EXPECT_TRUE(IsInt64(L(), -1));
  EXPECT_EQ(Get<std::int64_t>(L(), -1), -9007199254740993);
  lua_pop(L(), 2);
  EXPECT_EQ(lua_gettop(L()), top);
}

TEST_F(BindingTest, RegistrationCountsAndMisuse) {
  const RegistrationCounts& c = state->registrationCounts();
  // The two modules are the root and Game. Naming Account as the base of Savings before its own
  // registration must not count it twice, which is why classes is 3.
  EXPECT_EQ(c.modules, 2);
  EXPECT_EQ(c.classes, 3);
  EXPECT_EQ(c.enums, 1);
  EXPECT_EQ(c.staticLibs, 3);
  EXPECT_EQ(c.events, 2);
  // SetUp has closed all its scopes, so there is nothing to end here and nowhere to register a
  // function.
  EXPECT_THROW(state->EndModule(), std::logic_error);
  EXPECT_THROW(state->RegFunction("x", Function<&Add>), std::logic_error);
}

}  // namespace
}  // namespace LuaTest

namespace LuaTest {
namespace {

struct Mesh {
  int Triangles() const { return 12; }
};

TEST_F(LuaFixture, LazyTypesOpenOnFirstUse) {
  int opened = 0;
  state->BeginModule(nullptr);
  state->BeginModule("Engine");
  state->EndModule();
  state->EndModule();
  // The module must already exist when a lazy type is added to it, as the last check here shows
  // with an unknown one. The callback captures a local by reference and has run by the time the
  // test ends.
  state->AddLazyType("Engine", "Mesh", [&opened](LuaState& s) {
    ++opened;
    s.BeginClass<Mesh>("Mesh");
    s.RegFunction("Triangles", Function<&Mesh::Triangles>);
    s.EndClass();
  });
  EXPECT_EQ(opened, 0);
  // Looking up some other name in the module must not open the waiting type.
  EXPECT_EQ(Eval("Engine.Other"), "nil");
  // First use inside a routine: registration still runs on the main thread.
  EXPECT_EQ(Run("coroutine.start(function() meshType = type(Engine.Mesh) end)"), "");
  EXPECT_EQ(Eval("meshType"), "table");
  EXPECT_EQ(Eval("type(Engine.Mesh.Triangles)"), "function");
  // The later lookups found the finished class table and did not run the callback again.
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(state->PendingLazyTypes(), 0);
  // The class registered on demand also serves objects pushed from native code.
  Push(L(), std::make_shared<Mesh>());
  lua_setglobal(L(), "mesh");
  EXPECT_EQ(Eval("mesh:Triangles()"), "12");
  EXPECT_EQ(lua_gettop(L()), 0);
  EXPECT_THROW(state->AddLazyType("Nowhere", "X", [](LuaState&) {}), std::logic_error);
}

// Promises no net change of the stack but leaves a nil on it, so the check reports a failure when
// the scope ends.
int LeakOne(lua_State* L) {
  RUNTIME_LUA_STACK_CHECK(L, 0);
  lua_pushnil(L);
  return 1;
}

// Also leaves the stack higher than promised, but exits by raising. The macro never returns, which
// is why no return statement follows.
int RaiseChecked(lua_State* L) {
  RUNTIME_LUA_STACK_CHECK(L, 0);
  lua_pushnil(L);
  RUNTIME_LUA_STACK_ERROR("checked failure %d", 7);
}

TEST(StackGuard, ReportsFileAndLine) {
  if (!kStackChecksCompiledIn) GTEST_SKIP() << "stack checks are left out of release builds";
  Runtime::LogCapture log;
  LuaState state;
  // The failure count is shared by all states in the process, so only its difference means
  // anything.
  int before = StackCheck::FailureCount();
  lua_pushcfunction(state.L(), LeakOne);
  // The leak is reported on the side: the call itself still succeeds.
  EXPECT_TRUE(state.TryCall(0, 0));
  EXPECT_EQ(StackCheck::FailureCount(), before + 1);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "binding_test.cpp:"), 1);
}

// In every build: the raise macro gives the Lua error, and an armed check
// does not report the stack the error unwinds.
TEST(StackGuard, StaysQuietWhenRaising) {
  Runtime::LogCapture log;
  LuaState state;
  int before = StackCheck::FailureCount();
  lua_pushcfunction(state.L(), RaiseChecked);
  CallResult r = state.TryCall(0, 0);
  EXPECT_NE(r.error.find("checked failure 7"), std::string::npos);
  EXPECT_EQ(StackCheck::FailureCount(), before);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "stack check failed"), 0);
  // The failed call removed the function and the error left nothing on the stack.
  EXPECT_EQ(lua_gettop(state.L()), 0);
}

}  // namespace
}  // namespace LuaTest
