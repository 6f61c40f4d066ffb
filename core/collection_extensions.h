// Small generic helpers of the game framework over arrays (spans and
// vectors), lists and maps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace Vantor {

// A random integer in [minInclusive, maxExclusive) from the engine's shared
// generator (Runtime::Random; seed it with InitState). Main thread only.
int RandomRange(int minInclusive, int maxExclusive);

class ArrayExtensions {
 public:
  // Each element as TOutput*, or null when it is not one.
  template <class TOutput, class TInput>
  static std::vector<TOutput*> Cast(std::span<TInput* const> array) {
    std::vector<TOutput*> out;
    out.reserve(array.size());
    for (TInput* element : array) out.push_back(dynamic_cast<TOutput*>(element));
    return out;
  }
  // The distinct elements in the order of their first occurrence.
  template <class T>
  static std::vector<T> RemoveDuplicate(std::span<const T> array) {
    std::vector<T> out;
    for (const T& element : array)
      if (std::find(out.begin(), out.end(), element) == out.end()) out.push_back(element);
    return out;
  }
  // Shuffles in place: every order is equally likely.
  template <class T>
  static void Shuffle(std::span<T> array) {
    const int n = static_cast<int>(array.size());
    for (int i = 0; i + 1 < n; ++i) std::swap(array[i], array[RandomRange(i, n)]);
  }
};

class ListExtensions {
 public:
  // In place: keeps the distinct elements in the order of their first occurrence.
  template <class T>
  static void RemoveDuplicate(std::vector<T>& list) {
    std::vector<T> kept = ArrayExtensions::RemoveDuplicate(std::span<const T>(list));
    list.swap(kept);
  }
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    ArrayExtensions::Shuffle(std::span<T>(list));
  }
};

class DictionaryExtensions {
 public:
  // Removes every entry for which filter(key, value) is true.
  template <class Map, class Filter>
  static void RemoveAll(Map& dictionary, Filter&& filter) {
    for (auto it = dictionary.begin(); it != dictionary.end();) {
      if (filter(it->first, it->second)) {
        it = dictionary.erase(it);
      } else {
        ++it;
      }
    }
  }
};

// Equality of lists: the same elements in the same order; the hash is the
// exclusive or of the elements' hashes (0 for an empty list).
template <class T>
class ListComparer {
 public:
  static const ListComparer& Default() {
    static const ListComparer comparer;
    return comparer;
  }
  bool Equals(const std::vector<T>& x, const std::vector<T>& y) const { return x == y; }
  std::size_t GetHashCode(const std::vector<T>& list) const {
    std::size_t hash = 0;
    for (const T& element : list) hash ^= std::hash<T>{}(element);
    return hash;
  }
  bool operator()(const std::vector<T>& x, const std::vector<T>& y) const { return Equals(x, y); }
  std::size_t operator()(const std::vector<T>& list) const { return GetHashCode(list); }
};

}  // namespace Vantor
