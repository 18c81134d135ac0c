// The bake-ground command: dominant-texture grids written back into a data file in place.

#include "Commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"
#include "Engine/Data/Json.h"
#include "Engine/Data/ObjectIO.h"
#include "Engine/Runtime.h"
#include "Registration.h"
#include "vehicles/TerrainGroundEntity.h"

namespace TorvanApp {

namespace fs = std::filesystem;

namespace {

/// Where each value of a JSON text (comments allowed) lies, by JSON pointer, so a command can
/// change a few values and leave the rest of the file, comments and layout included, untouched.
/// Meant for text that already parsed; malformed text ends the scan early instead of failing.
class JsonSpans {
 public:
  struct Span {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t LastMemberEnd = 0;  ///< objects: end of the last member's value; else Begin + 1
  };

  explicit JsonSpans(const std::string& text) : _Text(text) {
    if (_Text.rfind("\xEF\xBB\xBF", 0) == 0) _Pos = 3;  // a byte-order mark, as the parser allows
    Value("");
  }
  const Span* Find(const std::string& pointer) const {
    const auto it = _Spans.find(pointer);
    return it == _Spans.end() ? nullptr : &it->second;
  }

 private:
  bool More() const { return _Pos < _Text.size(); }
  void Skip() {
    while (More()) {
      if (std::isspace(static_cast<unsigned char>(_Text[_Pos]))) {
        ++_Pos;
      } else if (_Text.compare(_Pos, 2, "//") == 0) {
        _Pos = std::min(_Text.find('\n', _Pos), _Text.size());
      } else if (_Text.compare(_Pos, 2, "/*") == 0) {
        const std::size_t close = _Text.find("*/", _Pos + 2);
        _Pos = close == std::string::npos ? _Text.size() : close + 2;
      } else {
        return;
      }
    }
  }
  std::string String() {
    std::string raw;
    for (++_Pos; More() && _Text[_Pos] != '"'; ++_Pos) {
      if (_Text[_Pos] == '\\') ++_Pos;  // escapes: keys of our files never need decoding
      if (More()) raw.push_back(_Text[_Pos]);
    }
    ++_Pos;
    return raw;
  }
  static std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
  }
  void Members(const std::string& pointer, Span& span, bool object) {
    ++_Pos;
    for (std::size_t index = 0;; ++index) {
      Skip();
      if (!More() || _Text[_Pos] == (object ? '}' : ']')) break;
      std::string child = std::to_string(index);
      if (object) {
        child = Escape(String());
        Skip();
        if (!More() || _Text[_Pos] != ':') return;
        ++_Pos;
      }
      Value(pointer + "/" + child);
      span.LastMemberEnd = _Pos;
      Skip();
      if (More() && _Text[_Pos] == ',') ++_Pos;
    }
    ++_Pos;
  }
  void Value(const std::string& pointer) {
    Skip();
    if (!More()) return;
    Span span;
    span.Begin = _Pos;
    span.LastMemberEnd = _Pos + 1;
    const char c = _Text[_Pos];
    if (c == '{' || c == '[') {
      Members(pointer, span, c == '{');
    } else if (c == '"') {
      String();
    } else {
      while (More() && !std::isspace(static_cast<unsigned char>(_Text[_Pos])) &&
             std::string_view(",]}/").find(_Text[_Pos]) == std::string_view::npos) {
        ++_Pos;
      }
    }
    span.End = std::min(_Pos, _Text.size());
    _Spans[pointer] = span;
  }

