// The built-in asset kinds: their payload readers and the template builder.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/assets/animation_assets.h"
#include "runtime/timeline/timeline_asset.h"
#include "runtime/assets/asset_registry_private.h"
#include "runtime/assets/asset_types.h"
#include "runtime/render/material.h"
#include "runtime/physics/physics.h"
#include "runtime/render/renderer.h"
#include "runtime/assets/media_assets.h"
#include "runtime/assets/scene_asset.h"
#include "runtime/assets/sprite.h"
#include "runtime/assets/text_asset.h"
#include "runtime/audio/audio_mixer.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"
#include "runtime/scene/transform.h"
#include "runtime/ui/graphic.h"

namespace Runtime::detail {
namespace {

using nlohmann::json;

// Stand-in limits on sizes that a few bytes of description could blow up.
constexpr std::int64_t kMaxTexturePixelBytes = std::int64_t{64} << 20;
// Applied when only a vertexCount is given, since one number would then allocate the whole
// zero-filled vertex list.
constexpr int kMaxMeshVertices = 1 << 20;
// 65536 objects per template or scene. BuildHierarchy allows four times as many components,
// 262144, summed over the whole list.
constexpr std::size_t kMaxTemplateObjects = 1 << 16;

// Fills a plain record (not an engine object) and passes the problems on.
template <class Record>
void FillRecord(AssetReadContext& context, Record& record, const json& source) {
  // The context's resolver lets the record's reference fields find other assets. Problems are only
  // noted here and do not stop the read, so callers still check the values they got.
  JsonFieldReader reader(source, &context.resolver());
  record.VisitFields(reader);
  for (const std::string& p : reader.problems()) context.Problem(p);
}

// The payload bytes are copied unchanged; a byte order mark is dealt with only when
// TextAsset::text() is called.
Object* ReadText(AssetReadContext& context) {
  auto data = context.data();
  return New<TextAsset>(context.objectName(), std::vector<std::uint8_t>(data.begin(), data.end()));
}

// Enum fields are kept as plain ints so that ReadTexture can check the number from the description
// before casting it to the enum.
struct TextureDescription {
  int width = 0;
  int height = 0;
  int format = static_cast<int>(TextureFormat::RGBA32);
  int mipmapCount = 1;
  bool linear = false;
  bool readable = false;
  int filterMode = static_cast<int>(FilterMode::Bilinear);
  int wrapMode = static_cast<int>(TextureWrapMode::Repeat);
  void VisitFields(FieldVisitor& v) {
    Visit(v, "width", width);
    Visit(v, "height", height);
    Visit(v, "format", format);
    Visit(v, "mipmapCount", mipmapCount);
    Visit(v, "linear", linear);
    Visit(v, "readable", readable);
    Visit(v, "filterMode", filterMode);
    Visit(v, "wrapMode", wrapMode);
  }
};

// Every check comes before New, so a refused description leaves no texture object behind.
Object* ReadTexture(AssetReadContext& context) {
  TextureDescription d;
  FillRecord(context, d, context.meta());
  if (d.width < 0 || d.height < 0 || d.width > Texture2D::kMaxSize || d.height > Texture2D::kMaxSize) {
    context.Problem("texture size out of range");
    return nullptr;
  }
  if (!IsTextureFormatId(d.format)) {
    context.Problem("unknown texture format " + std::to_string(d.format));
    return nullptr;
  }
  if (d.mipmapCount < 1 || d.filterMode < 0 || d.filterMode > 2 || d.wrapMode < 0 || d.wrapMode > 3) {
    context.Problem("bad mipmapCount, filterMode or wrapMode");
    return nullptr;
  }
  auto format = static_cast<TextureFormat>(d.format);
  // Widening the first factor makes the whole product 64-bit. Only the base level is counted,
  // without mipmaps: 4096 x 4096 at 4 bytes per pixel is 67108864, exactly the limit, and passes
  // this test.
  std::int64_t bytes = std::int64_t{d.width} * d.height * TextureFormatBytesPerPixel(format);
  if (bytes > kMaxTexturePixelBytes) {
    context.Problem("texture too large for the stand-in");
    return nullptr;
  }
  // The mipmap count shrinks to a yes or no here: 1 means no mipmaps, and 2 or more all ask for
  // them alike.
  auto* texture = New<Texture2D>(d.width, d.height, format, d.mipmapCount > 1, d.linear);
  texture->SetName(context.objectName());
  texture->SetFilterMode(static_cast<FilterMode>(d.filterMode));
  texture->SetWrapMode(static_cast<TextureWrapMode>(d.wrapMode));
  // A bundle texture is uploaded as it loads; unless marked readable its CPU copy goes.
  texture->Apply(false, !d.readable);
  return texture;
}

struct MeshDescription {
  struct SubMesh {
    std::vector<int> triangles;
    void VisitFields(FieldVisitor& v) { Visit(v, "triangles", triangles); }
  };
  // -1 means no count was given, so the length of the vertex list decides. A count of 0 or more
  // must agree with a vertex list that is present.
  int vertexCount = -1;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::vector<Vector4> colors;
  std::vector<Vector2> uv[4];
  std::vector<std::string> streams;  // zero-filled streams: "normals", "tangents", "colors", "uv".."uv4"
  std::vector<SubMesh> subMeshes;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "vertexCount", vertexCount);
    Visit(v, "vertices", vertices);
    Visit(v, "normals", normals);
    Visit(v, "tangents", tangents);
    Visit(v, "colors", colors);
    Visit(v, "uv", uv[0]);
    Visit(v, "uv2", uv[1]);
    Visit(v, "uv3", uv[2]);
    Visit(v, "uv4", uv[3]);
    Visit(v, "streams", streams);
    Visit(v, "subMeshes", subMeshes);
  }
};

