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
// Values hold until a later event changes them.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Engine/Input/Input.h"

namespace Engine {

class InputTimeline final : public InputSource {
 public:
  struct Event {
    double Time = 0;  ///< s of game time since the run started
    std::vector<std::pair<std::string, float>> Values;
  };

  /// Header fields as written (any JSON value as text); empty when the file has none.
  std::map<std::string, std::string> Header;
  std::vector<Event> Events;  ///< in time order

  /// Reads a timeline; false with a one-line `error` naming the file and the problem.
  bool Load(const std::filesystem::path& file, std::string& error);
  bool Parse(const std::string& text, const std::string& source, std::string& error);

  void Poll(Input& input, const Time& time) override;

 private:
  std::size_t _Next = 0;
};

}  // namespace Engine