  const std::string& _Text;
  std::size_t _Pos = 0;
  std::map<std::string, Span> _Spans;
};

struct FoundTerrain {
  Torvan::TerrainGroundEntity* Entity = nullptr;
  std::string Pointer;  ///< JSON pointer of the component's entry (or its override entry)
  std::string Path;     ///< object path, for messages
};

/// Pairs a data-file entry with the object read from it and collects its terrain ground entities.
void FindTerrains(const nlohmann::json& entry, Engine::SceneObject& object, const std::string& pointer,
                  const std::string& parentPath, std::vector<FoundTerrain>& found) {
  const std::string path = parentPath + "/" + object.Name;
  std::vector<Engine::Component*> own;  // in data order; the transform is not listed in files
  for (const auto& c : object.Components()) {
    if (!dynamic_cast<Engine::Transform*>(c.get())) own.push_back(c.get());
  }
  const bool instance = entry.contains("template");
  const auto listed = entry.find(instance ? "override" : "components");
  if (listed != entry.end() && listed->is_array()) {
    for (std::size_t k = 0; k < listed->size(); ++k) {
      const nlohmann::json& c = (*listed)[k];
      if (Engine::DocumentType(c) != "TerrainGroundEntity") continue;
      // An override applies to the instance's first component of its type.
      Engine::Component* match = nullptr;
      if (!instance && k < own.size()) match = own[k];
      for (std::size_t i = 0; instance && i < own.size() && !match; ++i) {
        if (own[i]->TypeName() == "TerrainGroundEntity") match = own[i];
      }
      if (auto* entity = dynamic_cast<Torvan::TerrainGroundEntity*>(match)) {
        found.push_back({entity, fmt::format("{}/{}/{}", pointer, instance ? "override" : "components", k), path});
      }
    }
  }
  const auto children = entry.find("children");
  if (children == entry.end() || !children->is_array()) return;
  // A template instance's own children come first; the file's children are appended after them.
  const std::size_t offset = object.GetTransform().ChildCount() - std::min(object.GetTransform().ChildCount(), children->size());
  for (std::size_t j = 0; j < children->size() && offset + j < object.GetTransform().ChildCount(); ++j) {
    FindTerrains((*children)[j], object.GetTransform().GetChild(offset + j)->GetSceneObject(),
                 fmt::format("{}/children/{}", pointer, j), path, found);
  }
}

/// The asset name of `file`: itself, or a .json path made relative to the content folder.
bool AssetNameOf(const fs::path& content, const std::string& file, std::string& name) {
  const fs::path given(file);
  if (given.extension() != ".json") {
    name = file;
    return true;
  }
  std::error_code ec;
  const fs::path relative = fs::weakly_canonical(given, ec).lexically_relative(fs::weakly_canonical(content, ec));
  if (relative.empty() || *relative.begin() == "..") {
    Engine::Log::Error("bake-ground: {} is not inside the content folder {}", file, content.generic_string());
    return false;
  }
  name = (relative.parent_path() / relative.stem()).generic_string();
  return true;
}

/// Reads a scene or template document into `scratch` and finds its terrain ground entities;
/// false, with one error line, when the file has errors or no terrain ground.
bool ReadTerrains(Engine::AssetStore& assets, Engine::Scene& scratch, const nlohmann::json& document,
                  const std::string& where, std::vector<FoundTerrain>& terrains) {
  const bool scene = Engine::DocumentType(document) == "Scene";
  Engine::ObjectReader reader(scratch, assets, where);
  if (scene) {
    reader.ReadScene(document);
  } else {
    reader.ReadObject(document["root"]);
  }
  if (reader.Finish() > 0) {
    Engine::Log::Error("bake-ground: {} has errors; fix them before baking", where);
    return false;
  }
  for (std::size_t i = 0; i < reader.Roots().size(); ++i) {
    const nlohmann::json& entry = scene ? document["objects"][i] : document["root"];
    FindTerrains(entry, *reader.Roots()[i], scene ? fmt::format("/objects/{}", i) : "/root", "", terrains);
  }
  if (terrains.empty()) {
    Engine::Log::Error("bake-ground: {} has no TerrainGroundEntity", where);
    return false;
  }
  return true;
}

void PrintGrid(const FoundTerrain& terrain) {
  const Torvan::TerrainGroundEntity& e = *terrain.Entity;
  const int width = e.SplatWidth();
  fmt::print("{}: {} x {} cells of {} x {} m; dominant layer per cell, one line per x, z left to right\n", terrain.Path,
             width, width, e.StepX, e.StepZ);
  for (int x = 0; x < width; ++x) {
    std::string line;
    for (int z = 0; z < width; ++z) {
      line += fmt::format("{}{}", z ? " " : "", e.DominateTextures[static_cast<std::size_t>(x * width + z)]);
    }
    fmt::print("{}\n", line);
  }
}

/// `text` with StepX, StepZ and DominateTextures of every terrain replaced or added in place;
/// false, with one error line, when a terrain's entry cannot be found in the text.
bool SpliceGrids(const std::string& text, const std::vector<FoundTerrain>& terrains, const std::string& where,
                 std::string& out) {
  const JsonSpans spans(text);
  struct Edit {
    std::size_t Begin, End;
    std::string Text;
  };
  std::vector<Edit> edits;
  for (const FoundTerrain& t : terrains) {
    const JsonSpans::Span* entry = spans.Find(t.Pointer);
    if (!entry) {
      Engine::Log::Error("bake-ground: {}: {} cannot be edited in place (its entry {} is not where the text shows it); "
                         "the file is unchanged", where, t.Path, t.Pointer);
      return false;
    }
    const std::pair<const char*, nlohmann::json> values[] = {
        {"StepX", t.Entity->StepX},
        {"StepZ", t.Entity->StepZ},
        {"DominateTextures", Torvan::TerrainGroundEntity::EncodeCells(t.Entity->DominateTextures)}};
    // New keys go on lines of their own, lined up under the entry's first key, when the entry
    // already spans several lines.
    const std::size_t lineStart = text.rfind('\n', entry->Begin);
    const std::size_t column = entry->Begin - (lineStart == std::string::npos ? 0 : lineStart + 1);
    const bool multiline = text.find('\n', entry->Begin) < entry->End;
    const std::string separator = multiline ? ",\n" + std::string(column + 1, ' ') : ", ";
    std::string appended;
    for (const auto& [key, value] : values) {
      if (const JsonSpans::Span* old = spans.Find(t.Pointer + "/" + key)) {
        edits.push_back({old->Begin, old->End, value.dump()});
      } else {
        appended += fmt::format("{}\"{}\": {}", separator, key, value.dump());
      }
    }
    if (!appended.empty()) edits.push_back({entry->LastMemberEnd, entry->LastMemberEnd, appended});
  }
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Begin > b.Begin; });
  out = text;
  for (const Edit& e : edits) out.replace(e.Begin, e.End - e.Begin, e.Text);
  return true;
}

}  // namespace