// Settles one optional stream against n vertices. With n = 4, an empty stream named in `streams`
// becomes 4 zero values, an empty unnamed one stays empty and passes, and one of 3 entries fails.
// Data that is present wins over the zero-fill request.
template <class T>
bool FillStream(std::vector<T>& stream, const std::vector<std::string>& streams, const char* name,
                std::size_t n) {
  bool zeroFill = std::find(streams.begin(), streams.end(), name) != streams.end();
  if (stream.empty() && zeroFill) stream.assign(n, T{});
  return stream.empty() || stream.size() == n;
}

// Checks the description in full before creating the mesh, in dependent order: the vertex count
// first, then the streams measured against it, then the triangle indices that must fall inside it.
Object* ReadMesh(AssetReadContext& context) {
  MeshDescription d;
  FillRecord(context, d, context.meta());
  if (d.vertices.empty() && d.vertexCount > 0) {
    if (d.vertexCount > kMaxMeshVertices) {
      context.Problem("vertexCount too large for the stand-in");
      return nullptr;
    }
    d.vertices.assign(static_cast<std::size_t>(d.vertexCount), Vector3{});
  } else if (d.vertexCount >= 0 && static_cast<std::size_t>(d.vertexCount) != d.vertices.size()) {
    context.Problem("vertexCount differs from the vertex list");
    return nullptr;
  }
  const std::size_t n = d.vertices.size();
  bool ok = FillStream(d.normals, d.streams, "normals", n) &&
            FillStream(d.tangents, d.streams, "tangents", n) && FillStream(d.colors, d.streams, "colors", n);
  static const char* const kUvNames[4] = {"uv", "uv2", "uv3", "uv4"};
  // Testing ok first keeps an earlier failure and skips filling the remaining streams.
  for (int c = 0; c < 4; ++c) ok = ok && FillStream(d.uv[c], d.streams, kUvNames[c], n);
  if (!ok) {
    context.Problem("a vertex stream's length differs from the vertex count");
    return nullptr;
  }
  for (const auto& sub : d.subMeshes) {
    if (sub.triangles.size() % 3 != 0) {
      context.Problem("a triangle list's length is not a multiple of 3");
      return nullptr;
    }
    for (int index : sub.triangles) {
      // With 4 vertices the indices 0 to 3 pass; a mesh without vertices can have no triangles at
      // all.
      if (index < 0 || static_cast<std::size_t>(index) >= n) {
        context.Problem("a triangle index is outside the vertices");
        return nullptr;
      }
    }
  }
  auto* mesh = New<Mesh>(context.objectName());
  mesh->SetVertices(std::move(d.vertices));
  mesh->SetNormals(std::move(d.normals));
  mesh->SetTangents(std::move(d.tangents));
  std::vector<Color> colors;
  colors.reserve(d.colors.size());
  for (const Vector4& c : d.colors) colors.push_back({c.x, c.y, c.z, c.w});
  mesh->SetColors(std::move(colors));
  for (int c = 0; c < 4; ++c) mesh->SetUVs(c, std::move(d.uv[c]));
  if (!d.subMeshes.empty()) {
    // The count is set first so that each index passed to SetTriangles below names an existing
    // submesh.
    mesh->SetSubMeshCount(static_cast<int>(d.subMeshes.size()));
    for (std::size_t i = 0; i < d.subMeshes.size(); ++i)
      mesh->SetTriangles(std::move(d.subMeshes[i].triangles), static_cast<int>(i), false);
  }
  // Done once, after the vertices and all submeshes are in place.
  mesh->RecalculateBounds();
  return mesh;
}

