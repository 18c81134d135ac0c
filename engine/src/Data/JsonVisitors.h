#pragma once
// Field visitors that read and write the data-file form of reflected fields.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/FieldVisitor.h"

namespace Engine::Data {

/// A readable name for a reference's target type (the registered name when there is one).
std::string DisplayName(const RefInfo& info);

/// Reads fields from one JSON object. Absent keys keep their defaults; wrong types and unknown
/// keys are reported through `report(path, message)`; references are handed to `onRef` to be
/// resolved once the whole document exists.
class JsonReadVisitor final : public FieldVisitor {
 public:
  using Report = std::function<void(const std::string& path, const std::string& message)>;
  using RefSink = std::function<void(HandleBase& handle, const RefInfo& info, const nlohmann::json& value,
                                     const std::string& path)>;

  JsonReadVisitor(const nlohmann::json& object, std::string path, std::set<std::string> consumed, Report report,
                  RefSink onRef);
  /// Reports the keys no field took.
  void Finish();

  void Field(const char* name, bool& value) override;
  void Field(const char* name, std::int32_t& value) override;
  void Field(const char* name, float& value) override;
  void Field(const char* name, std::string& value) override;
  void Field(const char* name, glm::vec2& value) override;
  void Field(const char* name, glm::vec3& value) override;
  void Field(const char* name, glm::vec4& value) override;
  void Field(const char* name, glm::quat& value) override;
  void Field(const char* name, Curve& value) override;
  void EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) override;
  void RefField(const char* name, HandleBase& value, const RefInfo& info) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override;
  void List(const char* name, ListAccess& list) override;

 private:
  struct Frame {
    const nlohmann::json* Value;
    std::string Path;
    std::set<std::string> Consumed;
  };
  const nlohmann::json* Take(const char* name, std::string& path);
  template <int N, class V>
  void ReadVector(const char* name, V& value);
  void ReportUnknown(const Frame& frame);

  std::vector<Frame> _Stack;
  Report _Report;
  RefSink _OnRef;
};

/// Writes fields into a JSON object; references go through `encode`.
class JsonWriteVisitor final : public FieldVisitor {
 public:
  using RefEncoder = std::function<nlohmann::json(const HandleBase& handle)>;
  JsonWriteVisitor(nlohmann::json& object, RefEncoder encode);

  void Field(const char* name, bool& value) override;
  void Field(const char* name, std::int32_t& value) override;
  void Field(const char* name, float& value) override;
  void Field(const char* name, std::string& value) override;
  void Field(const char* name, glm::vec2& value) override;
  void Field(const char* name, glm::vec3& value) override;
  void Field(const char* name, glm::vec4& value) override;
  void Field(const char* name, glm::quat& value) override;
  void Field(const char* name, Curve& value) override;
  void EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) override;
  void RefField(const char* name, HandleBase& value, const RefInfo& info) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override;
  void List(const char* name, ListAccess& list) override;

 private:
  nlohmann::json& Slot(const char* name);
  std::vector<nlohmann::json*> _Stack;
  RefEncoder _Encode;
};

nlohmann::json FloatToJson(float value);

}  // namespace Engine::Data
