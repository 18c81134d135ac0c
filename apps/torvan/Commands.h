#pragma once
// The torvan program's commands; main.cpp only parses the command line.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Runtime.h"

namespace TorvanApp {

struct RunOptions {
  std::filesystem::path Content;
  std::string Scene;
  float Seconds = 10;
  float FrameDt = 1.0f / 60.0f;  ///< s of real time per frame
  std::uint64_t Seed = 1;
  std::int32_t Car = -1;            ///< the car chosen as in the menu; -1: the timeline's "car", else the first
  std::filesystem::path Input;      ///< input timeline driving the car named Driven; empty: none
  /// Object of the car the timeline drives and the telemetry follows; with a game controller it
  /// becomes the player's car. Empty: the game controller's choice, else "Player".
  std::string Driven;
  std::filesystem::path Telemetry;  ///< CSV, one row per physics step of the driven car; empty: none
  std::filesystem::path Plot;       ///< SVG of speed, RPM and gear against time; empty: none
  bool Hash = false;                ///< print the hash of every body's state at the end
  std::filesystem::path AudioOut;   ///< 16-bit stereo WAV of what the listener heard; empty: none
};

/// Loads a scene and runs it headless for the given time; prints a one-screen summary. 2 for
/// options out of range; 1 when the content, the scene, the timeline or the driven car cannot be
/// found, or an output cannot be written.
int Run(const RunOptions& options);
/// Loads every content file and prints one line per problem; 1 when there is any.
int Check(const std::filesystem::path& content);
/// Prints the scene list and the templates, one per line.
int List(const std::filesystem::path& content);
struct BakeGroundOptions {
  std::filesystem::path Content;
  std::string File;    ///< asset name ("scenes/painted") or path of a .json inside the content folder
  bool Print = false;  ///< print the grids instead of writing them into the file
};

/// Bakes the dominant-texture grid of every TerrainGroundEntity of a scene or template file and
/// writes StepX, StepZ and DominateTextures back into that file in place (everything else in the
/// file, comments included, stays as it was), or prints the grids. One error line and 1 for a
/// missing or broken file, a file without terrain ground, or a terrain without painted layers.
int BakeGround(const BakeGroundOptions& options);
struct ExportGltfOptions {
  std::filesystem::path Content;
  std::string Template;       ///< asset name of the template whose meshes are written ("templates/cars/hatchback")
  std::filesystem::path Out;  ///< the .gltf to write; its vertex data goes to "<stem>.bin" beside it
};

/// Writes the meshes of a template's object tree as a glTF model: one node per object holding a
/// mesh (an object that only leads to one mesh below it is that mesh's node, with the chain's
/// transform), named after the object, with its renderer's materials, and the root's collider
/// mesh as "Collider". One error line and 1 when the template cannot be loaded or the files
/// cannot be written.
int ExportGltf(const ExportGltfOptions& options);
struct PlayOptions {
  std::filesystem::path Content;
  std::string Scene;                                ///< name or index; empty: "menu", else "freedrive", else "testtrack", else the first
  std::uint64_t Frames = 0;                         ///< quit after this many frames; 0: when the window closes
  std::vector<std::uint64_t> ScreenshotAfter;       ///< frame numbers, paired in order with Screenshot
  std::vector<std::filesystem::path> Screenshot;    ///< PNG files, one per ScreenshotAfter entry
  float FrameDt = 0;                                ///< s per frame, 0..1; 0: the measured real time
  std::uint64_t Seed = 1;
  std::int32_t Car = -1;                            ///< the car chosen as in the menu, as RunOptions::Car
  std::filesystem::path Input;                      ///< input timeline driving the car named Driven; empty: the devices
  std::string Driven;                               ///< car the timeline or the devices drive, as RunOptions::Driven
  bool Mobile = false;                              ///< report a mobile platform
  std::filesystem::path Record;                     ///< write the session's input timeline here; empty: none
  bool Hash = false;                                ///< print the hash of every body's state at the end
};

/// Opens the game window and plays. 3 with one information line when there is no display
/// (scripts/play then runs the headless demo); 2 for bad options; 1 when the scene, the
/// timeline or the renderer fails or a screenshot cannot be written; else 0.
int Play(const PlayOptions& options);

/// Writes an output file (telemetry, plot, recording) whole or not at all; false with one error line.
bool WriteTextFile(const std::filesystem::path& file, const std::string& text);

/// Runtime settings for a content folder and seed, as every command uses them.
Engine::RuntimeSettings SettingsFor(const std::filesystem::path& content, std::uint64_t seed = 1);

/// The content folder to use when none is given: $TORVAN_CONTENT, else ./content, else the
/// folder this program was built from.
std::filesystem::path DefaultContent();

}  // namespace TorvanApp