// FillDefaultRect has to follow Fill: it looks at the rect and the texture reference that Fill has
// just read, and steps in only when no size was given.
Object* ReadSprite(AssetReadContext& context) {
  auto* sprite = New<Sprite>();
  sprite->SetName(context.objectName());
  context.Fill(*sprite, context.meta());
  sprite->FillDefaultRect();
  return sprite;
}

// ---- Templates and scenes ----

// Resolves {"object": i [, "component": k]} inside the hierarchy being
// built, and hands asset references to the bundle.
class HierarchyResolver final : public JsonFieldReader::Resolver {
 public:
  // Keeps references to the caller's lists, not copies, so both must outlive the resolver and be
  // complete before the first Resolve.
  HierarchyResolver(AssetReadContext& context, const std::vector<GameObject*>& objects,
                    const std::vector<std::vector<Component*>>& components)
      : context_(context), objects_(objects), components_(components) {}

  // A reference without "object" goes to the context's own resolver. {"object": 2, "component": 1}
  // gives the second listed component of object 2, while {"object": 2} alone gives the object or
  // one of its components, depending on the field's type. A bad index is noted as a problem and
  // reads as null.
  Object* Resolve(const json& reference, const Type& type) override {
    auto it = reference.find("object");
    if (it == reference.end()) return context_.resolver().Resolve(reference, type);
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
        it->get<std::int64_t>() >= static_cast<std::int64_t>(objects_.size())) {
      context_.Problem("reference to an object outside the template");
      return nullptr;
    }
    auto index = static_cast<std::size_t>(it->get<std::int64_t>());
    GameObject* go = objects_[index];
    auto component = reference.find("component");
    if (component != reference.end()) {
      const auto& list = components_[index];
      if (!component->is_number_integer() || component->get<std::int64_t>() < 0 ||
          component->get<std::int64_t>() >= static_cast<std::int64_t>(list.size())) {
        context_.Problem("reference to a component outside the object");
        return nullptr;
      }
      // The index counts entries of the object's "components" list as written, not
      // go->components(). An entry that could not be created keeps its number and yields null.
      return list[static_cast<std::size_t>(component->get<std::int64_t>())];
    }
    // A field of type GameObject, or of a base of it, takes the object itself before any component
    // is considered.
    if (GameObject::StaticType().IsA(type)) return go;
    // The first component of the field's type, the transform included.
    for (Component* c : go->components())
      if (c->GetType().IsA(type)) return c;
    return nullptr;
  }

 private:
  AssetReadContext& context_;
  const std::vector<GameObject*>& objects_;
  const std::vector<std::vector<Component*>>& components_;
};

// Needs exactly n numbers. On failure `out` may already be partly written, so callers use it only
// after true.
bool ReadFloatArray(const json& node, float* out, std::size_t n) {
  if (!node.is_array() || node.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!node[i].is_number()) return false;
    double d = node[i].get<double>();
    // Keeps the later cast to float within range; written as a negated test so that NaN fails too.
    if (!(d >= -3.4e38 && d <= 3.4e38)) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

// Applies each optional key on its own: an absent one leaves the object's current value, and a
// malformed one is noted while the rest still apply. Positions, rotations and scales are local to
// the parent.
void ApplyPlacement(AssetReadContext& context, const json& o, GameObject* go) {
  Transform* t = go->transform();
  float f[4];
  if (auto it = o.find("position"); it != o.end()) {
    if (ReadFloatArray(*it, f, 3)) {
      t->SetLocalPosition({f[0], f[1], f[2]});
    } else {
      context.Problem("'position' must be 3 numbers");
    }
  }
  if (auto it = o.find("rotation"); it != o.end()) {
    if (ReadFloatArray(*it, f, 3)) {
      t->SetLocalEulerAngles({f[0], f[1], f[2]});
    } else if (ReadFloatArray(*it, f, 4)) {
      // The file order is x, y, z, w, but the glm constructor takes w first: [0, 0, 0, 1] becomes
      // quat(1, 0, 0, 0), the identity.
      t->SetLocalRotation(glm::quat(f[3], f[0], f[1], f[2]));
    } else {
      context.Problem("'rotation' must be 3 Euler angles or a quaternion [x, y, z, w]");
    }
  }
  if (auto it = o.find("scale"); it != o.end()) {
    if (ReadFloatArray(*it, f, 3)) {
      t->SetLocalScale({f[0], f[1], f[2]});
    } else {
      context.Problem("'scale' must be 3 numbers");
    }
  }
  if (auto it = o.find("layer"); it != o.end()) {
    // The range is tested on the 64-bit value, before narrowing: 4294967296 is refused instead of
    // possibly turning into layer 0.
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() < 32) {
      go->SetLayer(static_cast<int>(it->get<std::int64_t>()));
    } else {
      context.Problem("'layer' must be 0..31");
    }
  }
  if (auto it = o.find("tag"); it != o.end()) {
    if (it->is_string()) {
      go->SetTag(it->get<std::string>());
    } else {
      context.Problem("'tag' must be a string");
    }
  }
  if (auto it = o.find("active"); it != o.end()) {
    if (it->is_boolean()) {
      go->SetActive(it->get<bool>());
    } else {
      context.Problem("'active' must be true or false");
    }
  }
}

