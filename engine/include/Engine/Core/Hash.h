#pragma once
// FNV-1a over raw bytes: for bit-exact comparison of states and files, not for hash tables.

#include <cstddef>
#include <cstdint>

namespace Engine {

class Fnv1a {
 public:
  void Mix(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      _Value ^= bytes[i];
      _Value *= 1099511628211ull;
    }
  }
  std::uint64_t Value() const { return _Value; }

 private:
  std::uint64_t _Value = 14695981039346656037ull;
};

}  // namespace Engine
