#pragma once
// The one way the program parses a JSON document, whatever the document is for.

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

/// Deepest nesting of arrays and objects a document may have. Hand-written content stays far
/// below it; the limit keeps every recursive reader of a parsed document within its stack.
inline constexpr int MaxJsonDepth = 256;

/// Parses `text` as JSON, allowing comments and a leading UTF-8 byte-order mark. On failure
/// returns false with a one-line reason: the line and column of a syntax error, or the nesting
/// limit. A key repeated within one object keeps its last value; with `source` given, each repeat
/// also logs one error line naming `source`, the object's JSON pointer and the key.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error, const std::string& source = {});

/// Reads a document file: a regular file only (Engine::ReadDocumentFile), parsed by ParseJson,
/// with an object at the top. False with `why` set to one line without the file's name ("cannot
/// be read (<reason>)", the parse error, or "not a JSON object"); `source` names
/// the file in the lines about repeated keys.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& document, std::string& why,
                  const std::string& source);

/// A document's "type" when it is a string; empty when absent or any other kind of value.
std::string DocumentType(const nlohmann::json& document);

}  // namespace Engine
