/*
 * Builds GLSL programs from source text and sets their uniforms. Build replaces the held program
 * only once the new one has linked, so a failed rebuild leaves the previous one usable. The Set
 * methods write to whichever program is in use, so Use must come before them, and they find their
 * target through Location, which remembers answers until the next successful Build.
 */
#include "GlProgram.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "Engine/Core/Log.h"

namespace EngineBackends {

namespace {

// The first line of the driver's log is enough to find the fault; the rest repeats it.
std::string FirstLine(std::string log) {
  const auto end = log.find('\n');
  if (end != std::string::npos) log.resize(end);
  return log;
}

// The caller owns a non-zero result. On failure the shader is already deleted and the error
// logged.
GLuint CompileStage(std::string_view name, GLenum stage, const std::string& source) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  Engine::Log::Error("shader {} ({}): {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", FirstLine(log));
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (_Program) glDeleteProgram(_Program);
}

bool GlProgram::Build(std::string_view name, const std::string& vertexSource, const std::string& fragmentSource) {
  const GLuint vertex = CompileStage(name, GL_VERTEX_SHADER, vertexSource);
  // Both stages compile before either is checked, so one attempt reports the errors of both.
  const GLuint fragment = fragmentSource.empty() ? 0 : CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource);
  // A zero fragment shader is a failure only if there was source to compile.
  if (!vertex || (!fragment && !fragmentSource.empty())) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  if (fragment) glAttachShader(program, fragment);
  glLinkProgram(program);
  // GL keeps attached shaders alive until their program goes, so deleting them here just hands
  // over their lifetime.
  glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    Engine::Log::Error("shader {}: link failed: {}", name, FirstLine(log));
    glDeleteProgram(program);
    return false;
  }
  if (_Program) glDeleteProgram(_Program);
  _Program = program;
  // Locations are assigned by linking, so the old program's may be wrong for the new one.
  _Locations.clear();
  return true;
}

GLint GlProgram::Location(const char* name) {
  const auto it = _Locations.find(name);
  if (it != _Locations.end()) return it->second;
  const GLint location = glGetUniformLocation(_Program, name);
  // A missing name is remembered as -1 too, sparing a driver query on each later Set.
  _Locations.emplace(name, location);
  return location;
}

void GlProgram::Set(const char* name, const glm::vec3& value) { glUniform3fv(Location(name), 1, glm::value_ptr(value)); }
void GlProgram::Set(const char* name, const glm::vec4& value) { glUniform4fv(Location(name), 1, glm::value_ptr(value)); }
void GlProgram::Set(const char* name, std::span<const glm::vec4> values) {
  // An empty span has no first element to point at.
  if (!values.empty()) glUniform4fv(Location(name), static_cast<GLsizei>(values.size()), glm::value_ptr(values[0]));
}
void GlProgram::Set(const char* name, const glm::mat3& value) {
  // No transpose: glm stores matrices by column, as GL expects.
  glUniformMatrix3fv(Location(name), 1, GL_FALSE, glm::value_ptr(value));
}
void GlProgram::Set(const char* name, const glm::mat4& value) {
  glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace EngineBackends
