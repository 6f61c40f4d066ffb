// The scripts' helpers on a widget name table: every entry of a table at
// once, in two arrays shared by all tables, so that reading a view's widgets
// allocates nothing once the arrays have grown to the largest table. Main
// thread only.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "runtime/ui/ui_name_table.h"

class UINameTableExtensions {
 public:
  static constexpr int DefaultGameObjectArrayCapacity = 64;

  // The shared arrays, filled from index 0 with the table's names and
  // objects in its lookup's order, the rest reset to "" and null; and the
  // number of entries filled. The arrays hold at least 64 slots and grow to
  // the largest table.
  static std::tuple<const std::vector<std::string>&, const std::vector<Runtime::Ref<Runtime::GameObject>>&, int>
  GetLookupInfo(Vantor::UINameTable& table);
  // Resets every slot of both arrays; nothing before they exist.
  static void ClearCachedLookupInfo();

 private:
  static inline std::vector<std::string> s_LookupKeys;
  static inline std::vector<Runtime::Ref<Runtime::GameObject>> s_LookupValues;
};
