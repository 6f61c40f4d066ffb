// The geometry outline's run on a 5,000-vertex skinned mesh with 15,000
// edge records (bake, five uploads, the material's values, one procedural
// draw) against a plain twin copying the same streams into vectors and
// making the same uploads and draw; only the pass-event calls are timed.
// The enclosing sphere at 1,000 and 100,000 points against the textbook
// recursive form over a linked list. `--check`: a steady outline frame
// allocates nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <list>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/timed_feature.h"
#include "bench/xorshift.h"
#include "render/features/geometry_outline.h"
#include "render/features/render_utilities.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/srp_engine.h"
#include "render/samples/sample_scene.h"
#include "runtime/engine.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/system_info.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Vector3;

// Times one feature's pass-event work on a skinned mesh and, separately, an enclosing sphere over
// random points. TheScene builds one Scene on first use, and both outline benchmarks and Check
// share it, so a registration changed by one caller stays changed for the next. RunTimed takes out
// the outline's own registration and hands the feature under test to MeasureFeature; PlainOutline
// reads the same mesh and edge list as the outline. The sphere half needs no engine: RandomPoints
// feeds both forms, and the recursive benchmark first checks that they agree.
constexpr int kVertices = 5000;
constexpr int kEdges = 15000;
constexpr int kIterations = 2000;

struct Xorshift {
  std::uint32_t state;
  explicit Xorshift(std::uint32_t seed) : state(seed) {}
  float Uniform(float lo, float hi) {
    // Shifting a 32-bit draw right by 8 leaves 24 bits, which a float holds exactly, and 16777216
    // is 2 to the 24th, so the fraction lies in [0, 1). A draw of 0x80000000 gives 0.5, hence 0
    // for bounds -1 and 1.
    return lo + (hi - lo) * static_cast<float>(Bench::Next(state) >> 8) * (1.0f / 16777216.0f);
  }
};

struct Scene {
  Runtime::FakeClock clock{1.0 / 60.0};
  Runtime::Engine engine{clock};
  Runtime::Camera* main = nullptr;
  GeometryOutlineCom* outline = nullptr;
  Runtime::SkinnedMeshRenderer* skinned = nullptr;

  Scene() {
    Runtime::GpuCapabilities gpu;
    gpu.supportsGeometryShaders = true;
    Runtime::SystemInfo::SetCapabilities(gpu);
    auto* asset = Runtime::New<QelRenderPipelineAsset>();
    Samples::InstallBuiltinShaders(*asset);
    Runtime::Graphics::SetRenderPipelineAsset(asset);
    SRPEngine::StartUpEngine();
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Off);
    auto* shader = Runtime::New<Runtime::Shader>(GeometryOutlineCom::kShaderName);
    shader->AddPass({"Outline", {}});

    auto* cameraObject = Runtime::GameObject::Create("Main");
    cameraObject->SetTag("MainCamera");
    main = cameraObject->AddComponent<Runtime::Camera>();

    Xorshift random(7);
    std::vector<Vector3> positions, normals;
    std::vector<Runtime::Vector2> uvs;
    std::vector<Runtime::Color> colours;
    for (int i = 0; i < kVertices; ++i) {
      positions.emplace_back(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1));
      // The small z offset keeps a vertex at the origin from normalizing a zero vector into NaNs;
      // it yields (0, 0, 1) instead.
      normals.push_back(glm::normalize(positions.back() + Vector3(0.0f, 0.0f, 0.001f)));
      uvs.emplace_back(random.Uniform(0, 1), random.Uniform(0, 1));
      colours.push_back({1.0f, 1.0f, 1.0f, 1.0f});
    }
    auto* mesh = Runtime::New<Runtime::Mesh>("Body");
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, uvs);
    mesh->SetColors(colours);
    mesh->RecalculateBounds();

    auto* go = Runtime::GameObject::Create("Hero");
    // Inactive until the mesh, material and edge list are in place, so the outline is not enabled
    // half set up.
    go->SetActive(false);
    go->transform()->SetPosition({0.0f, 0.0f, 5.0f});
    skinned = go->AddComponent<Runtime::SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mesh);
    skinned->SetSharedMaterial(Runtime::New<Runtime::Material>(shader));
    outline = go->AddComponent<GeometryOutlineCom>();
    for (int i = 0; i < kEdges; ++i) {
      const int a = i % kVertices;
      // Indices wrap at the last vertex, and every third record has -1 in fourth place. Record 0
      // is {0, 1, 2, -1}, record 1 is {1, 2, 3, 4} and record 4999 is {4999, 0, 1, 2}. Each vertex
      // starts three records.
      outline->bakedDegradedRectangles.push_back(
          {a, (a + 1) % kVertices, (a + 2) % kVertices, i % 3 == 0 ? -1 : (a + 3) % kVertices});
    }
    go->SetActive(true);
  }
  void Frame() {
    Runtime::Camera* cameras[] = {main};
    Runtime::Graphics::RenderFrame(cameras);
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene();  // lives for the process, like the client's
  return *scene;
}

