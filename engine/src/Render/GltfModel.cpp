/*
 * Fills a model's nodes, meshes, materials and textures from a glTF file, in its JSON or binary
 * form. OnLoaded finds and reads the file, makes a reader for the buffers and images named beside
 * it, and passes both to Import. Import parses with tinygltf, whose file access and image decoding
 * run through the callbacks here, then lets GltfBuilder fill this object. A failed load leaves the
 * model empty and gives a reason. FindNode and FindPart look up what was built by string key.
 */
#include "Engine/Render/GltfModel.h"

#include <exception>
#include <filesystem>

#include <fmt/format.h>
#include <stb/stb_image.h>
#include <tiny_gltf.h>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "GltfBuild.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// tinygltf reaches files only through these, so a model reads nothing the reader refuses.
bool AnyFileExists(const std::string&, void*) { return true; }
std::string PathAsIs(const std::string& path, void*) { return path; }
bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "writing is not allowed";
  return false;
}
// The user pointer is the GltfFileReader that Import registered. Leading "./" is stripped
// repeatedly, so "././a.bin" is asked for as "a.bin". With no reader set, the request is refused
// with the general message.
bool ReadThroughReader(std::vector<unsigned char>* out, std::string* err, const std::string& name, void* user) {
  const auto& reader = *static_cast<const GltfFileReader*>(user);
  std::string relative = name;
  while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
  std::string why;
  if (reader && reader(relative, *out, why)) return true;
  if (err) *err = why.empty() ? "cannot be read" : why;
  return false;
}

/// Decodes into RGBA 8-bit, refusing images past the texture limit before decoding them.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
  // Reads only the image header, so an oversized picture is turned down before memory for its
  // pixels is allocated.
  int width = 0, height = 0, channels = 0;
  const bool known = stbi_info_from_memory(bytes, size, &width, &height, &channels) != 0;
  if (!known || width < 1 || height < 1 || width > TextureLimits::MaxFileSize || height > TextureLimits::MaxFileSize) {
    if (err) *err += fmt::format("image {} cannot be decoded or is larger than {} px\n", index, TextureLimits::MaxFileSize);
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes, size, &width, &height, &channels, 4);
  if (!pixels) {
    if (err) *err += fmt::format("image {} cannot be decoded\n", index);
    return false;
  }
  image->width = width;
  image->height = height;
  // The count is 4 because the decoder was asked for four channels; channels holds what the file
  // itself had, which may be fewer.
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // Four bytes per pixel, so a 2 by 3 image copies 24 bytes. The copy must come before the
  // decoder's buffer is freed.
  image->image.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

// Text without a line break is kept whole; an empty first line gives the general message instead.
std::string FirstLine(const std::string& text) {
  const std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "not a glTF 2.0 file" : line;
}

bool ReadCapped(const fs::path& file, std::vector<unsigned char>& bytes, std::string& why) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // On failure file_size returns the largest possible value, so ec is tested first; otherwise an
  // unreadable file would be reported as too large. Such a file goes on to ReadDocumentFile, which
  // supplies the reason.
  if (!ec && size > GltfLimits::MaxFileBytes) {
    why = fmt::format("is larger than {} MB", GltfLimits::MaxFileBytes >> 20);
    return false;
  }
  std::string text;
  if (!ReadDocumentFile(file, text, why)) return false;
  bytes.assign(text.begin(), text.end());
  return true;
}

}  // namespace

void GltfModel::Reflect(FieldVisitor& v) { v.Visit("File", File); }

void GltfModel::OnLoaded() {
  Clear();
  static constexpr std::string_view Extensions[] = {".gltf", ".glb"};
  Runtime* runtime = Runtime::Current();
  fs::path path;
  std::string why = "has no content folder to be read from";
  std::vector<unsigned char> bytes;
  // The order matters: the search fills path before ReadCapped uses it. Without a runtime, the
  // initial text of why is what gets logged.
  if (!runtime || !runtime->Assets().FindMediaFile(File, Extensions, path, why) || !ReadCapped(path, bytes, why)) {
    Log::Error("GltfModel \"{}\": File \"{}\" {}; the model is empty", Name, File, why);
    return;
  }
  // Buffers and images are named relative to the .gltf and must stay inside the content root.
  const std::string folder = fs::path(File).parent_path().generic_string();
  AssetStore& store = runtime->Assets();
  const GltfFileReader reader = [&store, folder](const std::string& name, std::vector<unsigned char>& out,
                                                  std::string& reason) {
    fs::path file;
    // For a model in "cars", the name "a.bin" becomes "cars/a.bin"; a model at the root has an
    // empty folder, and the name is used without a leading slash.
    if (!store.ResolveFile(folder.empty() ? name : folder + "/" + name, file, reason)) return false;
    return ReadCapped(file, out, reason);
  };
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!Import(text, reader, error)) Log::Error("GltfModel \"{}\": {}: {}; the model is empty", Name, File, error);
}

