/*
 * Moves a highlight through a menu's buttons and clicks them from named inputs. OnStart records
 * each button's image colour and places the highlight; after that OnUpdate turns presses into
 * moves and clicks. Every move ends in a repaint that overwrites the image colours, so they have
 * to be recorded before the first move.
 */
#include "menu/MenuNavigation.h"

#include "Engine/Input/Input.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Graphic.h"

namespace Torvan {

namespace {

Engine::Image* ImageOf(const Engine::Button* button) {
  return button ? button->GetSceneObject().GetComponent<Engine::Image>() : nullptr;
}

// An inactive button can't be clicked from the keyboard or pad either.
void Click(Engine::Button* button) {
  if (button && button->GetSceneObject().ActiveInHierarchy()) button->OnClick.Invoke();
}

}  // namespace

void MenuNavigation::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Buttons", Buttons);
  v.Visit("LeftButton", LeftButton);
  v.Visit("RightButton", RightButton);
  v.Visit("HighlightColor", HighlightColor);
}

void MenuNavigation::OnStart() {
  _OwnColors.clear();
  for (const auto& button : Buttons) {
    const Engine::Image* image = ImageOf(button.Get());
    _OwnColors.push_back(image ? image->Color : glm::vec4(1));
  }
  // From -1, a step of 1 tries index 0 first.
  _Selected = -1;
  Move(1);
}

void MenuNavigation::OnUpdate() {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  if (input.GetButtonDown("MenuDown")) Move(1);
  if (input.GetButtonDown("MenuUp")) Move(-1);
  if (input.GetButtonDown("MenuLeft")) Click(LeftButton.Get());
  if (input.GetButtonDown("MenuRight")) Click(RightButton.Get());
  if (input.GetButtonDown("Submit") && Usable(_Selected)) Click(Buttons[static_cast<std::size_t>(_Selected)].Get());
}

bool MenuNavigation::Usable(int index) const {
  // Also rejects -1, so Submit does nothing while no button is highlighted.
  if (index < 0 || index >= static_cast<int>(Buttons.size())) return false;
  const Engine::Button* button = Buttons[static_cast<std::size_t>(index)].Get();
  return button && button->GetSceneObject().ActiveInHierarchy();
}

void MenuNavigation::Move(int step) {
  const int count = static_cast<int>(Buttons.size());
  int next = _Selected;
  for (int tries = 0; tries < count; ++tries) {
    // % keeps the sign in C++, hence the added count: with 4 buttons, stepping -1 from 0 gives -1,
    // then 3.
    next = ((next + step) % count + count) % count;
    if (Usable(next)) {
      _Selected = next;
      Paint();
      return;
    }
  }
  if (!Usable(_Selected)) _Selected = -1;
  Paint();
}

void MenuNavigation::Paint() {
  for (std::size_t i = 0; i < Buttons.size() && i < _OwnColors.size(); ++i) {
    if (Engine::Image* image = ImageOf(Buttons[i].Get())) {
      image->Color = static_cast<int>(i) == _Selected ? HighlightColor : _OwnColors[i];
    }
  }
}

}  // namespace Torvan
