#pragma once
// The controls screen of the menu: every named input with its keys and pad controls, and
// rebinding any of them by pressing the new key or pad control.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "Engine/Input/Input.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"

namespace Torvan {

class MenuNavigation;

/// Lists every named input (Engine::InputBindings::InputNames; an axis gets a row for each
/// direction) in rows cloned from RowTemplate, whose children "Name" (a Text), "Keys" and "Pad"
/// (buttons with a Text below them) show the input's label, keys and pad controls.
///
/// A cell is picked by a click or touch, or by "MenuUp" / "MenuDown" (rows, then the Reset and
/// Back buttons), "MenuLeft" / "MenuRight" (keys or pad) and "Submit". The screen then listens
/// (Engine::Input::Listen): a key caught for a Keys cell becomes that row's only key, a pad
/// control caught for a Pad cell replaces the row's pad controls (an axis keeps the one-way
/// controls of its other direction), and the player's bindings are saved. Escape, the other
/// kind of input, or a second click on the listening cell cancels. ResetButton gives every
/// input its shipped binding back and saves. Escape, when not listening, closes the screen.
///
/// The object this sits on stays active; Panel is what shows and hides. While open, Navigation
/// (the menu's own keyboard and pad control) is paused.
class ControlsScreen : public Engine::Component {
 public:
  // ---- authored ----
  Engine::Handle<Engine::SceneObject> Panel;        ///< shown while open; hidden at creation
  Engine::Handle<Engine::SceneObject> RowTemplate;  ///< an inactive row under Panel; the first row sits where it does
  float RowHeight = 25;                             ///< canvas units from one row to the next, > 0
  Engine::Handle<Engine::Button> OpenButton;        ///< opens the screen; optional
  Engine::Handle<Engine::Button> BackButton;        ///< closes it; optional
  Engine::Handle<Engine::Button> ResetButton;       ///< every input back to its shipped binding; optional
  Engine::Handle<Engine::Text> StatusText;          ///< what to do now, what just changed; optional
  Engine::Handle<MenuNavigation> Navigation;        ///< paused while open; optional
  glm::vec4 HighlightColor{0.95f, 0.6f, 0.1f, 1};   ///< RGBA 0..1 of the picked cell
  glm::vec4 ListeningColor{0.9f, 0.25f, 0.15f, 1};  ///< RGBA 0..1 of the cell waiting for a press

  void Reflect(Engine::FieldVisitor& v) override;
  std::string OnLoaded() override;
  /// Hides Panel and wires the buttons.
  void OnCreate() override;
  /// Builds the rows.
  void OnStart() override;
  void OnUpdate() override;
  /// Stops a listen still waiting, so no later screen gets its catch.
  void OnDisable() override;

  /// Shows Panel, pauses Navigation and picks the first row's keys; nothing when open already.
  void Open();
  /// Stops listening, hides Panel and resumes Navigation from the next frame; nothing when closed.
  void Close();
  bool IsOpen() const { return _Open; }

  enum class Column : std::uint8_t { Keys, Pad };
  /// Picks row `row`, column `column` and listens for its new binding. Rows out of range are ignored.
  void Pick(int row, Column column);

  int RowCount() const { return static_cast<int>(_Rows.size()); }
  /// The named input of row `row` and whether the row is its axis's negative direction;
  /// "" for rows out of range.
  const std::string& RowInput(int row) const;
  bool RowNegative(int row) const;
  /// What row `row` shows: its label, and its keys or pad controls ("" out of range).
  std::string RowLabel(int row) const;
  std::string RowText(int row, Column column) const;
  /// The picked row (RowCount() is Reset, RowCount() + 1 is Back) and column.
  int Selected() const { return _Selected; }
  Column SelectedColumn() const { return _Column; }
  bool IsListening() const { return _Listening; }

 private:
  struct Row {
    std::string Input;
    bool Negative = false;
    Engine::Handle<Engine::Text> Name;
    Engine::Handle<Engine::Text> Keys;
    Engine::Handle<Engine::Text> Pad;
    Engine::Handle<Engine::Button> KeysButton;
    Engine::Handle<Engine::Button> PadButton;
  };

  // ControlsScreenRows.cpp: the rows and what they show.
  void BuildRows();
  void AddRow(const std::string& input, bool negative);
  std::string CellText(const Row& row, Column column) const;
  void RefreshTexts();
  void Paint();
  void SetStatus(const std::string& text);
  std::string Label(const Row& row) const;

  // ControlsScreenBind.cpp: turning a caught key or control into the new binding.
  void Apply(const Engine::CapturedInput& caught);
  bool BindKey(const Row& row, Engine::Key key);
  bool BindControl(const Row& row, const Engine::ControlRef& control);
  std::string AlsoBound(const Row& row, Engine::Key key) const;

  void Navigate();
  void StartListening();
  void StopListening();
  void ResetAll();

  std::vector<Row> _Rows;
  std::vector<glm::vec4> _OwnColors;  // of each row's Keys and Pad images, two per row
  int _Selected = 0;
  Column _Column = Column::Keys;
  bool _Open = false;
  bool _Listening = false;
  std::uint64_t _Revision = 0;      // of the bindings the texts show
  std::uint64_t _OpenedFrame = 0;   // input of the frame that opened the screen belongs to the menu
  bool _ResumeNavigation = false;
};

}  // namespace Torvan
