// The runtime's own start-up script, run by LuaState::Start().
#include "runtime/lua/internal.h"

namespace Runtime::Lua::detail {

// The chunk must be run with the natives table as its argument, since it calls natives.logError,
// and the table it returns holds the functions that step and count routines. A firing event fixes
// n before its loop, so a handler added meanwhile lands beyond n. Removal during a fire only marks
// the entry, because compacting replaces the list; the firing counter leaves that to the outermost
// fire when fires nest. Remove takes out one live match per call, so a handler added twice needs
// two calls.
const char* StartupScript() {
  // All text up to the closing delimiter is Lua. For routines, run clears r.set before resuming;
  // wait and step set it again, and if it stays false the yielded value decides the wait. It
  // returns traceback text on failure and nil otherwise. With deltas of 0.4, wait(1.0) leaves 0.6,
  // 0.2, then -0.2, so it resumes on the third step. stepRoutines also fixes n first, so a routine
  // started during a pass is first stepped in the next one. Dead routines are dropped before the
  // first error is raised, so that a failure cannot keep them listed.
  return R"lua(
local natives = ...
local type, error, xpcall, setmetatable, tostring = type, error, xpcall, setmetatable, tostring
local traceback = debug.traceback
local create, resume, running, status, yield =
  coroutine.create, coroutine.resume, coroutine.running, coroutine.status, coroutine.yield

-- Events: handlers run in the order added, as func(obj, ...) when added with
-- an object. A handler added while the event fires waits for the next fire;
-- one removed while it fires is skipped. Every handler runs even when an
-- earlier one fails; the first failure is raised after the pass and the
-- others are logged.
local Event = {}
Event.__index = Event

function event(name, safe)
  return setmetatable({ name = name, safe = safe, list = {}, firing = 0, dirty = false }, Event)
end

function Event:Add(func, obj)
  if type(func) ~= "function" then
    error("event " .. tostring(self.name) .. ": handler must be a function", 2)
  end
  local list = self.list
  list[#list + 1] = { func = func, obj = obj }
end

local function compact(self)
  local kept = {}
  for _, h in ipairs(self.list) do
    if not h.removed then kept[#kept + 1] = h end
  end
  self.list = kept
  self.dirty = false
end

function Event:Remove(func, obj)
  for _, h in ipairs(self.list) do
    if not h.removed and h.func == func and h.obj == obj then
      h.removed = true
      if self.firing == 0 then compact(self) else self.dirty = true end
      return true
    end
  end
  return false
end

function Event:Count()
  local n = 0
  for _, h in ipairs(self.list) do
    if not h.removed then n = n + 1 end
  end
  return n
end

function Event:Clear()
  for _, h in ipairs(self.list) do h.removed = true end
  if self.firing == 0 then compact(self) else self.dirty = true end
end

Event.__call = function(self, ...)
  local list = self.list
  local n = #list
  local first
  self.firing = self.firing + 1
  for i = 1, n do
    local h = list[i]
    if not h.removed then
      local ok, err
      if h.obj ~= nil then
        ok, err = xpcall(h.func, traceback, h.obj, ...)
      else
        ok, err = xpcall(h.func, traceback, ...)
      end
      if not ok then
        if first == nil then first = err else natives.logError(tostring(err)) end
      end
    end
  end
  self.firing = self.firing - 1
  if self.firing == 0 and self.dirty then compact(self) end
  if first ~= nil then error(first, 0) end
end

UpdateBeat = event("Update", true)
LateUpdateBeat = event("LateUpdate", true)
FixedUpdateBeat = event("FixedUpdate", true)

-- Routines: coroutines stepped by the host once a frame. A routine runs at
-- once up to its first wait; coroutine.step(n) waits n steps (a bare yield
-- waits one), coroutine.wait(s) waits s seconds of the deltas given, and
-- coroutine.yield(f) with a host waitable f waits until f() is false.
local routines = {}
local byThread = setmetatable({}, { __mode = "k" })

local function run(r, ...)
  r.set = false
  r.waitFn = nil
  local ok, err = resume(r.co, ...)
  if not ok then
    r.dead = true
    return traceback(r.co, tostring(err))
  end
  if status(r.co) == "dead" then r.dead = true end
  if not r.set then
    -- A host waitable (a function true while waiting), or one step.
    if type(err) == "function" then
      r.waitFn, r.frames, r.seconds = err, 0, 0
    else
      r.frames, r.seconds = 1, 0
    end
  end
end

function coroutine.start(f, ...)
  local co = create(f)
  local r = { co = co }
  byThread[co] = r
  routines[#routines + 1] = r
  local err = run(r, ...)
  if err then error(err, 0) end
  return co
end

local function current(what)
  local r = byThread[running() or false]
  if not r then error("coroutine." .. what .. " must be called inside a routine", 3) end
  return r
end

function coroutine.wait(seconds)
  local r = current("wait")
  r.set, r.frames, r.seconds = true, 0, seconds or 0
  yield()
end

function coroutine.step(frames)
  local r = current("step")
  r.set, r.frames, r.seconds = true, frames or 1, 0
  yield()
end

function coroutine.stop(co)
  local r = byThread[co]
  if r then r.dead = true end
end

local function stepRoutines(delta)
  local n = #routines
  local first
  for i = 1, n do
    local r = routines[i]
    if not r.dead then
      local due
      if r.waitFn then
        due = not r.waitFn()
      elseif r.seconds > 0 then
        r.seconds = r.seconds - delta
        due = r.seconds <= 0
      else
        r.frames = r.frames - 1
        due = r.frames <= 0
      end
      if due then
        local err = run(r)
        if err then
          if first == nil then first = err else natives.logError(err) end
        end
      end
    end
  end
  local kept = {}
  for _, r in ipairs(routines) do
    if not r.dead then kept[#kept + 1] = r end
  end
  routines = kept
  if first ~= nil then error(first, 0) end
end

local function routineCount()
  local n = 0
  for _, r in ipairs(routines) do
    if not r.dead then n = n + 1 end
  end
  return n
end

return { stepRoutines = stepRoutines, routineCount = routineCount }
)lua";
}

}  // namespace Runtime::Lua::detail