// Builds the "objects" list as detached objects: parents come before
// their children (a parent index below the object's own), so there are no
// cycles. A template has exactly one root, object 0. Returns the roots, or
// nothing (with a problem noted and nothing made) for a bad structure.
bool BuildHierarchy(AssetReadContext& context, bool singleRoot, std::vector<GameObject*>& roots) {
  // Works in three passes: check the structure, create objects and components, then fill the
  // component fields. Only the first pass can return false, so failure leaves nothing to destroy.
  // Later problems are noted and the build goes on.
  const json& meta = context.meta();
  auto list = meta.find("objects");
  if (list == meta.end() || !list->is_array()) {
    context.Problem("'objects' must be a list");
    return false;
  }
  const std::size_t n = list->size();
  if ((singleRoot && n == 0) || n > kMaxTemplateObjects) {
    context.Problem(singleRoot && n == 0 ? "a template needs an object" : "too many objects");
    return false;
  }
  // -1 marks a root. A missing or null "parent" keeps it, and an explicit -1 means the same.
  std::vector<std::int64_t> parents(n, -1);
  std::size_t componentTotal = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const json& o = (*list)[i];
    if (!o.is_object()) {
      context.Problem("every object must be a record");
      return false;
    }
    if (auto p = o.find("parent"); p != o.end() && !p->is_null()) {
      if (!p->is_number_integer()) {
        context.Problem("'parent' must be an object index");
        return false;
      }
      parents[i] = p->get<std::int64_t>();
    }
    bool isRoot = parents[i] == -1;
    // Object 2 may have parent 0 or 1, but not 2 or 3.
    bool validChild = parents[i] >= 0 && parents[i] < static_cast<std::int64_t>(i);
    // In a template, object 0 must be a root and every later one a child. In a scene, each object
    // may be either.
    if (singleRoot ? (i == 0 ? !isRoot : !validChild) : !(isRoot || validChild)) {
      context.Problem("object " + std::to_string(i) + " has a bad parent");
      return false;
    }
    if (auto c = o.find("components"); c != o.end()) {
      if (!c->is_array()) {
        context.Problem("'components' must be a list");
        return false;
      }
      // Summed over all objects, so that many short lists cannot get past the limit that one long
      // list would hit.
      componentTotal += c->size();
    }
    if (auto name = o.find("name"); name != o.end() && !name->is_string()) {
      context.Problem("'name' must be a string");
      return false;
    }
  }
  if (componentTotal > kMaxTemplateObjects * 4) {
    context.Problem("too many components");
    return false;
  }

  std::vector<GameObject*> objects(n, nullptr);
  std::vector<std::vector<Component*>> components(n);
  for (std::size_t i = 0; i < n; ++i) {
    const json& o = (*list)[i];
    // An unnamed template root takes the asset's name; other unnamed objects are called
    // "GameObject". A "name" in the record wins over both.
    std::string name = singleRoot && i == 0 ? context.objectName() : std::string("GameObject");
    if (auto it = o.find("name"); it != o.end()) name = it->get<std::string>();
    // Detached: no callbacks, no scene, not found, until instantiated.
    GameObject* go = GameObject::CreateDetached(std::move(name));
    // The parent has already been created, because the first pass made sure its index is lower
    // than i.
    if (parents[i] >= 0) go->transform()->SetParent(objects[static_cast<std::size_t>(parents[i])]->transform(), false);
    objects[i] = go;
    if (parents[i] < 0) roots.push_back(go);
    ApplyPlacement(context, o, go);
    auto c = o.find("components");
    if (c == o.end()) continue;
    for (const json& entry : *c) {
      Component* component = nullptr;
      // entry.find is called only on a record; the test below checks for a record again before it
      // looks at the iterator.
      auto type = entry.is_object() ? entry.find("type") : entry.end();
      if (!entry.is_object() || type == entry.end() || !type->is_string()) {
        context.Problem("a component needs a \"type\"");
      } else if (!(component = AssetTypes::AddComponent(*go, type->get<std::string>()))) {
        context.Problem("unknown component type '" + type->get<std::string>() + "'");
      }
      // Null is stored for a failed entry too, so that components[i][k] stays in step with entry k
      // of the JSON list. Both the field pass and references by "component" index depend on this.
      components[i].push_back(component);
    }
  }

  // Fields last, so that references may point at any object of the hierarchy.
  HierarchyResolver resolver(context, objects, components);
  // Repeats the walk of the second pass, now with every object and component in place, so a field
  // of object 0 can refer to a component of object 5.
  for (std::size_t i = 0; i < n; ++i) {
    auto c = (*list)[i].find("components");
    if (c == (*list)[i].end()) continue;
    for (std::size_t k = 0; k < components[i].size(); ++k) {
      Component* component = components[i][k];
      const json& entry = (*c)[k];
      auto fields = entry.is_object() ? entry.find("fields") : entry.end();
      if (!component || fields == entry.end()) continue;
      JsonFieldReader reader(*fields, &resolver);
      component->VisitFields(reader);
      // Prefixes each problem with the component's type and its object's name, since one payload
      // can hold many components of the same type.
      for (const std::string& p : reader.problems())
        context.Problem(std::string(component->GetType().Name()) + " on " + objects[i]->name() + ": " + p);
    }
  }
  return true;
}