// The same work by hand: the pose copied into vectors, five uploads, one draw.
class PlainOutline final : public IFeature {
 public:
  // Buffers are sized once, from the current vertex and edge counts, with strides in bytes: three
  // floats make 12, a colour's four floats 16. edges_ is a reference, so the list has to outlive
  // this object and keep its length.
  PlainOutline(Runtime::SkinnedMeshRenderer* renderer, const std::vector<DegradedRectangle>& edges)
      : renderer_(renderer),
        edges_(edges),
        material_(Runtime::New<Runtime::Material>(GeometryOutlineCom::geometryOutlineShader())) {
    const Runtime::Mesh& mesh = *renderer->sharedMesh();
    vertices_ = Runtime::New<Runtime::GraphicsBuffer>(mesh.vertexCount(), 12);
    normals_ = Runtime::New<Runtime::GraphicsBuffer>(mesh.vertexCount(), 12);
    uvs_ = Runtime::New<Runtime::GraphicsBuffer>(mesh.vertexCount(), 8);
    colours_ = Runtime::New<Runtime::GraphicsBuffer>(mesh.vertexCount(), 16);
    edgeBuffer_ = Runtime::New<Runtime::GraphicsBuffer>(static_cast<int>(edges.size()), 16);
  }
  void Execute(PassEvent, PipelineContext& context) override {
    const Runtime::Mesh& mesh = *renderer_->sharedMesh();
    // assign reuses the vectors' capacity, so with an unchanged mesh only the first run grows
    // them.
    positions_.assign(mesh.vertices().begin(), mesh.vertices().end());
    normals.assign(mesh.normals().begin(), mesh.normals().end());
    uvs.assign(mesh.uv().begin(), mesh.uv().end());
    colours.assign(mesh.colors().begin(), mesh.colors().end());
    normals_->SetData(normals);
    uvs_->SetData(uvs);
    colours_->SetData(colours);
    vertices_->SetData(positions_);
    edgeBuffer_->SetData(edges_);
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get(GeometryOutlineCom::kBufferName);
    // One point is drawn per edge record, so the count is the edge list's size and not the mesh's
    // vertex count.
    cmd->DrawProcedural(renderer_->transform()->localToWorldMatrix(), material_, 0, Runtime::MeshTopology::Points,
                        static_cast<int>(edges_.size()));
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "PlainOutline"; }

 private:
  Runtime::SkinnedMeshRenderer* renderer_;
  const std::vector<DegradedRectangle>& edges_;
  Runtime::Material* material_;
  std::vector<Vector3> positions_, normals;
  std::vector<Runtime::Vector2> uvs;
  std::vector<Runtime::Color> colours;
  Runtime::GraphicsBuffer *vertices_, *normals_, *uvs_, *colours_, *edgeBuffer_;
};

void RunTimed(benchmark::State& state, IFeature* feature) {
  Scene& s = TheScene();
  // The active outline registers itself, and left in place it would run alongside the feature
  // being timed.
  Features::Instance().RemoveFeature(s.outline);
  Bench::MeasureFeature(state, *feature, s.main, PassEvent::AfterRenderingOpaques, 2, [&] { s.Frame(); });
  s.Frame();  // applies the removal
}

void BM_GeometryOutline(benchmark::State& state) { RunTimed(state, TheScene().outline); }

void BM_GeometryOutlinePlain(benchmark::State& state) {
  Scene& s = TheScene();
  s.outline->InitBase();  // the shared shader
  // A local that is registered by pointer: RunTimed's closing frame has to apply the removal
  // before plain goes out of scope.
  PlainOutline plain(s.skinned, s.outline->bakedDegradedRectangles);
  RunTimed(state, &plain);
}

