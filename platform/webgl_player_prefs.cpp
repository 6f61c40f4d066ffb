/*
 * Sends each preference call to one of three places: the mini-game's storage, nowhere for the
 * browser, or the engine's own preferences. The route is worked out anew on every call from the
 * channel agent. Reads, writes, deletes and key checks also feed two shared counters, one of calls
 * and one of data size, whichever route was taken; Save leaves them alone.
 */
#include "platform/webgl_player_prefs.h"

#include "core/text_util/utf_text.h"
#include "platform/webgl_channel_agent.h"
#include "platform/wx_runtime.h"
#include "runtime/log.h"
#include "runtime/prefs.h"

namespace {

std::uint32_t times = 0;
std::uint32_t size = 0;

enum class Route { Weixin, Web, Engine };

Route Current() {
  if (WebGLChannelAgent::IsWeixin()) return Route::Weixin;
  if (WebGLChannelAgent::GetPlatType() == SrpEngine::WebGL::WebGLPlatType::Web) return Route::Web;
  return Route::Engine;
}

// Unsigned, so that the counters wrap instead of overflowing.
void Count(std::int64_t bytes) {
  times += 1;
  // The cast reduces modulo 2^32, so the sum wraps in the same defined way as the call count.
  size += static_cast<std::uint32_t>(bytes);
}

std::int64_t TextSize(std::string_view text) {
  // Text is measured in UTF-16 units, not in bytes: "abc" adds 3, and a character outside the
  // basic plane adds 2.
  return TextUtil::Utf16Length(text);
}

auto& Storage() {
  return Platform::WxRuntime::Current().storage;
}

template <class T>
T FromStorage(std::string_view key, T defaultValue) {
  auto it = Storage().find(key);
  if (it == Storage().end()) return defaultValue;
  // The entry keeps the type it was written with, and get_if gives null for another one. A key
  // written by SetInt and read by GetFloat therefore yields the default, with no conversion.
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : defaultValue;
}

}  // namespace

std::int32_t WebGLPlayerPrefs::totalTimes() {
  // Past 2147483647 the result turns negative, as the unsigned count is reinterpreted as signed.
  return static_cast<std::int32_t>(times);
}
std::int32_t WebGLPlayerPrefs::totalSize() {
  return static_cast<std::int32_t>(size);
}

void WebGLPlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
  switch (Current()) {
    // Replaces an earlier entry of the key even if it held another type.
    case Route::Weixin: Storage().insert_or_assign(std::string(key), value); break;
    case Route::Web: break;
    case Route::Engine: Runtime::PlayerPrefs::SetInt(key, value); break;
  }
  // Counted as 4 bytes on every route, including the browser's, where nothing is stored.
  Count(4);
}

std::int32_t WebGLPlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  std::int32_t value = defaultValue;
  switch (Current()) {
    case Route::Weixin: value = FromStorage(key, defaultValue); break;
    case Route::Web: break;
    case Route::Engine: value = Runtime::PlayerPrefs::GetInt(key, defaultValue); break;
  }
  Count(4);
  return value;
}

void WebGLPlayerPrefs::SetFloat(std::string_view key, float value) {
  switch (Current()) {
    case Route::Weixin: Storage().insert_or_assign(std::string(key), value); break;
    case Route::Web: break;
    case Route::Engine: Runtime::PlayerPrefs::SetFloat(key, value); break;
  }
  Count(4);
}

float WebGLPlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  float value = defaultValue;
  switch (Current()) {
    case Route::Weixin: value = FromStorage(key, defaultValue); break;
    case Route::Web: break;
    case Route::Engine: value = Runtime::PlayerPrefs::GetFloat(key, defaultValue); break;
  }
  Count(4);
  return value;
}

void WebGLPlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Count(TextSize(value));
  switch (Current()) {
    case Route::Weixin: Storage().insert_or_assign(std::string(key), std::string(value)); break;
    case Route::Web: break;
    case Route::Engine: Runtime::PlayerPrefs::SetString(key, value); break;
  }
}

std::string WebGLPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  std::string value(defaultValue);
  switch (Current()) {
    // Passes the std::string copy rather than the view, because the argument's type selects which
    // stored type FromStorage looks for.
    case Route::Weixin: value = FromStorage(key, value); break;
    case Route::Web: break;
    case Route::Engine: value = Runtime::PlayerPrefs::GetString(key, defaultValue); break;
  }
  // Measures what is returned, so a default handed back for a missing key counts too.
  Count(TextSize(value));
  return value;
}

void WebGLPlayerPrefs::DeleteKey(std::string_view key) {
  switch (Current()) {
    case Route::Weixin: {
      auto it = Storage().find(key);
      if (it != Storage().end()) Storage().erase(it);
      break;
    }
    case Route::Web: break;
    case Route::Engine: Runtime::PlayerPrefs::DeleteKey(key); break;
  }
  // Adds a call but no size, as do DeleteAll and HasKey.
  Count(0);
}

void WebGLPlayerPrefs::DeleteAll() {
  switch (Current()) {
    case Route::Weixin: Storage().clear(); break;
    // Nothing is deleted on this route; the log line is the only effect besides the counted call.
    case Route::Web: Runtime::Debug::LogError("[WebGLPlayerPrefs]DeleteAll， Web不支持"); break;
    case Route::Engine: Runtime::PlayerPrefs::DeleteAll(); break;
  }
  Count(0);
}

bool WebGLPlayerPrefs::HasKey(std::string_view key) {
  bool has = false;
  switch (Current()) {
    case Route::Weixin: has = Storage().find(key) != Storage().end(); break;
    case Route::Web: break;
    case Route::Engine: has = Runtime::PlayerPrefs::HasKey(key); break;
  }
  Count(0);
  return has;
}

void WebGLPlayerPrefs::Save() {
  // The mini-game's storage writes as it goes; the browser's call still saves the engine's.
  if (Current() != Route::Weixin) Runtime::PlayerPrefs::Save();
}

void WebGLPlayerPrefs::ResetCountersForTests() {
  times = 0;
  size = 0;
}
