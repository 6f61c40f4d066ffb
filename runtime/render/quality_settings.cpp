// The quality-setting sinks of QualitySettings (render_pipeline.h).
#include <cstring>
#include <type_traits>

#include "runtime/render/render_pipeline.h"

namespace Runtime {

namespace {

// The engine's values before a tier writes any.
struct QualityValues {
  AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
  int antiAliasing = 0;
  bool billboardsFaceCameraPosition = true;
  SkinWeights skinWeights = SkinWeights::TwoBones;
  int vSyncCount = 1;
  float lodBias = 1.0f;
  int maximumLODLevel = 0;
  int particleRaycastBudget = 256;
  int maxQueuedFrames = 2;
  int asyncUploadBufferSize = 16;
  int asyncUploadTimeSlice = 2;
  bool realtimeReflectionProbes = true;
};

// The current values and the ordered record of writes, kept together so that one assignment resets
// both.
struct QualityState {
  QualityValues values;
  std::vector<QualitySettingWrite> log;
};

// Built on first use, so it is ready even when called while other files' globals are being
// initialised.
QualityState& Quality() {
  static QualityState state;
  return state;
}

// The member pointer picks the field, so one function serves every setting type.
template <class T>
void Write(T QualityValues::*field, const char* name, T value) {
  QualityState& q = Quality();
  q.values.*field = value;
  double logged;
  if constexpr (std::is_enum_v<T>)
    logged = static_cast<int>(value);
  else
    logged = static_cast<double>(value);
  // Every write is logged, even one that repeats the current value. Enums are logged as their
  // number and bools as 1 or 0.
  q.log.push_back({name, logged});
}

}  // namespace

bool QualitySettingWrite::operator==(const QualitySettingWrite& other) const {
  // Compares the text of the names, since equal names may sit at different addresses.
  return std::strcmp(name, other.name) == 0 && value == other.value;
}

// The getter's name is also the QualityValues field and the logged text, so the three must match.
// SetVSyncCount(0) stores 0 in vSyncCount and logs "vSyncCount" with 0.
#define QUALITY_SINK(Type, getter, Setter)                                          \
  Type QualitySettings::getter() { return Quality().values.getter; }                \
  void QualitySettings::Setter(Type value) { Write(&QualityValues::getter, #getter, value); }

QUALITY_SINK(AnisotropicFiltering, anisotropicFiltering, SetAnisotropicFiltering)
QUALITY_SINK(int, antiAliasing, SetAntiAliasing)
QUALITY_SINK(bool, billboardsFaceCameraPosition, SetBillboardsFaceCameraPosition)
QUALITY_SINK(SkinWeights, skinWeights, SetSkinWeights)
QUALITY_SINK(int, vSyncCount, SetVSyncCount)
QUALITY_SINK(float, lodBias, SetLodBias)
QUALITY_SINK(int, maximumLODLevel, SetMaximumLODLevel)
QUALITY_SINK(int, particleRaycastBudget, SetParticleRaycastBudget)
QUALITY_SINK(int, maxQueuedFrames, SetMaxQueuedFrames)
QUALITY_SINK(int, asyncUploadBufferSize, SetAsyncUploadBufferSize)
QUALITY_SINK(int, asyncUploadTimeSlice, SetAsyncUploadTimeSlice)
QUALITY_SINK(bool, realtimeReflectionProbes, SetRealtimeReflectionProbes)

#undef QUALITY_SINK

void QualitySettings::NoteWrite(const char* name, double value) {
  // Adds a log entry only; no stored value changes.
  Quality().log.push_back({name, value});
}

const std::vector<QualitySettingWrite>& QualitySettings::writeLog() {
  return Quality().log;
}

void QualitySettings::ClearWriteLog() {
  // The values stay as they are.
  Quality().log.clear();
}

void QualitySettings::ResetSettings() {
  // Restores the starting values and empties the log. A reference taken from writeLog stays valid
  // and then sees the empty log.
  Quality() = QualityState{};
}

}  // namespace Runtime
