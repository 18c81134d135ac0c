#pragma once
// A fingerprint of everything under a content folder, so a replay can tell it is running on the
// content it was recorded with.

#include <cstdint>
#include <filesystem>
#include <string>

namespace TorvanApp {

/// FNV-1a over every regular file's path (relative, '/'-separated, in sorted order) and bytes;
/// as 16 hex digits. An unreadable folder hashes as empty.
std::string ContentHash(const std::filesystem::path& contentRoot);

/// The program's version, written into recordings.
inline constexpr const char* ProgramVersion = "0.1.0";

}  // namespace TorvanApp
