// A doubly linked list that recycles its nodes: removed nodes go to a spare
// queue (unbounded; ClearCachedNodes empties it) and the next add takes the
// oldest spare node. Main thread only.
//
// A node returned by an add is the caller's handle for a constant-time
// Remove. Once removed it is spare and may come back from a later add with
// another value, so the caller must stop using it. The list owns every node,
// linked or spare.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <utility>

#include "core/ring_queue.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

template <class T>
class CachedLinkedList {
 public:
  class Node {
   public:
    explicit Node(T value = T{}) : value_(std::move(value)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    T& Value() { return value_; }
    const T& Value() const { return value_; }
    Node* Next() const { return next_; }
    Node* Previous() const { return prev_; }
    const CachedLinkedList* List() const { return list_; }

   private:
    friend class CachedLinkedList;
    T value_;
    Node* prev_ = nullptr;
    Node* next_ = nullptr;
    CachedLinkedList* list_ = nullptr;
  };

  // Yields the values in order. A change to the list during the walk is
  // reported (error log) at the next step, which then ends the walk.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;
    Iterator() = default;
    T& operator*() const { return node_->value_; }
    T* operator->() const { return &node_->value_; }
    Iterator& operator++() {
      if (list_->version_ != version_) {
        Runtime::Debug::LogError("Collection was modified; enumeration operation may not execute.");
        node_ = nullptr;
      } else {
        node_ = node_->next_;
      }
      return *this;
    }
    bool operator==(const Iterator& other) const { return node_ == other.node_; }

   private:
    friend class CachedLinkedList;
    Iterator(const CachedLinkedList* list, Node* node) : list_(list), node_(node), version_(list->version_) {}
    const CachedLinkedList* list_ = nullptr;
    Node* node_ = nullptr;
    std::size_t version_ = 0;
  };

  CachedLinkedList() = default;
  CachedLinkedList(const CachedLinkedList&) = delete;
  CachedLinkedList& operator=(const CachedLinkedList&) = delete;
  ~CachedLinkedList() {
    for (Node* n = head_; n;) {
      Node* next = n->next_;
      delete n;
      n = next;
    }
    ClearCachedNodes();
  }

  int Count() const { return static_cast<int>(count_); }
  int CachedNodeCount() const { return static_cast<int>(cachedNodes_.size()); }
  Node* First() const { return head_; }
  Node* Last() const { return tail_; }
  bool IsReadOnly() const { return false; }

  // Adds a value in a spare node (or a new one) and returns the node.
  Node* AddFirst(T value) { return LinkBefore(head_, TakeNode(std::move(value))); }
  Node* AddLast(T value) { return LinkBefore(nullptr, TakeNode(std::move(value))); }
  Node* Add(T value) { return AddLast(std::move(value)); }
  // Null, with nothing changed, when `node` is not in this list.
  Node* AddBefore(Node* node, T value) {
    return Owns(node) ? LinkBefore(node, TakeNode(std::move(value))) : nullptr;
  }
  Node* AddAfter(Node* node, T value) {
    return Owns(node) ? LinkBefore(node->next_, TakeNode(std::move(value))) : nullptr;
  }

  // Links a node the caller made; no spare node is taken.
  Node* AddFirst(std::unique_ptr<Node> node) { return node ? LinkBefore(head_, node.release()) : nullptr; }
  Node* AddLast(std::unique_ptr<Node> node) { return node ? LinkBefore(nullptr, node.release()) : nullptr; }
  Node* AddBefore(Node* node, std::unique_ptr<Node> newNode) {
    return Owns(node) && newNode ? LinkBefore(node, newNode.release()) : nullptr;
  }
  Node* AddAfter(Node* node, std::unique_ptr<Node> newNode) {
    return Owns(node) && newNode ? LinkBefore(node->next_, newNode.release()) : nullptr;
  }

  // Unlinks the node, clears its value and makes it spare. False, with
  // nothing changed, when the node is not in this list.
  bool Remove(Node* node) {
    if (!Owns(node)) return false;
    Unlink(node);
    Recycle(node);
    return true;
  }
  // Removes the first node holding an equal value.
  bool Remove(const T& value) { return Remove(Find(value)); }
  // False, with nothing changed, on an empty list.
  bool RemoveFirst() { return Remove(head_); }
  bool RemoveLast() { return Remove(tail_); }

  // Moves every node, in list order, to the spare queue.
  void Clear() {
    while (head_) {
      Node* n = head_;
      Unlink(n);
      Recycle(n);
    }
  }
  // Destroys every spare node.
  void ClearCachedNodes() {
    while (!cachedNodes_.empty()) delete cachedNodes_.pop_front();
    cachedNodes_.clear();
  }

  bool Contains(const T& value) const { return Find(value) != nullptr; }
  Node* Find(const T& value) const {
    for (Node* n = head_; n; n = n->next_)
      if (n->value_ == value) return n;
    return nullptr;
  }
  Node* FindLast(const T& value) const {
    for (Node* n = tail_; n; n = n->prev_)
      if (n->value_ == value) return n;
    return nullptr;
  }
  // Copies the values to array[index...]; false, with nothing copied, when
  // they do not fit.
  bool CopyTo(std::span<T> array, std::size_t index) const {
    if (index > array.size() || array.size() - index < count_) return false;
    for (Node* n = head_; n; n = n->next_) array[index++] = n->value_;
    return true;
  }

  Iterator begin() const { return Iterator(this, head_); }
  Iterator end() const { return Iterator(this, nullptr); }

 private:
  bool Owns(const Node* node) const { return node && node->list_ == this; }

  Node* TakeNode(T value) {
    if (cachedNodes_.empty()) return new Node(std::move(value));
    Node* node = cachedNodes_.pop_front();
    node->value_ = std::move(value);
    return node;
  }

  // Links `node` before `before` (at the end when null).
  Node* LinkBefore(Node* before, Node* node) {
    node->list_ = this;
    node->next_ = before;
    node->prev_ = before ? before->prev_ : tail_;
    if (node->prev_) {
      node->prev_->next_ = node;
    } else {
      head_ = node;
    }
    if (before) {
      before->prev_ = node;
    } else {
      tail_ = node;
    }
    ++count_;
    ++version_;
    return node;
  }

  void Unlink(Node* node) {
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
    node->list_ = nullptr;
    --count_;
    ++version_;
  }

  void Recycle(Node* node) {
    [[maybe_unused]] T dead = std::move(node->value_);
    node->value_ = T{};
    cachedNodes_.push_back(node);
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  std::size_t count_ = 0;
  std::size_t version_ = 0;
  Core::RingQueue<Node*> cachedNodes_;
};

}  // namespace SrpEngine::WebGL
