/*
 * Puts the runtime's time scale back to 1 on start.
 */
#include "level/zamanSC.h"

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"

namespace Torvan {

void zamanSC::OnStart() { GetScene().GetRuntime().SetTimeScale(1); }

}  // namespace Torvan
