#pragma once
// In-level help that names the keys the player has bound, not the shipped ones.

#include <cstdint>
#include <string>

#include "Engine/Scene/Component.h"

namespace Torvan {

/// Writes Format onto the Text of its object, each "{Input}" replaced by the keys in force for
/// that named input ("{-Vertical}": the keys that push an axis to -1), when enabled and again
/// whenever the bindings change. A name that is no input is one error line and stays as written;
/// no Text on the object: nothing is written.
class KeysText : public Engine::Component {
 public:
  // ---- authored ----
  std::string Format;  ///< lines of help, "{NextGear}: gear up"

  void Reflect(Engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Write();

  std::uint64_t _Revision = 0;
  bool _Reported = false;
};

}  // namespace Torvan
