/*
 * Turns a scene description into culling and mesh streaming data, changing the JSON in place and
 * handing back the meshes taken out of it. BakeScene first derives a world position, scale and
 * active state for each object, and stops with nothing baked unless it finds a culling root. One
 * pass over the root's groups then gathers bounds and classes, and a second pass swaps mesh
 * references for ids. Results join up by position in parallel lists, so the walking order is part
 * of the output format.
 */
#include "tools/bundle_pack/scene_bake.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace BundlePack {
namespace {
using nlohmann::json;

// The order here fixes the order of the baked lists, and the mesh id pass relies on "Models"
// coming first.
constexpr const char* kGroups[] = {"Models", "Waters", "GrassMesh", "Grass"};
// A class number is the index in this table, so entries must not be reordered, and the loop and
// range check in ClassOf must match its length.
constexpr const char* kClassNames[] = {"Cull10", "Cull15", "Cull20",  "Cull30",  "Cull50",  "Cull70",
                                       "Cull90", "Cull120", "Cull150", "Cull180", "CullNone"};

using V3 = std::array<double, 3>;

// Never returns, so code after a failed check may rely on the check having passed.
[[noreturn]] void Fail(const std::string& where, const std::string& text) {
  throw std::runtime_error(where + ": " + text);
}

// All or nothing: one missing or non-numeric component discards the whole vector for the fallback.
V3 ReadV3(const json& o, const char* key, V3 fallback) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_array() || it->size() != 3) return fallback;
  V3 v{};
  for (int i = 0; i < 3; ++i) {
    if (!(*it)[i].is_number()) return fallback;
    v[i] = (*it)[i].get<double>();
  }
  return v;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A class from a hint ("Cull50" or 4), else from the largest half size.
int ClassOf(const json& object, double halfSize, int fallback, const std::string& where) {
  // A hint wins over both the fallback and the size; a hint of the wrong form is an error, not
  // ignored.
  if (auto hint = object.find("cull"); hint != object.end()) {
    if (hint->is_number_integer() && hint->get<int>() >= 0 && hint->get<int>() <= 10) return hint->get<int>();
    if (hint->is_string())
      for (int i = 0; i <= 10; ++i)
        if (*hint == kClassNames[i]) return i;
    Fail(where, "\"cull\" must be a class name Cull10..Cull180, CullNone, or 0..10");
  }
  if (fallback >= 0) return fallback;
  // Limits are inclusive: 2 gives Cull30, 2.5 gives Cull50. Cull10, Cull15, Cull20, Cull70,
  // Cull120 and Cull180 are reachable only through a hint or a fallback.
  if (halfSize <= 2) return 3;   // Cull30
  if (halfSize <= 5) return 4;   // Cull50
  if (halfSize <= 10) return 6;  // Cull90
  if (halfSize <= 20) return 8;  // Cull150
  return 10;                     // CullNone
}

// The length check leaves out a type named just "Renderer", which has exactly 8 letters.
bool IsRenderer(const std::string& type) { return type.size() > 8 && type.ends_with("Renderer"); }

// One entry per scene object, at the same index as in "objects"; children hold such indexes in
// list order.
struct Node {
  std::vector<int> children;
  V3 position{0, 0, 0};  // world, rotations left out: static scenery is baked axis-aligned
  V3 scale{1, 1, 1};
  bool active = true;
};

}  // namespace