bool GltfModel::Import(std::string_view text, const GltfFileReader& reader, std::string& error) {
  Clear();
  // Text passed in directly has not been through ReadCapped, so the limit is applied here too.
  if (text.size() > GltfLimits::MaxFileBytes) {
    error = "the file is too large";
    return false;
  }
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  // The callback's user data is a plain void pointer, hence the const_cast; ReadThroughReader
  // casts it back to const.
  loader.SetFsCallbacks({&AnyFileExists, &PathAsIs, &ReadThroughReader, &RefuseWrite, const_cast<GltfFileReader*>(&reader)});
  loader.SetImageLoader(&DecodeImage, nullptr);
  std::string err, warn;
  bool parsed = false;
  try {
    const auto length = static_cast<unsigned int>(text.size());
    // Binary glTF starts with these four characters; anything else is parsed as JSON. Text shorter
    // than four characters is fine here, as substr stops at its end.
    if (text.substr(0, 4) == "glTF") {
      parsed = loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(text.data()), length, "");
    } else {
      parsed = loader.LoadASCIIFromString(&model, &err, &warn, text.data(), length, "");
    }
  } catch (const std::exception& e) {
    parsed = false;
    err = e.what();
  }
  if (!parsed) {
    error = FirstLine(err);
    return false;
  }
  GltfBuilder builder{model, *this, {}};
  if (!builder.Build()) {
    error = builder.Error;
    // The builder writes straight into this object, so whatever it added before failing has to be
    // dropped.
    Clear();
    return false;
  }
  return true;
}

// Loading starts here so that a second load replaces the first rather than adding to it. Node
// pointers from FindNode are invalid afterwards.
void GltfModel::Clear() {
  _ModelSpaceMeshes.clear();
  _Meshes.clear();
  _Materials.clear();
  _MaterialNames.clear();
  _Textures.clear();
  _Nodes.clear();
}

const GltfNode* GltfModel::FindNode(std::string_view path) const {
  if (path.empty()) return nullptr;
  for (const GltfNode& node : _Nodes) {
    if (node.Path == path) return &node;
  }
  return nullptr;
}

// Understands three kinds of key: "material:Paint" gives a material by name, "Body@local" the mesh
// that node Body refers to, and "Body" that node's own model-space mesh. Null means no match or a
// node without a mesh.
Asset* GltfModel::FindPart(std::string_view key) {
  static constexpr std::string_view MaterialPrefix = "material:";
  static constexpr std::string_view LocalSuffix = "@local";
  if (key.substr(0, MaterialPrefix.size()) == MaterialPrefix) {
    const std::string_view name = key.substr(MaterialPrefix.size());
    for (std::size_t i = 0; i < _Materials.size(); ++i) {
      if (!name.empty() && _MaterialNames[i] == name) return _Materials[i].get();
    }
    return nullptr;
  }
  // A bare "@local" has no path before the suffix and is looked up as an ordinary node path.
  const bool local = key.size() > LocalSuffix.size() && key.substr(key.size() - LocalSuffix.size()) == LocalSuffix;
  const GltfNode* node = FindNode(local ? key.substr(0, key.size() - LocalSuffix.size()) : key);
  if (!node || node->Mesh < 0) return nullptr;
  if (local) return _Meshes[static_cast<std::size_t>(node->Mesh)].get();
  // Indexed by the node's position in _Nodes, not by its mesh number, so the two lists must stay
  // parallel.
  return _ModelSpaceMeshes[static_cast<std::size_t>(node - _Nodes.data())].get();
}

}  // namespace Engine
