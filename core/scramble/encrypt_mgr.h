// Scrambled packaged files at run time. Files under the packaged-files folder
// may be stored XORed with a key that the host (or a script) supplies; the
// service reads them as text, or writes an unscrambled copy into the
// persistent data folder for consumers that need a real file. Main thread only.
//
// A copy is written all at once and carries the size and modification time of
// its packaged file; a copy that no longer matches is written again, so an app
// update refreshes it and an interrupted write is never kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class EncryptMgr {
 public:
  // The empty text turns scrambled reading off and keeps the key. Otherwise
  // the key becomes CalcEncryptKey(key) and reading is on. A malformed text
  // changes nothing and gives false.
  static bool InitEncryptKey(std::string_view key);
  // "d,d,..." of decimal numbers 0 to 255, white space around each allowed;
  // nothing for an empty part, a non-number or a value above 255.
  static std::optional<std::vector<std::uint8_t>> CalcEncryptKey(std::string_view key);
  static void SetIsEncryptPath(bool value) { state_.isEncryptPath = value; }
  static bool IsEncryptPath() { return state_.isEncryptPath; }
  static bool IsEncryptAsset() { return state_.isEncryptAsset; }
  static std::span<const std::uint8_t> EncryptKey() { return state_.encryptKey; }
  // Always "".
  static std::string GetEncryptPath(std::string_view path);
  // Does nothing: no alias table is ever loaded.
  static void LoadAliasResPathMap() {}
  // The alias of a resource path; with no table loaded, the path itself.
  static std::string GetAliasResPath(std::string_view path);

  // The unscrambled file as UTF-8 text (bad sequences become U+FFFD). "" when
  // reading is off or the file is missing; nothing, with an error line, when
  // the file is unreadable or 2^31 bytes or longer.
  static std::optional<std::string> ReadEncryptFile(std::string_view path);
  // Writes the unscrambled copy of `path` to `targetPath`, which must lie in
  // the persistent data folder. False when reading is off, the source is
  // missing, the target is refused or a file fails (with an error line).
  static bool DecryptAssetBundle(std::string_view path, std::string_view targetPath);
  // For `path` inside the packaged-files folder, the path of its unscrambled
  // copy under "AgentAssets/" in the persistent data folder, written when
  // missing or out of date. "" when reading is off, the source is missing or
  // lies outside the packaged-files folder; nothing, with an error line, when
  // the target is refused or a file fails.
  static std::optional<std::string> DecryptAgentAssets(std::string_view path);

  // Back to the state at load: no key, everything off.
  static void Reset() { state_ = State{}; }

 private:
  struct State {
    std::vector<std::uint8_t> encryptKey;
    bool isEncryptAsset = false;
    bool isEncryptPath = false;  // kept for the scripts; nothing reads it
    bool isLoadAliasResPath = false;
    std::unordered_map<std::string, std::string> resAliasPathMap;
  };
  static State state_;
};