// A successful single-root build puts exactly one entry, object 0, in roots, so front() has
// something to return.
Object* ReadTemplate(AssetReadContext& context) {
  std::vector<GameObject*> roots;
  if (!BuildHierarchy(context, true, roots)) return nullptr;
  return roots.front();
}

// Unlike a template, a scene may have several roots, or none for an empty list. The new SceneAsset
// receives the detached roots and destroys them when it is destroyed itself.
Object* ReadScene(AssetReadContext& context) {
  std::vector<GameObject*> roots;
  if (!BuildHierarchy(context, false, roots)) return nullptr;
  auto* scene = New<SceneAsset>(context.objectName());
  for (GameObject* root : roots) scene->AddRoot(root);
  return scene;
}

}  // namespace

// Kinds with a payload format of their own are registered by name with one of the readers above.
// Those added through Register<T> name no reader here. The closing calls let the render, physics,
// UI, audio and timeline code add theirs.
void RegisterBuiltinKinds() {
  AssetTypes::RegisterKind("TextAsset", TextAsset::StaticType(), ReadText);
  AssetTypes::RegisterKind("Texture2D", Texture2D::StaticType(), ReadTexture);
  AssetTypes::RegisterKind("Mesh", Mesh::StaticType(), ReadMesh);
  AssetTypes::RegisterKind("Sprite", Sprite::StaticType(), ReadSprite);
  AssetTypes::RegisterKind("GameObject", GameObject::StaticType(), ReadTemplate);
  AssetTypes::RegisterKind("SceneAsset", SceneAsset::StaticType(), ReadScene);
  AssetTypes::Register<Shader>();
  AssetTypes::Register<Material>();
  AssetTypes::Register<SpriteAtlas>();
  AssetTypes::Register<AnimationClip>();
  AssetTypes::Register<AnimatorController>();
  AssetTypes::Register<AnimatorOverrideController>();
  AssetTypes::Register<Avatar>();
  AssetTypes::Register<Font>();
  AssetTypes::Register<AudioClip>();
  RegisterRenderComponents();
  RegisterPhysicsComponents();
  UI::RegisterUIComponents();
  RegisterAudioKinds();
  Timeline::RegisterTimelineKinds();
}

// Accepts a GameObject or a component, which is judged by the object it sits on. Null, a component
// without an object, and other kinds such as textures give false.
bool IsInDetachedHierarchy(const Object* object) {
  if (!object) return false;
  const GameObject* go = dynamic_cast<const GameObject*>(object);
  if (!go) {
    if (auto* c = dynamic_cast<const Component*>(object)) go = c->gameObject();
  }
  return go && go->isDetached();
}

}  // namespace Runtime::detail