BENCHMARK(BM_GeometryOutline)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_GeometryOutlinePlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

std::vector<Vector3> RandomPoints(int count) {
  // Seeded from the count, so one size gives the same points in both sphere benchmarks: 1000 gives
  // seed 31005.
  Xorshift random(static_cast<std::uint32_t>(count) * 31u + 5u);
  std::vector<Vector3> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    points.emplace_back(random.Uniform(-10, 10), random.Uniform(-10, 10), random.Uniform(-10, 10));
  return points;
}

// Welzl's recursive form with move-to-front over a linked list, on the
// same support spheres.
struct RecursiveSphere {
  using Sphere = EnclocingSphere::Sphere;
  // A list, because splice moves a node without invalidating the iterators held further up the
  // recursion.
  std::list<Vector3> points;
  std::vector<Vector3> support;
  Sphere current{Vector3(0.0f), -1.0f};

  // Finds the sphere for the points before end, with the support points on its surface. A point
  // outside the current sphere joins support, and the recursion revisits only the points ahead of
  // it. With two points A and B, B outside A's sphere makes support {B}; the recursion then finds
  // A outside and ends with the sphere of {B, A}. Four points fix a sphere, so it goes no deeper.
  void Mtf(std::list<Vector3>::iterator end) {
    if (!support.empty()) current = EnclocingSphere::FromSupport(support);
    if (support.size() == 4) return;
    for (auto k = points.begin(); k != end;) {
      // k steps on before j is spliced to the front; advancing from j afterwards would restart
      // near the head of the list.
      auto j = k++;
      if (EnclocingSphere::Contains(current, *j)) continue;
      support.push_back(*j);
      Mtf(j);
      support.pop_back();
      points.splice(points.begin(), points, j);
    }
  }
  static Sphere Get(const std::vector<Vector3>& input) {
    RecursiveSphere r;
    r.points.assign(input.begin(), input.end());
    r.Mtf(r.points.end());
    // With no points to visit the radius stays at its initial -1, and the empty input yields a
    // default Sphere.
    return r.current.radius < 0.0f ? Sphere{} : r.current;
  }
};

void BM_EnclosingSphere(benchmark::State& state) {
  const auto points = RandomPoints(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(EnclocingSphere::GetEnclosingSphere(points));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EnclosingSphereRecursive(benchmark::State& state) {
  const auto points = RandomPoints(static_cast<int>(state.range(0)));
  const auto ours = EnclocingSphere::GetEnclosingSphere(points);
  const auto reference = RecursiveSphere::Get(points);
  // The comparison is exact, so both forms have to arrive at identical values, not merely close
  // ones. On a mismatch, SkipWithError keeps the timing loop from running.
  if (ours.center != reference.center || ours.radius != reference.radius) state.SkipWithError("results differ");
  for (auto _ : state) benchmark::DoNotOptimize(RecursiveSphere::Get(points));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_EnclosingSphere)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnclosingSphereRecursive)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The outline registered by itself, as a game would have it.
int Check() {
  Scene& s = TheScene();
  bool ok = true;
  for (auto level : {Runtime::TraceLevel::Off, Runtime::TraceLevel::Summary}) {
    Runtime::RenderDevice::SetLevel(level);
    // The material's write log (15 writes a frame) fills and turns over a
    // few times first; then it reuses its records.
    constexpr int kFrames = 30;
    const long used = Bench::SteadyAllocations(static_cast<int>(Runtime::Material::kMaxWrites), kFrames, [&] {
      s.engine.RunFrame();
      s.Frame();
    });
    const auto ran = Features::Instance().FeaturesRanLastFrame("Main");
    // An outline that never ran would also allocate nothing, so the check wants it to be the only
    // feature that ran on the camera named Main, and to be drawable.
    const bool drew = ran.size() == 1 && ran[0] == "GeometryOutlineCom" && s.outline->drawable();
    std::printf("allocations in %d steady outline frames at the %s level: %ld (%s)\n", kFrames,
                level == Runtime::TraceLevel::Off ? "Off" : "Summary", used, drew ? "drawn" : "NOT drawn");
    // One failing level fails the whole check, yet the other is still measured and printed.
    ok = ok && used == 0 && drew;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
