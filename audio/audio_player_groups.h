// The fixed sets of players per named group that both sound back ends play
// through: made once, walked in map and list order. `Player` has Idle(),
// AudioID(), Update() and Stop(bool shutdown).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/webgl_audio_asset_item.h"
#include "runtime/log.h"

template <class Player>
class AudioPlayerGroups {
 public:
  using List = std::vector<std::unique_ptr<Player>>;

  List& Add(const std::string& groupName) { return groups_[groupName]; }
  // Null for an unknown group.
  List* Find(std::string_view groupName) {
    auto it = groups_.find(groupName);
    return it == groups_.end() ? nullptr : &it->second;
  }
  const List* Find(std::string_view groupName) const {
    auto it = groups_.find(groupName);
    return it == groups_.end() ? nullptr : &it->second;
  }
  // The record's group, or null after logging "[<owner>.PlayAudio] not valid group name, ...".
  List* FindForPlay(const WebGLAudioAssetItem& item, std::string_view owner) {
    List* list = Find(item.GroupName());
    if (!list)
      Runtime::Debug::LogError(
          Runtime::Format("[{0}.PlayAudio] not valid group name, groupName = '{1}', source = '{2}'", owner,
                          item.GroupName(), item.Source()));
    return list;
  }
  // The first idle player of the list, or null after logging (not as an
  // error) "[<owner>.PlayAudio] can not find idle audio player, ...".
  static Player* FirstIdle(List& list, const WebGLAudioAssetItem& item, std::string_view owner) {
    for (auto& player : list)
      if (player->Idle()) return player.get();
    Runtime::Debug::Log(
        Runtime::Format("[{0}.PlayAudio] can not find idle audio player, groupName = '{1}', source = '{2}'", owner,
                        item.GroupName(), item.Source()));
    return nullptr;
  }

  void UpdateAll() {
    for (auto& [group, players] : groups_)
      for (auto& player : players) player->Update();
  }
  // In every group, the first busy player with the id.
  void StopAudio(std::int32_t audioID) {
    for (auto& [group, players] : groups_) {
      for (auto& player : players) {
        if (!player->Idle() && player->AudioID() == audioID) {
          player->Stop(false);
          break;
        }
      }
    }
  }
  // Every busy player of the group; an unknown group does nothing.
  void ForEachBusy(std::string_view groupName, const std::function<void(Player&)>& action) {
    if (List* list = Find(groupName))
      for (auto& player : *list)
        if (!player->Idle()) action(*player);
  }
  // Every player stopped (silently with `shutdown`), then every group gone.
  void StopAllAndClear(bool shutdown) {
    for (auto& [group, players] : groups_)
      for (auto& player : players) player->Stop(shutdown);
    groups_.clear();
  }

 private:
  std::map<std::string, List, std::less<>> groups_;
};
