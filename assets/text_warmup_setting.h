// The settings record "textwarmup.asset" of the settings bundle: the texts
// to lay out before any label shows them. Only textList is read at run
// time; the other fields serve the build's collection of texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

class TextWarmupSetting final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(TextWarmupSetting, Runtime::ScriptableObject)
 public:
  struct TextItem {
    std::string fontName;
    std::int32_t fontSize = 0;
    std::string content;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "fontName", fontName);
      Runtime::Visit(v, "fontSize", fontSize);
      Runtime::Visit(v, "content", content);
    }
  };

  TextWarmupSetting() = default;
  TextWarmupSetting(const TextWarmupSetting&) = default;

  bool isUseCollect = false;
  std::vector<std::string> fontNames;
  std::vector<TextItem> textList;
  std::vector<std::string> collectedTxtSet;  // a set: each text once
  std::vector<std::string> collectSets;      // each character set as one text

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "isUseCollect", isUseCollect);
    Runtime::Visit(v, "fontNames", fontNames);
    Runtime::Visit(v, "textList", textList);
    Runtime::Visit(v, "collectedTxtSet", collectedTxtSet);
    Runtime::Visit(v, "collectSets", collectSets);
  }
};

}  // namespace SrpEngine::WebGL