// Returns with `baked` false and the scene untouched when there is no culling root. A throw can
// come after some mesh references were already erased, so the scene must not be used after one.
SceneBake BakeScene(json& scene, const std::string& sceneBundleName, const std::map<std::string, json>& meshes,
                    const std::string& where) {
  SceneBake out;
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) return out;
  json& objects = scene["objects"];
  const int count = static_cast<int>(objects.size());
  std::vector<Node> nodes(static_cast<std::size_t>(count));
  int root = -1;
  json* optimize = nullptr;
  for (int i = 0; i < count; ++i) {
    json& o = objects[static_cast<std::size_t>(i)];
    if (!o.is_object()) return out;
    const int parent = o.value("parent", -1);
    Node& n = nodes[static_cast<std::size_t>(i)];
    const V3 local = ReadV3(o, "position", {0, 0, 0});
    const V3 scale = ReadV3(o, "scale", {1, 1, 1});
    n.active = o.value("active", true);
    // A parent counts only if it stands earlier in the list, because its world values must be
    // final before a child uses them. Other objects are taken as top level.
    if (parent >= 0 && parent < i) {
      const Node& p = nodes[static_cast<std::size_t>(parent)];
      for (int k = 0; k < 3; ++k) {
        // A parent at x 10 with scale 2 and a child at local x 1 give 10 + 2 * 1 = 12.
        n.position[k] = p.position[k] + p.scale[k] * local[k];
        n.scale[k] = p.scale[k] * scale[k];
      }
      // Inactivity is inherited, so one look at a node tells whether it is active in the scene.
      n.active = n.active && p.active;
      nodes[static_cast<std::size_t>(parent)].children.push_back(i);
    } else {
      n.position = local;
      n.scale = scale;
      if (o.value("name", "") == "Main" && o.contains("components") && o["components"].is_array())
        for (json& c : o["components"])
          if (c.is_object() && c.value("type", "") == "SceneOptimize") {
            root = i;
            // Points into the scene JSON and is written through at the end, so no component may be
            // added to or removed from the root before then.
            optimize = &c;
          }
    }
  }
  if (root < 0) return out;
  out.baked = true;
  const std::string folder = Replace(sceneBundleName, "_main", "/scenemeshs");

  const auto components = [&](int i) -> json& {
    json& o = objects[static_cast<std::size_t>(i)];
    // An object without a component list gains an empty one, which stays in the scene.
    if (!o.contains("components")) o["components"] = json::array();
    return o["components"];
  };
  // Pre-order walk of a subtree, inactive objects included when asked.
  const auto walk = [&](int from, bool includeInactive, const auto& visit) {
    std::vector<int> stack{from};
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      // Skipping here drops the whole subtree, since its children are never pushed.
      if (!includeInactive && !nodes[static_cast<std::size_t>(i)].active) continue;
      visit(i);
      const auto& ch = nodes[static_cast<std::size_t>(i)].children;
      // Pushed in reverse so that the first child is popped first and siblings keep their list
      // order.
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
  };
  const auto meshOf = [&](int i) -> const json* {
    for (const json& c : components(i))
      if (c.is_object() && c.value("type", "") == "MeshFilter" && c.contains("fields")) {
        const json& m = c["fields"].value("sharedMesh", json());
        // A reference with a "bundle" member points outside this bundle, so no mesh is found for
        // it and the bounds use a unit cube.
        if (m.is_object() && m.contains("asset") && !m.contains("bundle")) {
          auto found = meshes.find(m["asset"].get<std::string>());
          if (found != meshes.end()) return &found->second;
        }
      }
    return nullptr;
  };
  // Local box of a mesh: its vertices, else a unit cube.
  const auto meshBox = [](const json* mesh, V3& lo, V3& hi) {
    lo = {-0.5, -0.5, -0.5};
    hi = {0.5, 0.5, 0.5};
    if (!mesh || !mesh->contains("vertices") || !(*mesh)["vertices"].is_array() || (*mesh)["vertices"].empty()) return;
    // Starts inverted, so that the first valid vertex sets both corners.
    lo = {1e30, 1e30, 1e30};
    hi = {-1e30, -1e30, -1e30};
    for (const json& v : (*mesh)["vertices"]) {
      if (!v.is_array() || v.size() != 3) continue;
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k].get<double>());
        hi[k] = std::max(hi[k], v[k].get<double>());
      }
    }
  };

  std::vector<int> groups;
  for (const char* g : kGroups)
    for (int c : nodes[static_cast<std::size_t>(root)].children)
      if (objects[static_cast<std::size_t>(c)].value("name", "") == g) {
        groups.push_back(c);
        break;
      }

  json classes = json::array(), centres = json::array(), extents = json::array();
  for (int group : groups) {
    for (int child : nodes[static_cast<std::size_t>(group)].children) {
      // Bounds of every renderer under the child (inactive ones included:
      // the slot is counted either way).
      V3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
      walk(child, true, [&](int i) {
        bool renders = false;
        for (const json& c : components(i)) renders = renders || (c.is_object() && IsRenderer(c.value("type", "")));
        const Node& n = nodes[static_cast<std::size_t>(i)];
        // An object without a renderer still counts, as a single point at its position.
        V3 mlo{0, 0, 0}, mhi{0, 0, 0};
        if (renders) meshBox(meshOf(i), mlo, mhi);
        for (int k = 0; k < 3; ++k) {
          const double a = n.position[k] + n.scale[k] * mlo[k], b = n.position[k] + n.scale[k] * mhi[k];
          // Both ends are compared both ways because a negative scale swaps them.
          lo[k] = std::min({lo[k], a, b});
          hi[k] = std::max({hi[k], a, b});
        }
      });
      V3 centre{}, half{};
      for (int k = 0; k < 3; ++k) {
        centre[k] = (lo[k] + hi[k]) / 2;
        half[k] = (hi[k] - lo[k]) / 2;
      }
      centres.push_back({centre[0], centre[1], centre[2]});
      extents.push_back({half[0], half[1], half[2]});
      // Bounds are already stored at this point: an inactive child keeps its slot in the two
      // bounds lists but adds no class.
      if (!nodes[static_cast<std::size_t>(child)].active) continue;
      const double size = std::max({half[0], half[1], half[2]});
      // The fallback of -1 lets the size decide when the child has no hint.
      const int objectClass = ClassOf(objects[static_cast<std::size_t>(child)], size, -1, where);
      classes.push_back(objectClass);
      walk(child, false, [&](int i) {
        for (const json& c : components(i)) {
          if (!c.is_object() || !IsRenderer(c.value("type", ""))) continue;
          if (c.contains("fields") && c["fields"].value("enabled", true) == false) continue;
          // The child's class is always 0 or more, so the size of 0 is never looked at; a renderer
          // inherits that class unless its own object has a hint.
          classes.push_back(ClassOf(objects[static_cast<std::size_t>(i)], 0, objectClass, where));
        }
      });
    }
  }

  // Every mesh filter of the groups, inactive ones included, in group order.
  json ids = json::array(), types = json::array();
  std::map<std::string, int> idOf;
  std::map<std::string, int> typeOf;
  // Without a "Models" group no ids are given and the meshes stay in the scene bundle, though
  // bounds and classes are still written.
  if (!groups.empty() && objects[static_cast<std::size_t>(groups.front())].value("name", "") == "Models") {
    for (int group : groups) {
      walk(group, true, [&](int i) {
        for (json& c : components(i)) {
          if (!c.is_object() || c.value("type", "") != "MeshFilter") continue;
          json& fields = c["fields"];
          const json mesh = fields.is_object() ? fields.value("sharedMesh", json()) : json();
          if (!mesh.is_object() || !mesh.contains("asset") || mesh.contains("bundle") || !mesh["asset"].is_string() ||
              !meshes.contains(mesh["asset"].get<std::string>()))
            Fail(where, "every mesh filter under the scene's groups needs a mesh of the scene's own bundle (object " +
                            std::to_string(i) + ")");
          const std::string name = mesh["asset"].get<std::string>();
          if (!idOf.contains(name)) {
            const json& def = meshes.at(name);
            const int type = def.value("meshSizeType", 0);
            if (type < 0) Fail(where, "\"meshSizeType\" must be 0 or more");
            // The right side is evaluated before the new key is inserted, so ids run 0, 1, 2 in
            // order of first use.
            idOf[name] = static_cast<int>(idOf.size());
            typeOf[name] = type;
          }
          ids.push_back(idOf[name]);
          types.push_back(typeOf[name]);
          // From here on the filter is tied to its mesh only by its place in the two id lists.
          fields.erase("sharedMesh");
        }
      });
    }
  }
  // Hints are input for the bake only and are dropped from every object, also outside the groups.
  for (json& o : objects)
    if (o.is_object()) o.erase("cull");

  json& fields = (*optimize)["fields"];
  if (!fields.is_object()) fields = json::object();
  fields["cullingDisTypes"] = classes;
  fields["centerList"] = centres;
  fields["extentsList"] = extents;
  fields["meshIds"] = ids;
  fields["meshSizeTypes"] = types;

  // The stripped meshes, by bundle; base first.
  std::map<std::string, BakedMeshBundle> bundles;
  for (const auto& [name, id] : idOf) {
    const int type = typeOf[name];
    const std::string key = std::to_string(type) + "_" + std::to_string(id);
    // Type 0 meshes share one bundle, while any other type gets a bundle per mesh: type 1 with id
    // 0 goes to "1_0".
    const std::string bundle = type == 0 ? folder + "/base" : folder + "/" + key;
    json def = meshes.at(name);
    def.erase("meshSizeType");
    def["name"] = key;
    bundles[bundle].name = bundle;
    bundles[bundle].meshes.emplace_back(key + ".asset", def.dump());
    // The old asset name, not the new key, so the caller can match it against the scene bundle's
    // assets.
    out.strippedMeshes.push_back(name);
  }
  for (auto& [name, b] : bundles) out.meshBundles.push_back(std::move(b));
  return out;
}

}  // namespace BundlePack
