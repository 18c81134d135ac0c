/*
 * Exposes a boost zone's chance to the engine's field visitor.
 */
#include "ai/AITrigger.h"

namespace Torvan {

void AITrigger::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("BoostProbability", BoostProbability);
}

}  // namespace Torvan