int BakeGround(const BakeGroundOptions& options) {
  Torvan::RegisterGameTypes();
  Engine::Runtime runtime(SettingsFor(options.Content));
  Engine::AssetStore& assets = runtime.Assets();
  std::string name;
  if (!AssetNameOf(options.Content, options.File, name)) return 1;
  fs::path file;
  std::string error;
  std::error_code ec;
  if (!assets.ResolvePath(name, file, error) || !fs::is_regular_file(file, ec)) {
    Engine::Log::Error("bake-ground: no file {}", error.empty() ? file.generic_string() : error);
    return 1;
  }
  nlohmann::json document;
  std::string where;
  if (!assets.ReadDocument(name, document, where)) return 1;
  const std::string type = Engine::DocumentType(document);
  const bool scene = type == "Scene";
  if (!scene && !(type == "Template" && document.contains("root"))) {
    Engine::Log::Error("bake-ground: {} is not a scene or template", where);
    return 1;
  }

  Engine::Scene scratch(runtime, false);  // nothing runs: the bake needs only the authored data
  std::vector<FoundTerrain> terrains;
  if (!ReadTerrains(assets, scratch, document, where, terrains)) return 1;
  for (const FoundTerrain& t : terrains) {
    if (!t.Entity->CacheDominantTextures()) return 1;
  }
  if (options.Print) {
    for (const FoundTerrain& t : terrains) PrintGrid(t);
    return 0;
  }

  std::string text;
  std::string baked;
  if (!Engine::ReadDocumentFile(file, text, error)) {
    Engine::Log::Error("bake-ground: {} cannot be read again ({})", where, error);
    return 1;
  }
  if (!SpliceGrids(text, terrains, where, baked)) return 1;
  nlohmann::json check;
  if (!Engine::ParseJson(baked, check, error)) {
    Engine::Log::Error("bake-ground: {}: the baked text would not parse ({}); the file is unchanged", where, error);
    return 1;
  }
  if (std::string why; !Engine::WriteFileAtomically(file, baked, why)) {
    Engine::Log::Error("bake-ground: {} cannot be written: {}", where, why);
    return 1;
  }
  for (const FoundTerrain& t : terrains) {
    fmt::print("{}: baked {} x {} cells into {}\n", t.Path, t.Entity->SplatWidth(), t.Entity->SplatWidth(), where);
  }
  return 0;
}

}  // namespace TorvanApp
