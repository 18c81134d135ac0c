/*
 * Turns the argument list into a call of one command function and that command's result into the
 * exit code. Main guards the whole run, ParseAndRun builds the CLI11 parser, and the Add functions
 * bind options to the fields of a single Commands value, which the parse fills in. RunChosen then
 * works out the content folder and calls the command that was named. The Commands value must stay
 * at one address from the Add calls until the parse is over, because CLI11 writes through
 * references to its fields.
 */
#include "CommandLine.h"

#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "OptionRanges.h"

namespace TorvanApp {

namespace {

// Checked on the text, before CLI11 would read "-1" as the largest unsigned number.
CLI::Validator SeedText() {
  // CLI11 takes an empty string from the check as "accepted" and any other text as the error
  // message. The parsed number is dropped here; CLI11 converts the text again into the bound
  // field. The second argument is the range shown in the help.
  return CLI::Validator(
      [](std::string& text) {
        std::uint64_t seed = 0;
        return ParseSeed(text, seed) ? std::string()
                                     : fmt::format("must be a whole number from 0 to {}, not {}", MaxSeed, text);
      },
      fmt::format("0..{}", MaxSeed));
}

// Parse results of all commands side by side; only the chosen command's part is filled from the
// command line, the rest keeps its defaults. The CLI::App pointers are owned by the parser, so
// they are valid only while it lives.
struct Commands {
  std::string Content;
  RunOptions Run;
  std::string CheckDir;
  BakeGroundOptions Bake;
  ExportGltfOptions Export;
  PlayOptions Play;
  // Kept as text for the parser; RunChosen converts the entries to paths in Play.Screenshot.
  std::vector<std::string> Screenshots;
  CLI::App* RunCommand = nullptr;
  CLI::App* CheckCommand = nullptr;
  CLI::App* BakeCommand = nullptr;
  CLI::App* ExportCommand = nullptr;
  CLI::App* ListCommand = nullptr;
  CLI::App* PlayCommand = nullptr;
};

constexpr const char* CarHelp =
    "the car chosen as in the menu, the levels' player's car: 0 sports, 1 hatchback, 2 pickup (default: the "
    "timeline's \"car\", else 0)";

void AddRun(CLI::App& app, Commands& c) {
  RunOptions& run = c.Run;
  c.RunCommand = app.add_subcommand("run", "run a scene headless and print what happened");
  CLI::App& cmd = *c.RunCommand;
  cmd.add_option("--scene", run.Scene, "scene name or index from scenes.json")->required();
  // The range is only told in the help; no check is attached, so the parse lets an out-of-range
  // number through to the command.
  cmd.add_option("--seconds", run.Seconds, fmt::format("seconds of game time to run, 0..{}", MaxSeconds))
      ->capture_default_str();
  cmd.add_option("--frame-dt", run.FrameDt, fmt::format("seconds per frame, {}..{}", MinFrameDt, MaxFrameDt))
      ->capture_default_str();
  cmd.add_option("--seed", run.Seed, "seed of the random source")->check(SeedText())->capture_default_str();
  // The default of -1 means "not given" and cannot be typed, since the check refuses negative
  // numbers.
  cmd.add_option("--car", run.Car, CarHelp)->check(CLI::NonNegativeNumber);
  cmd.add_option("--input", run.Input, "input timeline (JSON) that drives the car named by --drive");
  cmd.add_option("--drive", run.Driven,
                 "object name of the car to drive and report on; with a game controller it becomes the player's car "
                 "(default: the player's car, else \"Player\")");
  cmd.add_option("--telemetry", run.Telemetry, "CSV file: one row per physics step of the driven car");
  cmd.add_option("--plot", run.Plot, "SVG file: speed, engine speed and gear against time");
  cmd.add_flag("--hash", run.Hash, "print a hash of every body's state at the end");
  cmd.add_option("--audio-out", run.AudioOut, "WAV file: what the listener heard, mixed offline (16-bit stereo)");
}

void AddPlay(CLI::App& app, Commands& c) {
  PlayOptions& play = c.Play;
  c.PlayCommand = app.add_subcommand("play", "open the game window");
  CLI::App& cmd = *c.PlayCommand;
  cmd.add_option("--scene", play.Scene, "scene name or index (default: menu, else freedrive, else testtrack, else the first scene)");
  cmd.add_option("--frames", play.Frames, "quit after this many frames");
  cmd.add_option("--screenshot-after", play.ScreenshotAfter, "frame after which the matching --screenshot is taken")
      ->delimiter(',');
  // Both lists split at commas and pair up by position: "--screenshot-after 60,120 --screenshot
  // a.png,b.png" asks for a.png after frame 60 and b.png after frame 120. A file name holding a
  // comma would become two entries.
  cmd.add_option("--screenshot", c.Screenshots, "PNG file written after the matching --screenshot-after frame")
      ->delimiter(',');
  cmd.add_option("--frame-dt", play.FrameDt,
                 fmt::format("seconds per frame, {}..{}, instead of the measured time (0: measured)", MinFrameDt,
                             MaxFrameDt));
  cmd.add_option("--seed", play.Seed, "seed of the random source")->check(SeedText())->capture_default_str();
  cmd.add_option("--record", play.Record, "write the session's input timeline (a replay for `torvan run --input`)");
  cmd.add_flag("--hash", play.Hash, "print a hash of every body's state at the end");
  cmd.add_option("--car", play.Car, CarHelp)->check(CLI::NonNegativeNumber);
  cmd.add_option("--input", play.Input, "input timeline (JSON) that drives the car named by --drive");
  cmd.add_option("--drive", play.Driven,
                 "object name of the car the timeline or the devices drive; with a game controller it becomes the "
                 "player's car (default: the player's car, else \"Player\")");
  cmd.add_flag("--mobile", play.Mobile, "report a mobile platform; the mouse acts as a touch");
}

void AddOthers(CLI::App& app, Commands& c) {
  c.CheckCommand = app.add_subcommand("check", "load every content file and report problems");
  c.CheckCommand->add_option("dir", c.CheckDir, "content folder to check");
  c.BakeCommand = app.add_subcommand("bake-ground", "bake the dominant-texture grids of a file's painted terrains");
  c.BakeCommand->add_option("file", c.Bake.File, "scene or template: asset name or .json path in the content folder")
      ->required();
  c.BakeCommand->add_flag("--print", c.Bake.Print, "print the grids instead of writing them into the file");
  c.ExportCommand = app.add_subcommand("export-gltf", "write a template's meshes and materials as a glTF model");
  c.ExportCommand->add_option("template", c.Export.Template, "template asset name, e.g. templates/cars/hatchback")->required();
  c.ExportCommand->add_option("out", c.Export.Out, ".gltf file to write (its .bin goes beside it)")->required();
  c.ListCommand = app.add_subcommand("list", "list the scenes and the templates");
}

// A subcommand's CLI::App converts to true once the parse has met it. Exactly one is required, so
// whatever gets past the list test can only be "play", which needs no test of its own.
int RunChosen(Commands& c, PlayFunction play) {
  const std::filesystem::path root = c.Content.empty() ? DefaultContent() : std::filesystem::path(c.Content);
  if (*c.RunCommand) {
    c.Run.Content = root;
    return Run(c.Run);
  }
  // The folder given to check itself wins over --content, which in turn wins over the default.
  if (*c.CheckCommand) return Check(c.CheckDir.empty() ? root : std::filesystem::path(c.CheckDir));
  if (*c.BakeCommand) {
    c.Bake.Content = root;
    return BakeGround(c.Bake);
  }
  if (*c.ExportCommand) {
    c.Export.Content = root;
    return ExportGltf(c.Export);
  }
  if (*c.ListCommand) return List(root);
  // Must come before the call below, as `play` may be nullptr; the command and its options still
  // parse and show in the help.
  if (!play) {
    Engine::Log::Error("play: this program was built without a window");
    return 1;
  }
  c.Play.Content = root;
  c.Play.Screenshot.assign(c.Screenshots.begin(), c.Screenshots.end());
  return play(c.Play);
}

int ParseAndRun(int argc, const char* const* argv, PlayFunction play) {
  CLI::App app{"Torvan: drive, race and crash cars"};
  app.require_subcommand(1);
  Commands commands;
  // Belongs to the program rather than to a command, so it goes before the command's name: "torvan
  // --content dir list".
  app.add_option("--content", commands.Content, "content folder (default: $TORVAN_CONTENT or ./content)");
  AddRun(app, commands);
  AddOthers(app, commands);
  AddPlay(app, commands);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports a help request as a ParseError too, with the Success code; app.exit prints the
    // help text and returns 0.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);  // --help
    Engine::Log::Error("{}; see --help", e.what());
    return 2;
  }
  return RunChosen(commands, play);
}

}  // namespace

// Parse errors are already answered with 2 further in, so what arrives in these handlers comes
// from elsewhere; both fall through to the final 1.
int Main(int argc, const char* const* argv, PlayFunction play) {
  // The last line of defence: whatever a command let escape ends the program in one line.
  try {
    return ParseAndRun(argc, argv, play);
  } catch (const std::exception& e) {
    Engine::Log::Error("torvan: stopped by an unexpected error: {}", e.what());
  } catch (...) {
    Engine::Log::Error("torvan: stopped by an unexpected error");
  }
  return 1;
}

}  // namespace TorvanApp
