// The host's orders as data: every call the host makes to a service, one
// named line each, at its place. The process's start and exit (before any
// host and after the last), the host's creation, its first frame with the
// boot start, every frame with the loading block (run once or twice), the
// game's start once the first scripts are in, the settings-loaded step, and
// the restart's two halves with the services' stops. host/game_root.cpp runs
// these tables and calls no service itself; a subsystem that lands adds its
// lines to host/game_root_orders.cpp.
#pragma once

#include <span>

class GameRoot;

namespace Runtime {
class AssetBundle;
}

struct GameRootOrders {
  template <class... Args>
  struct Line {
    const char* name;
    void (*run)(Args... args);
  };
  // A line of the process's orders: no host yet, or none any more.
  using ProcessEntry = Line<>;
  // A line of one host's orders.
  using Entry = Line<GameRoot&>;
  // A line of the settings-loaded step, which gets the settings bundle.
  using SettingEntry = Line<GameRoot&, Runtime::AssetBundle*>;

  // Before the first engine runs (GameRoot::RegisterScenes).
  static std::span<const ProcessEntry> ProcessStart();
  // What a process that made and destroys engines leaves behind
  // (GameRoot::StopServices).
  static std::span<const ProcessEntry> ProcessExit();

  static std::span<const Entry> Creation();
  static std::span<const Entry> FirstFrame();
  // GameRoot::StartupWebGLLoad, the last line of the first frame.
  static std::span<const Entry> BootStart();
  static std::span<const Entry> Frame();
  static std::span<const Entry> LoadingBlock();
  // The Lua start, once the login scripts and the settings bundle are in.
  static std::span<const Entry> GameStart();
  // The settings bundle, once the base-resource pre-download has succeeded.
  static std::span<const SettingEntry> SettingLoaded();
  // GameRoot::Restart, once no restart is pending.
  static std::span<const Entry> Restart();
  // One frame of the game framework's scheduler later, on the old host.
  static std::span<const Entry> RestartSecondHalf();
  // The services' stops of a restart, in order.
  static std::span<const Entry> Stop();
  // The render pipeline's frame begin (GameRoot::Execute at MonitorRenderBegin).
  static std::span<const Entry> RenderBegin();
  // The memory state reaching Crash (3), before the scripts are told.
  static std::span<const Entry> MemoryCrash();

  // Runs an order; a failing line is logged at error level and the rest run.
  // A host's orders report each line to GameRoot::stepTrace; the process's
  // orders, which run without a host, do not.
  static void Run(std::span<const ProcessEntry> order);
  static void Run(GameRoot& host, std::span<const Entry> order);
  static void Run(GameRoot& host, std::span<const SettingEntry> order, Runtime::AssetBundle* settingBundle);
};
