/*
 * Defines one id accessor per property in the list, and two tables that pair each name with its
 * accessor. The tables hold function pointers, so building or walking them looks up no id; that
 * happens when an accessor is called.
 */
#include "core/shader_ids/shader_property.h"

#include <optional>
#include <string_view>

#include "runtime/render/shader_property_ids.h"

namespace {

// The optional tells "not asked yet" from every possible id, so no int value has to serve as a
// marker.
int Cached(std::optional<int>& cache, const char* name) {
  if (!cache) cache = Runtime::ShaderPropertyIds::PropertyToID(name);
  return *cache;
}

}  // namespace

// Each expansion has its own static cache. For Hue it defines ShaderProperty::Hue(), which asks
// once for "_Hue".
#define SHADER_PROPERTY_DEFINE(property) \
  int ShaderProperty::property() {       \
    static std::optional<int> cache;     \
    return Cached(cache, "_" #property); \
  }
SHADER_PROPERTY_LIST(SHADER_PROPERTY_DEFINE)
#undef SHADER_PROPERTY_DEFINE

std::span<const ShaderProperty::Entry> ShaderProperty::All() {
  static const Entry entries[] = {
#define SHADER_PROPERTY_ENTRY(property) {#property, "_" #property, &ShaderProperty::property},
      SHADER_PROPERTY_LIST(SHADER_PROPERTY_ENTRY)
#undef SHADER_PROPERTY_ENTRY
  };
  return entries;
}

std::span<const ShaderProperty::Entry> ShaderProperty::ScriptReadable() {
  // Written by hand, so a property added to the list stays hidden from scripts until it gets a row
  // here.
  static const Entry entries[] = {
      {"SrcBlend", "_SrcBlend", &ShaderProperty::SrcBlend},
      {"DstBlend", "_DstBlend", &ShaderProperty::DstBlend},
      {"MainColor", "_MainColor", &ShaderProperty::MainColor},
      {"Progress", "_Progress", &ShaderProperty::Progress},
      {"DissloveAmount", "_DissloveAmount", &ShaderProperty::DissloveAmount},
      {"EnableOutline", "_EnableOutline", &ShaderProperty::EnableOutline},
      {"Value", "_Value", &ShaderProperty::Value},
      {"PlanarShadowDirection", "_PlanarShadowDirection", &ShaderProperty::PlanarShadowDirection},
      {"EnableGray", "_EnableGray", &ShaderProperty::EnableGray},
      {"PlanarShadowPosition", "_PlanarShadowPosition", &ShaderProperty::PlanarShadowPosition},
  };
  return entries;
}
