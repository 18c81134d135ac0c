#pragma once
// Writing a file so that readers see the old text or the new one, never half of either.

#include <filesystem>
#include <string>

namespace Engine {

/// Writes `text` to a temporary file beside `file`, then renames it over `file` (creating the
/// folder when needed). False with `why` set ("cannot write '<temporary>'" or "cannot replace
/// '<file>': <reason>"); the temporary is removed and `file` is left as it was.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& why);

}  // namespace Engine
