// torvan: play the game, run a level headless, or check and list the content.

#include <CLI/CLI.hpp>

#include "Commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Torvan: drive, race and crash cars"};
  app.require_subcommand(1);
  std::string content;
  app.add_option("--content", content, "content folder (default: $TORVAN_CONTENT or ./content)");

  TorvanApp::RunOptions run;
  auto* runCommand = app.add_subcommand("run", "run a scene headless and print what happened");
  runCommand->add_option("--scene", run.Scene, "scene name or index from scenes.json")->required();
  runCommand->add_option("--seconds", run.Seconds, "seconds of game time to run")->capture_default_str();
  runCommand->add_option("--frame-dt", run.FrameDt, "seconds per frame")->capture_default_str();
  runCommand->add_option("--seed", run.Seed, "seed of the random source")->capture_default_str();
  runCommand->add_option("--input", run.Input, "input timeline (JSON) that drives the car named by --drive");
  runCommand->add_option("--drive", run.Driven, "object name of the car the timeline drives")->capture_default_str();
  runCommand->add_option("--telemetry", run.Telemetry, "CSV file: one row per physics step of the driven car");
  runCommand->add_option("--plot", run.Plot, "SVG file: speed, engine speed and gear against time");
  runCommand->add_flag("--hash", run.Hash, "print a hash of every body's state at the end");

  std::string checkDir;
  auto* checkCommand = app.add_subcommand("check", "load every content file and report problems");
  checkCommand->add_option("dir", checkDir, "content folder to check");

  TorvanApp::BakeGroundOptions bake;
  auto* bakeCommand = app.add_subcommand("bake-ground", "bake the dominant-texture grids of a file's painted terrains");
  bakeCommand->add_option("file", bake.File, "scene or template: asset name or .json path in the content folder")->required();
  bakeCommand->add_flag("--print", bake.Print, "print the grids instead of writing them into the file");

  auto* listCommand = app.add_subcommand("list", "list the scenes and the templates");
  TorvanApp::PlayOptions play;
  std::vector<std::string> screenshots;
  auto* playCommand = app.add_subcommand("play", "open the game window");
  playCommand->add_option("--scene", play.Scene, "scene name or index (default: freedrive, else testtrack, else the first scene)");
  playCommand->add_option("--frames", play.Frames, "quit after this many frames");
  playCommand->add_option("--screenshot-after", play.ScreenshotAfter, "frame after which the matching --screenshot is taken")
      ->delimiter(',');
  playCommand->add_option("--screenshot", screenshots, "PNG file written after the matching --screenshot-after frame")
      ->delimiter(',');
  playCommand->add_option("--frame-dt", play.FrameDt, "seconds per frame instead of the measured time (0: measured)");
  playCommand->add_option("--seed", play.Seed, "seed of the random source")->capture_default_str();
  playCommand->add_option("--record", play.Record, "write the session's input timeline (a replay for `torvan run --input`)");
  playCommand->add_flag("--hash", play.Hash, "print a hash of every body's state at the end");
  playCommand->add_option("--input", play.Input, "input timeline (JSON) that drives the car named by --drive");
  playCommand->add_option("--drive", play.Driven, "object name of the car the timeline or the devices drive")
      ->capture_default_str();
  playCommand->add_flag("--mobile", play.Mobile, "report a mobile platform; the mouse acts as a touch");

  CLI11_PARSE(app, argc, argv);
  const std::filesystem::path root = content.empty() ? TorvanApp::DefaultContent() : std::filesystem::path(content);
  if (*runCommand) {
    run.Content = root;
    return TorvanApp::Run(run);
  }
  if (*checkCommand) return TorvanApp::Check(checkDir.empty() ? root : std::filesystem::path(checkDir));
  if (*bakeCommand) {
    bake.Content = root;
    return TorvanApp::BakeGround(bake);
  }
  if (*listCommand) return TorvanApp::List(root);
  if (*playCommand) {
    play.Content = root;
    play.Screenshot.assign(screenshots.begin(), screenshots.end());
    return TorvanApp::Play(play);
  }
  return 0;
}
