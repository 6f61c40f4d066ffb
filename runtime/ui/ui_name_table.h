// The widget name table on the root of a UI template: the editor-filled
// pairs of name and scene object, looked up by name (ordinal comparison).
// The lookup is built on first use from the pairs, which are then dropped;
// a name that occurs twice in the pairs is a template fault (logic_error).
// Instantiate copies the pairs with the objects remapped into the copy.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/game_object.h"

namespace Vantor {

class UINameTable final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(UINameTable, Runtime::MonoBehaviour)
 public:
  struct BindPair {
    std::string Name;
    Runtime::Ref<Runtime::GameObject> Widget;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "Name", Name);
      Runtime::Visit(v, "Widget", Widget);
    }
  };

  UINameTable() = default;
  // A copy of a table whose lookup was built takes its entries as pairs.
  UINameTable(const UINameTable& other);

  // The editor's list; emptied once the lookup is built.
  std::vector<BindPair> binds;

  // Name to live object (a destroyed widget reads as null).
  const std::unordered_map<std::string, Runtime::Ref<Runtime::GameObject>>& Lookup();
  // The object bound to the name, or null.
  Runtime::GameObject* Find(std::string_view name);
  // False when the name is already bound.
  bool Add(std::string name, Runtime::GameObject* widget);

  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "binds", binds); }

 private:
  std::unordered_map<std::string, Runtime::Ref<Runtime::GameObject>> lookup_;
  bool built_ = false;
};

}  // namespace Vantor
