#include "Engine/Core/Files.h"

#include <fstream>

#include <fmt/format.h>

namespace Engine {

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, ec);
      why = fmt::format("cannot write '{}'", temporary.string());
      return false;
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    why = fmt::format("cannot replace '{}': {}", file.string(), ec.message());
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace Engine
