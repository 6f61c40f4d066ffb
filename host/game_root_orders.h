// The host's orders as data: what runs on creation, on the first frame, in
// every frame (with the loading block, run once or twice) and when a restart
// stops the services. Each entry is one service's call at its place; a
// subsystem that lands adds its line to host/game_root_orders.cpp.
#pragma once

#include <span>

class GameRoot;

struct GameRootOrders {
  struct Entry {
    const char* name;
    void (*run)(GameRoot& host);
  };

  static std::span<const Entry> Creation();
  static std::span<const Entry> FirstFrame();
  static std::span<const Entry> Frame();
  static std::span<const Entry> LoadingBlock();
  // The services' stops of a restart, in order.
  static std::span<const Entry> Stop();

  // Runs an order; a failing entry is logged at error level and the rest run.
  static void Run(GameRoot& host, std::span<const Entry> order);
};
