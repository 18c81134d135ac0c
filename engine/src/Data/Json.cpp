#include "Engine/Data/Json.h"

#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"

namespace Engine {

using nlohmann::json;

namespace {

// nlohmann prefixes messages with "[json.exception.parse_error.101] "; readers don't need that.
std::string Reason(const std::string& what) {
  const auto end = what.find("] ");
  return what.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? what.substr(end + 2) : what;
}

std::string PointerSegment(const std::string& key) {
  std::string out;
  for (const char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return out;
}

// Builds the document from parser events, so nesting is counted (and refused past the limit)
// before anything recursive touches it, and a key given twice can be named.
class DocumentBuilder {
 public:
  DocumentBuilder(json& root, const std::string& source) : _Root(root), _Source(source) {}
  const std::string& Error() const { return _Error; }

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(json::number_integer_t value) { return Put(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Put(value); }
  bool number_float(json::number_float_t value, const json::string_t& /*text*/) { return Put(value); }
  bool string(json::string_t& value) { return Put(std::move(value)); }
  bool binary(json::binary_t& value) { return Put(json::binary(std::move(value))); }
  bool start_object(std::size_t /*size*/) { return Open(json::object()); }
  bool start_array(std::size_t /*size*/) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(json::string_t& name) {
    auto& members = _Open.back()->get_ref<json::object_t&>();
    auto [member, added] = members.try_emplace(std::move(name), nullptr);  // `name` is kept when not added
    if (!added) {
      if (!_Source.empty()) {
        Log::Error("{}: {}: key \"{}\" is given twice; the last one is used", _Source, PointerTo(_Open.size()), name);
      }
      member->second = nullptr;
    }
    _Member = &member->second;
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const json::exception& e) {
    _Error = Reason(e.what());
    return false;
  }

 private:
  // Where the next value goes: the root, a new element of the open array, or the member just named.
  json* Slot() {
    if (_Open.empty()) return &_Root;
    json& parent = *_Open.back();
    if (!parent.is_array()) return _Member;
    parent.push_back(nullptr);
    return &parent.back();
  }
  template <class V>
  bool Put(V&& value) {
    *Slot() = std::forward<V>(value);
    return true;
  }
  bool Open(json&& container) {
    if (_Open.size() >= static_cast<std::size_t>(MaxJsonDepth)) {
      _Error = fmt::format("arrays and objects nested deeper than {} levels", MaxJsonDepth);
      return false;
    }
    json* slot = Slot();
    *slot = std::move(container);
    _Open.push_back(slot);
    return true;
  }
  bool Close() {
    _Open.pop_back();
    return true;
  }

  // The JSON pointer of the open container at `depth` (1 the root); worked out only for messages.
  std::string PointerTo(std::size_t depth) const {
    std::string pointer;
    for (std::size_t level = 1; level < depth; ++level) {
      const json& parent = *_Open[level - 1];
      const json* child = _Open[level];
      if (parent.is_array()) {
        pointer += fmt::format("/{}", child - &parent.front());
        continue;
      }
      for (const auto& [name, value] : parent.get_ref<const json::object_t&>()) {
        if (&value != child) continue;
        pointer += '/';
        pointer += PointerSegment(name);
      }
    }
    return pointer.empty() ? "/" : pointer;
  }

  json& _Root;
  const std::string& _Source;
  std::vector<json*> _Open;  // containers still being filled, outermost first
  json* _Member = nullptr;
  std::string _Error;
};

}  // namespace

bool ParseJson(const std::string& text, json& out, std::string& error, const std::string& source) {
  json document;
  DocumentBuilder builder(document, source);
  if (!json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true)) {
    error = builder.Error().empty() ? std::string("not a JSON document") : builder.Error();
    return false;
  }
  out = std::move(document);
  return true;
}

bool ReadJsonFile(const std::filesystem::path& file, json& document, std::string& why, const std::string& source) {
  std::string text;
  if (!ReadDocumentFile(file, text, why)) {
    why = fmt::format("cannot be read ({})", why);
    return false;
  }
  if (!ParseJson(text, document, why, source)) return false;
  if (document.is_object()) return true;
  why = "not a JSON object";
  return false;
}

std::string DocumentType(const json& document) {
  if (!document.is_object()) return {};
  const auto type = document.find("type");
  return type != document.end() && type->is_string() ? type->get<std::string>() : std::string();
}

}  // namespace Engine
