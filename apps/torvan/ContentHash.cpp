/*
 * Fingerprints a folder tree as 16 hex digits: it lists the regular files, then mixes each one's
 * relative path and bytes into a single hash, so a renamed file counts as a change just as an
 * edited one does.
 */
#include "ContentHash.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "Engine/Core/Hash.h"

namespace TorvanApp {

std::string ContentHash(const std::filesystem::path& contentRoot) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(contentRoot, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), contentRoot, ec).generic_string());
  }
  // Directory order is unspecified, so without the sort equal folders could hash differently.
  std::sort(files.begin(), files.end());
  Engine::Fnv1a hash;
  for (const std::string& name : files) {
    hash.Mix(name.data(), name.size() + 1);  // the terminator keeps "ab"+"c" apart from "a"+"bc"
    std::ifstream in(contentRoot / name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    hash.Mix(bytes.data(), bytes.size());
  }
  return fmt::format("{:016x}", hash.Value());
}

}  // namespace TorvanApp
