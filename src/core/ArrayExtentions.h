#pragma once
// List helpers of the game.
#include <utility>
#include <vector>

class ArrayExtentions {
 public:
  // A new list one element longer: the old elements in order, then item.
  template <typename T>
  static std::vector<T> Add(const std::vector<T>& array, T item) {
    std::vector<T> result;
    result.reserve(array.size() + 1);
    result.insert(result.end(), array.begin(), array.end());
    result.push_back(std::move(item));
    return result;
  }
};
