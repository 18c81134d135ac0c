#pragma once
// A scripted input timeline: named axes and buttons set over time. Drives headless runs and is
// the replay format.
//
//   {
//     "scene": "testtrack", "seed": 1,          // optional header, checked by replays
//     "events": [
//       {"t": 0.0, "set": {"Vertical": 1}},     // from t seconds of game time into the run
//       {"t": 2.5, "set": {"Vertical": 0, "HandBrake": 1}}
//     ]
//   }
//
// A value sets the axis of that name and holds the button of that name when it is not 0.
// Values hold until a later event changes them. Some names reach the raw devices instead (and,
// with UseBindings, the keys also drive the named inputs they are bound to):
//
//   "Key.F2"                       the key of that name (KeyName) is held while not 0
//   "Mouse.X", "Mouse.Y"           pointer position, window pixels, y down
//   "Mouse.Left", ".Right", ".Middle"  mouse button held while not 0
//   "Touch0.X", "Touch0.Y"         position of finger 0 (fingers 0..9), window pixels, y down
//   "Touch0.Down"                  finger 0 touches while not 0; moving X/Y meanwhile moves it
//
// A "Key." name that is no key, a "Mouse." or "Touch" name outside these, or any other name that
// is not one of the named inputs the game defined (InputBindings::InputNames) fails Parse; with
// no inputs defined, every other name is taken.
//
// A recorded session also lists its frames' real durations, "frames": [0.0167, 0.0166, ...], so
// a replay steps exactly the frames (and so the fixed steps) the session did. That list is what
// tells a recording from a script written by hand.

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Engine/Input/Input.h"

namespace Engine {

class InputBindings;

class InputTimeline final : public InputSource {
 public:
  struct Event {
    double Time = 0;  ///< s of game time since the run started
    std::vector<std::pair<std::string, float>> Values;
  };

  /// Header fields as written (any JSON value as text); empty when the file has none.
  std::map<std::string, std::string> Header;
  std::vector<Event> Events;  ///< in time order
  std::vector<float> FrameTimes;  ///< s of real time per recorded frame; empty for scripts
  bool Recorded = false;          ///< the file lists its frames ("frames"), as recordings do

  /// Reads a timeline; false with a one-line `error` naming the file and the problem.
  bool Load(const std::filesystem::path& file, std::string& error);
  bool Parse(const std::string& text, const std::string& source, std::string& error);

  void Poll(Input& input, const Time& time) override;

  /// Lets the keys this timeline presses drive the named inputs as a keyboard's keys do: from
  /// then on every poll gives each input of `bindings` whichever is further from 0 of the
  /// timeline's own value and the value its held keys make (a button is held while either holds
  /// it; on a tie the timeline's own value stays). nullptr: keys are raw keys only, as by
  /// default. The caller keeps `bindings` alive while the timeline is polled with them.
  void UseBindings(const InputBindings* bindings) { _Bindings = bindings; }

  static constexpr int MaxFingers = 10;  ///< "Touch0" .. "Touch9"

 private:
  struct Finger {
    float X = 0;
    float Y = 0;
    bool Down = false;
    bool Changed = false;
  };
  void Apply(Input& input, const std::string& name, float value);
  void ApplyBoundKeys(Input& input) const;
  bool ParseFrames(const nlohmann::json& root, const std::string& source, std::string& error);
  void ApplyFingers(Input& input);

  std::size_t _Next = 0;
  std::array<Finger, MaxFingers> _Fingers{};
  std::map<std::string, float, std::less<>> _Named;  // the timeline's own named values so far
  const InputBindings* _Bindings = nullptr;
};

}  // namespace Engine
