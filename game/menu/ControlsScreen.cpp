/*
 * Runs the screen on which a player rebinds actions to keys or pad controls. _Open and _Listening
 * form its states: closed, browsing with Navigate, or waiting for a press that OnUpdate hands to
 * Apply. _Selected and _Column name the current cell, and Navigate and Pick set them before
 * StartListening reads them. While the screen is open the menu's own Navigation is disabled, and
 * it is enabled again by the update after Close.
 */
#include "menu/ControlsScreen.h"

#include <fmt/format.h>

#include "Engine/Input/ActiveBindings.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "menu/MenuNavigation.h"

namespace Torvan {

namespace {

constexpr const char* IdleHint = "Pick an action, then press its new key or pad control.   Esc: back";

}  // namespace

void ControlsScreen::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Panel", Panel);
  v.Visit("RowTemplate", RowTemplate);
  v.Visit("RowHeight", RowHeight);
  v.Visit("OpenButton", OpenButton);
  v.Visit("BackButton", BackButton);
  v.Visit("ResetButton", ResetButton);
  v.Visit("StatusText", StatusText);
  v.Visit("Navigation", Navigation);
  v.Visit("HighlightColor", HighlightColor);
  v.Visit("ListeningColor", ListeningColor);
}

std::string ControlsScreen::OnLoaded() {
  if (!Panel) return "ControlsScreen needs a Panel";
  if (!RowTemplate) return "ControlsScreen needs a RowTemplate";
  // Written as a negated comparison so that a NaN height is rejected too.
  if (!(RowHeight > 0)) return "ControlsScreen RowHeight must be above 0";
  return {};
}

void ControlsScreen::OnCreate() {
  if (Panel) Panel->SetActive(false);
  if (OpenButton) OpenButton->OnClick.Add(*this, [this] { Open(); });
  if (BackButton) BackButton->OnClick.Add(*this, [this] { Close(); });
  if (ResetButton) ResetButton->OnClick.Add(*this, [this] { ResetAll(); });
}

void ControlsScreen::OnStart() { BuildRows(); }

void ControlsScreen::Open() {
  if (_Open || !Panel) return;
  _Open = true;
  // Cancels a resume still pending from Close; otherwise the next update would enable the menu's
  // navigation beneath the open screen.
  _ResumeNavigation = false;
  _OpenedFrame = GetScene().GetRuntime().GetTime().FrameCount;
  if (Navigation) Navigation->SetEnabled(false);
  Panel->SetActive(true);
  _Selected = 0;
  _Column = Column::Keys;
  RefreshTexts();
  SetStatus(IdleHint);
  Paint();
}

void ControlsScreen::Close() {
  if (!_Open) return;
  StopListening();
  _Open = false;
  if (Panel) Panel->SetActive(false);
  // Resumed a frame later, so the press that closed the screen does not also act on the menu.
  _ResumeNavigation = true;
}

void ControlsScreen::OnUpdate() {
  // Handled before the _Open test, because Close has already cleared _Open by the time the resume
  // is due.
  if (_ResumeNavigation) {
    _ResumeNavigation = false;
    if (Navigation) Navigation->SetEnabled(true);
  }
  if (!_Open) return;
  // Picks up bindings that changed while the screen is open, whoever changed them.
  if (GetScene().GetRuntime().Bindings().Revision() != _Revision) RefreshTexts();
  if (_Listening) {
    const Engine::CapturedInput caught = GetScene().GetRuntime().GetInput().TakeCaptured();
    if (caught.What != Engine::CapturedInput::Kind::None) Apply(caught);
    return;  // the press that was caught also drives the named inputs: not a menu move
  }
  // Skips the opening frame, so a Submit press that opened the screen does not also start
  // listening on the first row.
  if (GetScene().GetRuntime().GetTime().FrameCount == _OpenedFrame) return;
  Navigate();
}

// Ends a pending wait, so the input system is not left listening for a disabled component.
void ControlsScreen::OnDisable() { StopListening(); }

void ControlsScreen::Navigate() {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  if (input.GetKeyDown(Engine::Key::Escape)) {
    Close();
    return;
  }
  const int items = RowCount() + 2;  // the rows, then Reset and Back
  // With 10 rows there are 12 items: 0 to 9 are rows, 10 is Reset and 11 is Back. Down from 11
  // wraps to 0. Up adds items - 1 instead of subtracting 1, so 0 goes to 11 without turning
  // negative.
  if (input.GetButtonDown("MenuDown")) _Selected = (_Selected + 1) % items;
  if (input.GetButtonDown("MenuUp")) _Selected = (_Selected + items - 1) % items;
  if (input.GetButtonDown("MenuLeft")) _Column = Column::Keys;
  if (input.GetButtonDown("MenuRight")) _Column = Column::Pad;
  Paint();
  if (!input.GetButtonDown("Submit")) return;
  if (_Selected < RowCount()) {
    StartListening();
  } else if (_Selected == RowCount()) {
    ResetAll();
  } else {
    Close();
  }
}

void ControlsScreen::Pick(int row, Column column) {
  if (!_Open || row < 0 || row >= RowCount()) return;
  // A second click on the cell that is waiting takes the wait back.
  if (_Listening && row == _Selected && column == _Column) {
    StopListening();
    SetStatus(IdleHint);
    Paint();
    return;
  }
  // Picking another cell during a wait moves the wait there: the selection changes and
  // StartListening runs again.
  _Selected = row;
  _Column = column;
  StartListening();
}

void ControlsScreen::StartListening() {
  Engine::Input& input = GetScene().GetRuntime().GetInput();
  // Both kinds, so a pad player on a Keys cell (or the other way round) is never stuck waiting.
  input.Listen(Engine::ListenFor::KeysAndControls);
  _Listening = true;
  // No range check here: Navigate and Pick both make sure _Selected is a row, not Reset or Back,
  // before they call.
  const Row& row = _Rows[static_cast<std::size_t>(_Selected)];
  SetStatus(fmt::format("Press {} for {}...   (Esc cancels)",
                        _Column == Column::Keys ? "a key" : "a pad button or push a stick", Label(row)));
  Paint();
}

void ControlsScreen::StopListening() {
  if (!_Listening) return;
  _Listening = false;
  Engine::Input& input = GetScene().GetRuntime().GetInput();
  input.StopListening();
  // The result is dropped on purpose: a press caught but not yet read must not be applied to the
  // next cell that listens.
  input.TakeCaptured();
}

void ControlsScreen::ResetAll() {
  // A wait in progress ends first, so a late press cannot rebind an action just after the reset.
  StopListening();
  Engine::ActiveBindings& bindings = GetScene().GetRuntime().Bindings();
  bindings.ResetAll();
  // A failed save does not undo the reset; it only selects the message that limits it to this
  // session.
  const bool saved = bindings.Save();
  RefreshTexts();
  SetStatus(saved ? "Every action has the game's own keys and pad controls again"
                  : "Every action has the game's own keys and pad controls again (for this session only)");
  Paint();
}

const std::string& ControlsScreen::RowInput(int row) const {
  // A static empty string gives an out-of-range row something to refer to after the call returns.
  static const std::string none;
  return row >= 0 && row < RowCount() ? _Rows[static_cast<std::size_t>(row)].Input : none;
}

bool ControlsScreen::RowNegative(int row) const {
  // The range tests come first and short-circuit, so a bad row gives false without touching _Rows.
  return row >= 0 && row < RowCount() && _Rows[static_cast<std::size_t>(row)].Negative;
}

}  // namespace Torvan
