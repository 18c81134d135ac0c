/*
 * Ties a slider to the master volume: the slider first takes the current volume without notifying,
 * then a handler passes each later change to the audio world.
 */
#include "menu/VolumeSlider.h"

#include "Engine/Audio/AudioWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"

namespace Torvan {

void VolumeSlider::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Slider", Slider);
}

void VolumeSlider::OnStart() {
  Engine::Slider* slider = Slider.Get();
  if (!slider) return;
  Engine::AudioWorld& audio = GetScene().GetRuntime().Audio();
  slider->SetValueWithoutNotify(audio.MasterVolume());
  slider->OnValueChanged.Add(*this, [&audio](float volume) { audio.SetMasterVolume(volume); });
}

}  // namespace Torvan
