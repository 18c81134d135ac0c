#pragma once
// Copy-and-append for authored arrays.

#include <type_traits>
#include <vector>

namespace Torvan::ArrayExtentions {

/// A new array: the elements of `array` in order, then `item`. `array` is never modified.
template <class T>
std::vector<T> Add(const std::vector<T>& array, const std::type_identity_t<T>& item) {
  std::vector<T> result;
  result.reserve(array.size() + 1);
  result.insert(result.end(), array.begin(), array.end());
  result.push_back(item);
  return result;
}

/// As above; a missing (null) `array` yields a one-element array.
template <class T>
std::vector<T> Add(const std::vector<T>* array, const std::type_identity_t<T>& item) {
  return array ? Add(*array, item) : std::vector<T>{item};
}

}  // namespace Torvan::ArrayExtentions
