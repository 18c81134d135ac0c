#pragma once
// A linked GLSL program with its uniform locations looked up once.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace EngineBackends {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; false with one error line (naming `name` and the compiler's first
  /// message) when either stage fails. An empty fragment source builds a depth-only program.
  bool Build(std::string_view name, const std::string& vertexSource, const std::string& fragmentSource);
  void Use() const { glUseProgram(_Program); }
  bool Valid() const { return _Program != 0; }

  /// -1 for a name the program does not use (setting it is then a no-op, as in GL). Names are
  /// string literals: they are cached by address.
  GLint Location(const char* name);
  void Set(const char* name, int value) { glUniform1i(Location(name), value); }
  void Set(const char* name, float value) { glUniform1f(Location(name), value); }
  void Set(const char* name, const glm::vec3& value);
  void Set(const char* name, const glm::vec4& value);
  void Set(const char* name, const glm::mat3& value);
  void Set(const char* name, const glm::mat4& value);
  void Set(const char* name, std::span<const glm::vec4> values);

 private:
  GLuint _Program = 0;
  std::unordered_map<const char*, GLint> _Locations;
};

}  // namespace EngineBackends
