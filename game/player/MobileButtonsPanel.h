#pragma once
// The panel of secondary touch buttons that slides in and out of the screen edge.

#include "Engine/Scene/Handle.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/RectTransform.h"

namespace Torvan {

/// On its first frame it shows OpenButton, hides CloseButton, puts its rectangle at CloseY and
/// wires the two buttons. Open and Close only set the height to slide to and swap the buttons;
/// every frame the anchored height moves towards TargetY at OpenCloseSpeed.
///
/// TargetY starts at 0 and the first frame leaves it there, so author CloseY 0 for a panel that
/// starts closed (any other CloseY slides to 0 at once). Without a RectTransform on its object, or
/// with a non-finite CloseY or OpenY, it logs one error line and never moves; unset buttons are
/// skipped.
class MobileButtonsPanel : public Engine::Component {
 public:
  // ---- authored ----
  float CloseY = 0;            ///< anchored height (canvas units) of the closed panel
  float OpenY = 0;             ///< anchored height (canvas units) of the open panel
  float OpenCloseSpeed = 1000; ///< canvas units per second, > 0 (0 or less: the panel stays put)
  Engine::Handle<Engine::Button> OpenButton;   ///< shown while closed; optional
  Engine::Handle<Engine::Button> CloseButton;  ///< shown while open; optional

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  /// Slides to OpenY; hides OpenButton, shows CloseButton.
  void Open();
  /// Slides to CloseY; shows OpenButton, hides CloseButton.
  void Close();

  // ---- run-time state ----
  /// The panel's own rectangle, found on the first frame; absent before.
  Engine::RectTransform* RectTR() const { return _RectTR.Get(); }
  /// The anchored height the panel slides to, canvas units.
  float TargetY() const { return _TargetY; }

 private:
  void ShowButtons(bool open);

  Engine::Handle<Engine::RectTransform> _RectTR;
  float _TargetY = 0;
  Engine::Event<>::SubscriptionId _OpenListener = 0;
  Engine::Event<>::SubscriptionId _CloseListener = 0;
};

}  // namespace Torvan
