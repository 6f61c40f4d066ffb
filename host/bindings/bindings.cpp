#include "host/bindings/bindings.h"

namespace HostBindings {

void ProvideAll(LuaBindingTable& table) {
  ProvideCoreBindings(table);
  ProvideHostBindings(table);
  ProvideOverlayBindings(table);
  ProvideAssetBindings(table);
  ProvideNetBindings(table);
  ProvideRenderBindings(table);
  ProvidePlatformBindings(table);
}

}  // namespace HostBindings
