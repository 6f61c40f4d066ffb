// Costs of the loader's text and file paths against the libraries they could
// be replaced with, in one binary on the same inputs:
//   - our JSON reader on a launch-query-like response (about 5 KB) and on a
//     1 MB document, against nlohmann-json and lua-cjson's decode;
//   - MD5 of 1 MB and 64 MB files through our digests, against the same reads
//     fed to OpenSSL directly (the difference is our overhead);
//   - XOR descrambling of 64 MB with the build key, against memcpy of 64 MB.
// Every input is generated here from fixed seeds; nothing is read from the tree.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <lua.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/digest/md5.h"
#include "core/json/json_convert.h"
#include "core/scramble/encrypter.h"
#include "core/scramble/xor_scramble.h"

extern "C" int luaopen_cjson(lua_State* L);

namespace {

using Json::Analysis::JsonConvert;
using Json::Analysis::JsonReadOptions;

// xorshift64: the same sequence on every run.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

constexpr const char* kPhrases[] = {
    "更新公告",   "服务器维护", "新版本已发布，请及时更新", "活动奖励",   "限时副本开启",
    "公会战报名", "登录送礼",   "请检查网络连接",           "资源下载中", "客服中心",
};

std::string Phrase(Sequence& seq, int words) {
  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i) text += "，";
    text += kPhrases[seq.Below(10)];
  }
  return text;
}

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// The shape of the launch-query response: parameters with escaped URLs and
// switches, version facts, and a notice list padded out to 5 KB.
std::string MakeLaunchQuery() {
  Sequence seq(0x5eed0001);
  std::string text =
      R"({"code":0,"msg":"成功","param_list":{)"
      R"("update_url":"https:\/\/cdn1.example.com\/client\/update\/",)"
      R"("update_url2":"https:\/\/cdn2.example.com\/client\/update\/",)"
      R"("client_ip":"10.20.30.40","channel_id":"1001","agent_id":"77",)"
      R"("report_url":"https:\/\/log.example.com\/report","report_url2":"",)"
      R"("fallback_url":["https:\/\/q1.example.com\/query","https:\/\/q2.example.com\/query",)"
      R"("https:\/\/q3.example.com\/query"],)"
      R"("switch_list":{"update_package":true,"newui_audit_version":false,"open_log":true,)"
      R"("open_gm":false,"pay_switch":1,"share_switch":0}},)"
      R"("version_info":{"package_info":{"version":"1.0.12",)"
      R"("url":"https:\/\/cdn1.example.com\/package\/client_1.0.12.apk",)"
      R"("md5":"9e107d9d372bb6826bd81d3542a419d6","name":"客户端安装包",)"
      R"("desc":"修复已知问题，优化加载速度","size":187654321,"msg":"发现新版本，是否立即更新？"},)"
      R"("assets_info":{"version":"1.0.1234_5678|1.0.1234_5679"}},"notice_list":[)";
  for (int i = 0; text.size() < 5 * 1024 - 160; ++i) {
    if (i) text += ',';
    text += R"({"id":)" + std::to_string(1000 + i) + R"(,"title":")" + Phrase(seq, 1) + R"(","content":")" +
            Phrase(seq, 3) + R"(","start":)" + std::to_string(1700000000 + seq.Below(1000000)) +
            R"(,"weight":-)" + std::to_string(seq.Below(9)) + R"(,"ratio":)" +
            Number(seq.Below(1000) / 997.0) + R"(,"tags":["hot","new"],"pinned":)" +
            (seq.Below(2) ? "true" : "false") + "}";
  }
  text += "]}";
  return text;
}

// Many player-like records: numbers of every form, nested objects and arrays,
// Chinese names, nulls.
std::string MakeLargeDocument() {
  Sequence seq(0x5eed0002);
  std::string text = R"({"records":[)";
  for (int i = 0; text.size() < 1024 * 1024 - 512; ++i) {
    if (i) text += ',';
    text += R"({"id":)" + std::to_string(i) + R"(,"name":"玩家)" + std::to_string(seq.Below(100000)) +
            R"(","level":)" + std::to_string(seq.Below(100)) + R"(,"score":)" +
            Number((seq.Below(2000001) - 1000000) * 1.25e-3) + R"(,"exp":)" + Number(seq.Below(1000) * 1e12) +
            R"(,"pos":[)" + Number(seq.Below(100000) / 7.0) + "," + Number(seq.Below(100000) / -3.0) + "," +
            Number(seq.Below(100000) / 11.0) + R"(],"flags":{"vip":)" + (seq.Below(2) ? "true" : "false") +
            R"(,"banned":false},"guild":)" + (seq.Below(3) ? "null" : "\"" + Phrase(seq, 1) + "\"") +
            R"(,"items":[)";
    const int items = seq.Below(4);
    for (int k = 0; k < items; ++k) {
      if (k) text += ',';
      text += R"({"id":)" + std::to_string(seq.Below(50000)) + R"(,"count":)" +
              std::to_string(seq.Below(99)) + "}";
    }
    text += "]}";
  }
  text += "]}";
  return text;
}

const std::string& LaunchQuery() {
  static const std::string text = MakeLaunchQuery();
  return text;
}

