#pragma once
// Routines: C++20 coroutines advanced by the scene.
//
//   Engine::Routine Blink() {
//     while (true) {
//       Light->SetEnabled(!Light->Enabled());
//       co_await Engine::WaitSeconds{0.5f};
//     }
//   }
//   StartRoutine(Blink());
//
// A routine runs synchronously up to its first wait when started.

#include <coroutine>
#include <cstdint>
#include <utility>

namespace Engine {

/// Resumes once this many seconds of scaled game time have passed (after the frame's updates).
struct WaitSeconds {
  float Seconds = 0;
};
/// Resumes at the next frame, after its updates.
struct WaitFrame {};
/// Resumes at the end of the current frame, after presentation.
struct WaitEndOfFrame {};

enum class RoutineWait : std::uint8_t { None, Seconds, Frame, EndOfFrame };

class Routine {
 public:
  struct promise_type {
    RoutineWait Wait = RoutineWait::None;
    float Seconds = 0;
    bool Failed = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { Failed = true; }

    std::suspend_always await_transform(WaitSeconds w) noexcept {
      Wait = RoutineWait::Seconds;
      Seconds = w.Seconds;
      return {};
    }
    std::suspend_always await_transform(WaitFrame) noexcept {
      Wait = RoutineWait::Frame;
      return {};
    }
    std::suspend_always await_transform(WaitEndOfFrame) noexcept {
      Wait = RoutineWait::EndOfFrame;
      return {};
    }
  };
  using CoroutineHandle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : _Handle(std::exchange(other._Handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      _Handle = std::exchange(other._Handle, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(_Handle); }
  bool Done() const { return !_Handle || _Handle.done(); }
  CoroutineHandle Native() const { return _Handle; }

 private:
  explicit Routine(CoroutineHandle handle) : _Handle(handle) {}
  void Reset() {
    if (_Handle) _Handle.destroy();
    _Handle = {};
  }
  CoroutineHandle _Handle;
};

/// Identifies a started routine for StopRoutine; 0 is "none".
struct RoutineHandle {
  std::uint64_t Id = 0;
  explicit operator bool() const { return Id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace Engine
