// A data asset listing mixers and sound files for the browser and mini-game
// back ends. Nothing in this build reads it; assets of the type may travel in
// bundles, so it is registered to be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

class WebGLWXAudioSetting final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(WebGLWXAudioSetting, Runtime::ScriptableObject)
 public:
  struct Mixer {
    std::string name;
    float volume = 0.0f;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "name", name);
      Runtime::Visit(v, "volume", volume);
    }
  };
  struct AudioCliptem {
    std::string path;
    std::string md5;
    std::string ext;
    std::int32_t size = 0;
    bool isUnloadNow = false;
    std::string lowQualityPath;
    std::string mixerGroup;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "path", path);
      Runtime::Visit(v, "md5", md5);
      Runtime::Visit(v, "ext", ext);
      Runtime::Visit(v, "size", size);
      Runtime::Visit(v, "isUnloadNow", isUnloadNow);
      Runtime::Visit(v, "lowQualityPath", lowQualityPath);
      Runtime::Visit(v, "mixerGroup", mixerGroup);
    }
  };

  WebGLWXAudioSetting() = default;
  WebGLWXAudioSetting(const WebGLWXAudioSetting&) = default;

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "mixerList", mixerList);
    Runtime::Visit(v, "audioList", audioList);
  }

  std::vector<Mixer> mixerList;
  std::vector<AudioCliptem> audioList;
};
