// A doubly linked list whose nodes double as removal handles, walked with the
// successor taken before each visit. Frame listeners, signal callbacks and
// scheduled jobs live in one. Main thread only.
//
// Removal while a walk runs (a visited value may add or remove anything):
// - a removed node is never visited again; when it was the successor a walk
//   had already taken, that walk goes on with the next node still linked;
// - a node appended while the last node is being visited is first visited by
//   the next walk (the successor was fixed before the visit);
// - a removed node drops its value at once, or right after its visit returns
//   when it is being visited, so an unlinked node never keeps a callback (or
//   whatever the callback captured) alive;
// - a node stays valid memory while any handle holds it; a stale handle is
//   simply refused.
// Walks may nest (a visited value walking the same list). The list must not
// be destroyed from inside its own walk.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace Core {

template <class T>
class WalkList {
 public:
  class Node {
   public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // True while the node is in a list.
    bool linked() const { return owner_ != nullptr; }
    // The value while linked; a default value once removed.
    const T& value() const { return value_; }

   private:
    friend class WalkList;
    T value_{};
    Node* prev_ = nullptr;
    Node* next_ = nullptr;
    WalkList* owner_ = nullptr;
    std::shared_ptr<Node> self_;  // the list's own reference while linked or visited
    int visiting_ = 0;            // walks inside this node's visit
  };
  // Whoever adds a value gets the node as its handle (constant-time removal).
  using Handle = std::shared_ptr<Node>;

  WalkList() = default;
  WalkList(const WalkList&) = delete;
  WalkList& operator=(const WalkList&) = delete;
  ~WalkList() { Clear(); }

  // Appends a value; the returned node is its handle. Allocates one node.
  Handle PushBack(T value) {
    auto node = std::make_shared<Node>();
    node->value_ = std::move(value);
    node->self_ = node;
    node->owner_ = this;
    node->prev_ = tail_;
    if (tail_) {
      tail_->next_ = node.get();
    } else {
      head_ = node.get();
    }
    tail_ = node.get();
    ++count_;
    return node;
  }

  // Unlinks the node. False, with nothing changed, when it is not linked in
  // this list (removed already, cleared, or another list's).
  bool Remove(Node* node) {
    if (!node || node->owner_ != this) return false;
    for (WalkState* walk = walks_; walk; walk = walk->outer)
      if (walk->next == node) walk->next = node->next_;
    if (node->prev_) {
      node->prev_->next_ = node->next_;
    } else {
      head_ = node->next_;
    }
    if (node->next_) {
      node->next_->prev_ = node->prev_;
    } else {
      tail_ = node->prev_;
    }
    node->prev_ = node->next_ = nullptr;
    node->owner_ = nullptr;
    --count_;
    if (node->visiting_ == 0) Release(node);
    return true;
  }
  bool Remove(const Handle& handle) { return Remove(handle.get()); }

  bool Contains(const Handle& handle) const { return handle && handle->owner_ == this; }

  // Unlinks every node, front to back.
  void Clear() {
    while (head_) Remove(head_);
  }

  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

  // Calls visit(value, node) for each node from the front, taking the
  // successor before each call. A failure thrown by visit leaves the walk
  // and reaches the caller; the list stays consistent.
  template <class Visit>
  void Walk(Visit&& visit) {
    WalkState state;
    state.outer = walks_;
    walks_ = &state;
    struct PopWalk {
      WalkList* list;
      WalkState* state;
      ~PopWalk() { list->walks_ = state->outer; }
    } pop{this, &state};
    Node* current = head_;
    while (current) {
      state.next = current->next_;
      {
        VisitGuard guard(current);
        visit(current->value_, current);
      }
      current = state.next;
    }
  }

 private:
  struct WalkState {
    Node* next = nullptr;
    WalkState* outer = nullptr;
  };

  // A node removed during its visit keeps its own reference (and value)
  // until the visit returns; the guard then releases it.
  struct VisitGuard {
    explicit VisitGuard(Node* n) : node(n) { ++node->visiting_; }
    ~VisitGuard() {
      if (--node->visiting_ == 0 && !node->owner_) Release(node);
    }
    Node* node;
  };

  // Drops the value and the list's reference of an unlinked node. The value
  // dies last, after the list is consistent again, since its destructor may
  // call back into the list.
  static void Release(Node* node) {
    [[maybe_unused]] T dead = std::move(node->value_);
    node->value_ = T{};
    Handle self = std::move(node->self_);
    self.reset();
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  std::size_t count_ = 0;
  WalkState* walks_ = nullptr;
};

}  // namespace Core
