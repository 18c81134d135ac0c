// The rows of the controls screen and what they show.

#include <cctype>
#include <string_view>

#include "Engine/Input/ActiveBindings.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/UI/RectTransform.h"
#include "menu/ControlsScreen.h"
#include "menu/ControlsScreenControls.h"

namespace Torvan {

namespace {

// Row labels for the two directions of one axis, looked up by the input's name.
struct AxisLabels {
  std::string_view Input;
  std::string_view Positive;
  std::string_view Negative;
};

// The axes read better as the two things they do.
constexpr AxisLabels AxisNames[] = {
    {"Vertical", "Throttle", "Brake / reverse"},
    {"Horizontal", "Steer right", "Steer left"},
    {"Pitch", "Pitch up", "Pitch down"},
};

// "NextGear" -> "Next gear".
std::string Words(std::string_view name) {
  // Each capital after the first character starts a new lower-case word, so a run of capitals is
  // split letter by letter: "ABSOn" -> "A b s on".
  std::string words;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The cctype functions are undefined for negative values, which a plain char may hold.
    const auto c = static_cast<unsigned char>(name[i]);
    if (i > 0 && std::isupper(c)) {
      words += ' ';
      words += static_cast<char>(std::tolower(c));
    } else {
      words += name[i];
    }
  }
  return words;
}

// An empty list reads "none", so an unbound cell still shows something.
std::string Joined(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

Engine::Image* ImageOf(const Engine::Button* button) {
  return button ? button->GetSceneObject().GetComponent<Engine::Image>() : nullptr;
}

}  // namespace

std::string ControlsScreen::Label(const Row& row) const {
  for (const AxisLabels& axis : AxisNames) {
    if (axis.Input == row.Input) return std::string(row.Negative ? axis.Negative : axis.Positive);
  }
  // An axis missing from AxisNames gets its sign as a suffix, so "Roll" would give the rows "Roll
  // +" and "Roll -".
  const std::string words = Words(row.Input);
  return Engine::InputBindings::IsAxis(row.Input) ? words + (row.Negative ? " -" : " +") : words;
}

// Clones the rows first, then records the colours Paint restores. _OwnColors holds two slots per
// row, then one each for Reset and Back: with 3 rows, row 1 has slots 2 and 3, Reset has 6 and
// Back 7. Paint computes the same positions, so both must change together.
void ControlsScreen::BuildRows() {
  _Rows.clear();
  if (!RowTemplate) return;
  for (const std::string& input : Engine::InputBindings::InputNames()) {
    AddRow(input, false);
    if (Engine::InputBindings::IsAxis(input)) AddRow(input, true);
  }
  _OwnColors.clear();
  const auto own = [](const Engine::Button* button) {
    const Engine::Image* image = ImageOf(button);
    // A button without an image still takes a slot, filled with white, so the later slots keep
    // their positions.
    return image ? image->Color : glm::vec4(1);
  };
  // These must be read before Paint tints a cell, or a highlight would be remembered as the
  // button's own colour.
  for (const Row& row : _Rows) {
    _OwnColors.push_back(own(row.KeysButton.Get()));
    _OwnColors.push_back(own(row.PadButton.Get()));
  }
  _OwnColors.push_back(own(ResetButton.Get()));
  _OwnColors.push_back(own(BackButton.Get()));
  RefreshTexts();
}

void ControlsScreen::AddRow(const std::string& input, bool negative) {
  const Engine::SceneObject& original = *RowTemplate;
  Engine::SceneObject* clone = GetScene().Instantiate(original, original.GetTransform().Parent());
  // A failed clone leaves no gap: the index is the count of rows so far, so the next row takes
  // this place.
  if (!clone) return;
  const int index = RowCount();
  clone->Name = original.Name + std::to_string(index);
  // Row 0 stays where the template is; with a RowHeight of 25, row 3 has its y lowered by 75.
  if (auto* rect = clone->GetComponent<Engine::RectTransform>()) rect->AnchoredPosition.y -= RowHeight * index;
  // RowTemplate is kept inactive, so its clone has to be switched on.
  clone->SetActive(true);
  const auto part = [clone](const char* name) -> Engine::SceneObject* {
    Engine::Transform* found = clone->GetTransform().Find(name);
    return found ? &found->GetSceneObject() : nullptr;
  };
  const auto text = [&](const char* name) {
    Engine::SceneObject* object = part(name);
    return object ? object->GetComponentInChildren<Engine::Text>(true) : nullptr;
  };
  const auto button = [&](const char* name) {
    Engine::SceneObject* object = part(name);
    return object ? object->GetComponent<Engine::Button>() : nullptr;
  };
  // A missing child leaves an empty handle; the row is still added and works with the parts it
  // has.
  Row row{input, negative, text("Name"), text("Keys"), text("Pad"), button("Keys"), button("Pad")};
  // The handlers keep the index and not a reference to the row, because _Rows may move its
  // elements as it grows. The index is the place push_back gives this row below.
  if (row.KeysButton) row.KeysButton->OnClick.Add(*this, [this, index] { Pick(index, Column::Keys); });
  if (row.PadButton) row.PadButton->OnClick.Add(*this, [this, index] { Pick(index, Column::Pad); });
  _Rows.push_back(std::move(row));
}

// An input without a binding gives "", while one bound to nothing gives "none".
std::string ControlsScreen::CellText(const Row& row, Column column) const {
  const Engine::InputBinding* binding = GetScene().GetRuntime().Bindings().Find(row.Input);
  if (!binding) return {};
  // Both directions of an axis share one list of pad controls, which RowControls filters by sign;
  // keys have a separate list for each direction.
  if (column == Column::Pad) return Joined(RowControls(*binding, row.Negative));
  return Joined(row.Negative ? binding->NegativeKeys : binding->Keys);
}

void ControlsScreen::RefreshTexts() {
  _Revision = GetScene().GetRuntime().Bindings().Revision();
  for (const Row& row : _Rows) {
    if (row.Name) row.Name->Text = Label(row);
    if (row.Keys) row.Keys->Text = CellText(row, Column::Keys);
    if (row.Pad) row.Pad->Text = CellText(row, Column::Pad);
  }
}

// Rewrites the colour of each cell, Reset and Back from _Selected, _Column and _Listening, so it
// has to run again after one of these changes.
void ControlsScreen::Paint() {
  const auto paint = [this](const Engine::Button* button, std::size_t slot, bool picked) {
    Engine::Image* image = ImageOf(button);
    // Without a RowTemplate no colours were recorded, so the slot check leaves Reset and Back
    // untinted.
    if (!image || slot >= _OwnColors.size()) return;
    image->Color = !picked ? _OwnColors[slot] : _Listening ? ListeningColor : HighlightColor;
  };
  for (std::size_t i = 0; i < _Rows.size(); ++i) {
    const bool rowPicked = static_cast<int>(i) == _Selected;
    paint(_Rows[i].KeysButton.Get(), 2 * i, rowPicked && _Column == Column::Keys);
    paint(_Rows[i].PadButton.Get(), 2 * i + 1, rowPicked && _Column == Column::Pad);
  }
  paint(ResetButton.Get(), 2 * _Rows.size(), _Selected == RowCount());
  paint(BackButton.Get(), 2 * _Rows.size() + 1, _Selected == RowCount() + 1);
}

void ControlsScreen::SetStatus(const std::string& text) {
  if (StatusText) StatusText->Text = text;
}

std::string ControlsScreen::RowLabel(int row) const {
  return row >= 0 && row < RowCount() ? Label(_Rows[static_cast<std::size_t>(row)]) : std::string();
}

std::string ControlsScreen::RowText(int row, Column column) const {
  return row >= 0 && row < RowCount() ? CellText(_Rows[static_cast<std::size_t>(row)], column) : std::string();
}

}  // namespace Torvan
