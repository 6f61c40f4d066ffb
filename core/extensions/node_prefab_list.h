// An authoring-time list of node templates. Its two editor operations do
// nothing while the game runs.
#pragma once

#include <vector>

#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/game_object.h"

struct NodePrefabElement {
  Runtime::Ref<Runtime::GameObject> prefab;  // readable by the scripts

  void VisitFields(Runtime::FieldVisitor& v) { Runtime::Visit(v, "prefab", prefab); }
};

class NodePrefabList : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(NodePrefabList, Runtime::MonoBehaviour)
 public:
  NodePrefabList() = default;
  std::vector<NodePrefabElement> nodeList;
  Runtime::Ref<Runtime::GameObject> nodeRoot;

  void InstantiateAllNodeInEditor() {}
  void DestroyAllNodeInEditor() {}

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "nodeList", nodeList);
    Runtime::Visit(v, "nodeRoot", nodeRoot);
  }
};