const std::string& LargeDocument() {
  static const std::string text = MakeLargeDocument();
  return text;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

template <const std::string& (*Text)()>
void BM_JsonOurs(benchmark::State& state) {
  const std::string& text = Text();
  const JsonReadOptions options{.strict = state.range(0) != 0};
  if (!JsonConvert::AnalysisJson(text, options).Ok()) state.SkipWithError("our reader refused the document");
  for (auto _ : state) {
    auto result = JsonConvert::AnalysisJson(text, options);
    benchmark::DoNotOptimize(result.root.get());
  }
  SetBytes(state, text.size());
}

template <const std::string& (*Text)()>
void BM_JsonNlohmann(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    auto document = nlohmann::json::parse(text.begin(), text.end());
    benchmark::DoNotOptimize(document.size());
  }
  SetBytes(state, text.size());
}

// cjson.decode called from C on a Lua string made once, as a script would call it.
template <const std::string& (*Text)()>
void BM_JsonLuaCjson(benchmark::State& state) {
  const std::string& text = Text();
  std::unique_ptr<lua_State, void (*)(lua_State*)> owner(luaL_newstate(), lua_close);
  lua_State* L = owner.get();
  luaL_openlibs(L);
  lua_pushcfunction(L, luaopen_cjson);
  lua_call(L, 0, 1);
  lua_getfield(L, -1, "decode");                 // 1: module, 2: decode
  lua_pushlstring(L, text.data(), text.size());  // 3: the text
  for (auto _ : state) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    if (lua_pcall(L, 1, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    lua_pop(L, 1);
  }
  SetBytes(state, text.size());
}

BENCHMARK_TEMPLATE(BM_JsonOurs, LaunchQuery)
    ->ArgName("strict")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_JsonNlohmann, LaunchQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_JsonLuaCjson, LaunchQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_JsonOurs, LargeDocument)
    ->ArgName("strict")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JsonNlohmann, LargeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JsonLuaCjson, LargeDocument)->Unit(benchmark::kMillisecond);

// Files of pseudo-random bytes in a private temporary folder, removed at exit.
class DigestFiles {
 public:
  DigestFiles() {
    folder_ = std::filesystem::temp_directory_path() / ("bench_json_md5_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  ~DigestFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path Get(std::size_t bytes) const {
    const std::filesystem::path path = folder_ / std::to_string(bytes);
    if (!std::filesystem::exists(path)) {
      Sequence seq(0x5eed0003 + bytes);
      std::vector<std::uint64_t> words(bytes / 8);
      for (auto& word : words) word = seq.Next();
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (!file || std::fwrite(words.data(), 8, words.size(), file) != words.size()) std::abort();
      std::fclose(file);
    }
    return path;
  }

 private:
  std::filesystem::path folder_;
};

DigestFiles& Files() {
  static DigestFiles files;
  return files;
}

void BM_Md5FileOurs(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  const std::filesystem::path path = Files().Get(bytes);
  for (auto _ : state) {
    auto digest = SrpEngine::MD5::GetMD5XFromFile(path);
    if (!digest.Ok()) state.SkipWithError(digest.error.c_str());
    benchmark::DoNotOptimize(digest.value->data());
  }
  SetBytes(state, bytes);
}

// The same work done by hand: read 256 KiB at a time (our reader's chunk) into OpenSSL.
void BM_Md5FileOpenSsl(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  const std::filesystem::path path = Files().Get(bytes);
  std::vector<unsigned char> buffer(256 * 1024);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    ssize_t count;
    while ((count = ::read(fd, buffer.data(), buffer.size())) > 0) {
      EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    benchmark::DoNotOptimize(digest[0]);
  }
  EVP_MD_CTX_free(context);
  SetBytes(state, bytes);
}

constexpr std::int64_t kMiB = 1024 * 1024;
BENCHMARK(BM_Md5FileOurs)->Arg(kMiB)->Arg(64 * kMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5FileOpenSsl)->Arg(kMiB)->Arg(64 * kMiB)->Unit(benchmark::kMillisecond);

constexpr std::size_t kScrambleBytes = 64 * kMiB;

std::vector<std::uint8_t> ScrambleInput() {
  Sequence seq(0x5eed0004);
  std::vector<std::uint8_t> data(kScrambleBytes);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(seq.Next());
  return data;
}

std::span<const std::uint8_t> BuildKey() {
  const std::string_view key = EncrypterSettings::kDefaultKey;
  return {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()};
}

// In place, as the loader unscrambles a file it has read.
void BM_XorDescramble(benchmark::State& state) {
  std::vector<std::uint8_t> data = ScrambleInput();
  for (auto _ : state) {
    Scramble::XorWithKey(data, BuildKey());
    benchmark::ClobberMemory();
  }
  SetBytes(state, data.size());
}

// Header check, a fresh 64 MB copy and the XOR, as the build tool's reverse does.
void BM_EncrypterDecrypt(benchmark::State& state) {
  std::vector<std::uint8_t> data = ScrambleInput();
  std::memcpy(data.data(), Encrypter::EncryptedHeader.data(), Encrypter::EncryptedHeader.size());
  for (auto _ : state) {
    auto plain = Encrypter::Decrypt(data);
    benchmark::DoNotOptimize(plain->data());
  }
  SetBytes(state, data.size());
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<std::uint8_t> source = ScrambleInput();
  std::vector<std::uint8_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::ClobberMemory();
  }
  SetBytes(state, source.size());
}

// The copy alone into a fresh buffer, which is what Decrypt pays on top of the XOR.
void BM_CopyToNewBuffer(benchmark::State& state) {
  const std::vector<std::uint8_t> source = ScrambleInput();
  for (auto _ : state) {
    std::vector<std::uint8_t> target(source.begin(), source.end());
    benchmark::DoNotOptimize(target.data());
  }
  SetBytes(state, source.size());
}

BENCHMARK(BM_XorDescramble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncrypterDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyToNewBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
