// An item that takes sorting orders from the render-order groups: nested
// canvases, 3D models and particle effects shown inside a UI screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Runtime {
class GameObject;
}

class IOverrideOrder {
 public:
  virtual ~IOverrideOrder() = default;
  // The object whose place in the hierarchy orders the item; null once the
  // item's component is destroyed.
  virtual Runtime::GameObject* GetTarget() = 0;
  // Applies `order` in a band of `orderInterval` orders ending at `maxOrder`;
  // reports in `incOrder` how many orders beyond `order` it took.
  virtual void SetOverrideOrder(std::int32_t order, std::int32_t orderInterval, std::int32_t maxOrder,
                                std::int32_t& incOrder) = 0;
};

// An effect name under a canvas (the canvas's instance id).
struct String_Int_Key {
  std::string_view strValue;  // a name from the object-name cache; it outlives the pass
  std::int32_t intValue = 0;
};

class String_Int_Comparer {
 public:
  bool operator()(const String_Int_Key& a, const String_Int_Key& b) const {
    return a.intValue == b.intValue && a.strValue == b.strValue;
  }
  std::size_t operator()(const String_Int_Key& key) const {
    return std::hash<std::string_view>{}(key.strValue) ^ static_cast<std::size_t>(key.intValue);
  }
  static const String_Int_Comparer& Default();
};
