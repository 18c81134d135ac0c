#include "ContentHash.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

namespace TorvanApp {

namespace {

void Mix(std::uint64_t& hash, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
}

}  // namespace

std::string ContentHash(const std::filesystem::path& contentRoot) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(contentRoot, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), contentRoot, ec).generic_string());
  }
  std::sort(files.begin(), files.end());
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::string& name : files) {
    Mix(hash, name.data(), name.size() + 1);  // the terminator keeps "ab"+"c" apart from "a"+"bc"
    std::ifstream in(contentRoot / name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Mix(hash, bytes.data(), bytes.size());
  }
  return fmt::format("{:016x}", hash);
}

}  // namespace TorvanApp
