#pragma once
// Game controllers as the core sees them: a standard pad layout (two sticks, two triggers,
// face buttons, bumpers, d-pad) whatever the device, because backends map devices onto it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

enum class ControllerAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// Face buttons by their position on a pad of the common layout: A bottom, B right, X left, Y top.
enum class ControllerButton : std::uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight,
  Count
};

inline constexpr std::size_t ControllerAxisCount = static_cast<std::size_t>(ControllerAxis::Count);
inline constexpr std::size_t ControllerButtonCount = static_cast<std::size_t>(ControllerButton::Count);

/// Raw state of one connected controller, written by a backend each frame.
struct ControllerState {
  std::int32_t Id = 0;  ///< the backend's id for the device while it stays connected
  std::string Name;     ///< as the device reports it; matched by per-device tuning
  std::string Guid;     ///< device type id as text; matched by per-device tuning
  /// Sticks -1..1 (x right, y down as the devices report it), triggers 0..1; no dead zone yet.
  std::array<float, ControllerAxisCount> Axes{};
  std::array<bool, ControllerButtonCount> Buttons{};

  float Axis(ControllerAxis axis) const { return Axes[static_cast<std::size_t>(axis)]; }
  bool Button(ControllerButton button) const { return Buttons[static_cast<std::size_t>(button)]; }
};

/// One control named in a bindings file: "LeftX", "RightTrigger", "A", "DPadUp"; a leading
/// '-' reads it negated ("-LeftTrigger" pulls an axis down as the trigger goes in).
struct ControlRef {
  bool IsAxis = false;
  std::uint8_t Index = 0;  ///< a ControllerAxis or ControllerButton
  bool Negated = false;
};

std::string_view ControllerAxisName(ControllerAxis axis);      ///< "" when out of range
std::string_view ControllerButtonName(ControllerButton button);  ///< "" when out of range
/// Parses a control name as above; false and `control` untouched for anything else.
bool ParseControl(std::string_view name, ControlRef& control);
/// The name ParseControl reads back as `control` ("-LeftTrigger", "A"); "" when out of range.
std::string ControlName(const ControlRef& control);

}  // namespace Engine
