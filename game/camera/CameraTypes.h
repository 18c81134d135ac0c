#pragma once
// Registration of the camera's components.

namespace Torvan {

/// Registers CameraController and LookAtTransform.
void RegisterCameraTypes();

}  // namespace Torvan
