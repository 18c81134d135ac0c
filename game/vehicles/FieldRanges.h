#pragma once
// Keeps the authored numbers of one object within sane ranges and reports what it changed in one line.

#include <string>
#include <string_view>

namespace Engine {
class Curve;
}

namespace Torvan {

/// Collects "<field> <value> clamped to <result>" notes while a component checks its fields,
/// then logs them all as one error line naming the object and the component.
class FieldRanges {
 public:
  /// Names the fields noted while it lives "<prefix><field>", e.g. "Engine." for a record.
  class Scope {
   public:
    Scope(FieldRanges& ranges, std::string_view prefix);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    FieldRanges& _Ranges;
    std::size_t _OuterLength;
  };

  /// `value` clamped into [lo, hi] (a non-finite value becomes lo), noted when that changed it.
  void Clamp(float& value, float lo, float hi, std::string_view field);
  /// Every key value of `curve` clamped into [lo, hi], noted as "<field>[<key>]".
  void ClampCurve(Engine::Curve& curve, float lo, float hi, std::string_view field);
  /// Nothing was clamped.
  bool Empty() const { return _Issues.empty(); }
  /// The notes so far, "; "-separated.
  const std::string& Issues() const { return _Issues; }
  /// When anything was clamped: one error line "[<owner>] <component>: <notes>".
  void Report(std::string_view owner, std::string_view component) const;

 private:
  std::string _Prefix;
  std::string _Issues;
};

}  // namespace Torvan
