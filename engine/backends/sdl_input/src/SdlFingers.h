#pragma once
// Fingers on SDL touch devices, numbered with small ids that stay put while a finger is down.

#include <cstdint>
#include <vector>

#include <SDL.h>
#include <glm/vec2.hpp>

namespace Engine {
class Input;
}

namespace EngineBackends {

class SdlFingers {
 public:
  /// `pixels`: the event's position converted to window pixels, y down.
  void Down(SDL_TouchID touch, SDL_FingerID finger, glm::vec2 pixels);
  void Move(SDL_TouchID touch, SDL_FingerID finger, glm::vec2 pixels);
  /// A finger lifted before any poll saw it still shows for one frame.
  void Up(SDL_TouchID touch, SDL_FingerID finger, glm::vec2 pixels);
  /// Every finger is taken away (the window lost focus).
  void CancelAll();

  /// Writes every finger as a touch contact. New fingers get the lowest free id, from 1 while
  /// the mouse stands in as finger 0.
  void Poll(Engine::Input& input);

 private:
  struct Finger {
    SDL_TouchID Touch = 0;
    SDL_FingerID Id = 0;
    std::int32_t EngineId = -1;  // -1 until a poll numbers it
    glm::vec2 Position{0};
    bool Down = true;
    bool Unseen = true;          // no poll has reported it yet
    bool ReleasePending = false;  // lifted while unseen: release after the next poll
    bool Canceled = false;
  };
  Finger* Find(SDL_TouchID touch, SDL_FingerID finger);
  std::int32_t FreeId(std::int32_t first) const;

  std::vector<Finger> _Fingers;
};

}  // namespace EngineBackends
