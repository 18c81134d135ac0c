#pragma once
// The torvan program's commands; main.cpp only parses the command line.

#include <cstdint>
#include <filesystem>
#include <string>

namespace TorvanApp {

struct RunOptions {
  std::filesystem::path Content;
  std::string Scene;
  float Seconds = 10;
  float FrameDt = 1.0f / 60.0f;  ///< s of real time per frame
  std::uint64_t Seed = 1;
};

/// Loads a scene and runs it headless for the given time; prints a one-screen summary.
int Run(const RunOptions& options);
/// Loads every content file and prints one line per problem; 1 when there is any.
int Check(const std::filesystem::path& content);
/// Prints the scene list and the templates, one per line.
int List(const std::filesystem::path& content);
/// Opens the game window.
int Play(const std::filesystem::path& content);

/// The content folder to use when none is given: $TORVAN_CONTENT, else ./content, else the
/// folder this program was built from.
std::filesystem::path DefaultContent();

}  // namespace TorvanApp
