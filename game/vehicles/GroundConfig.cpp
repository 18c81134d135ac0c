/*
 * Serializes a ground record field by field, and lets an owner that holds only a shared pointer
 * expose that record as a nested field.
 */
#include "vehicles/GroundConfig.h"

namespace Torvan {

void GroundConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("Caption", Caption);
  v.Visit("IdleAudioClip", IdleAudioClip);
  v.Visit("SlipAudioClip", SlipAudioClip);
  v.Visit("IdleParticles", IdleParticles);
  v.Visit("SlipParticles", SlipParticles);
  v.Visit("TemperatureDependent", TemperatureDependent);
  v.Visit("SpeedDependent", SpeedDependent);
  v.Visit("WheelStiffness", WheelStiffness);
}

void VisitGroundConfig(Engine::FieldVisitor& v, const char* name, GroundConfigPtr& config) {
  // An existing record is visited in place, so holders of the same pointer keep sharing it.
  if (!config) config = std::make_shared<GroundConfig>();
  v.Visit(name, *config);
}

}  // namespace Torvan
