// Reading glTF models: the frame and winding conversion, node paths and parts, materials, and
// files that are broken or ask for what is not supported.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Engine/Render/GltfModel.h"
#include "SceneFixture.h"

using namespace Engine;
using nlohmann::json;

namespace {

// Packs three bytes at a time into 24 bits and writes them as four digits of 6 bits, the highest
// first. The 44 bytes of the triangle make 14 full groups and one of two bytes: 60 characters, the
// last of them '='.
std::string Base64(const std::vector<unsigned char>& bytes) {
  static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Bytes missing from the last group stay zero, which is what the format wants in the spare
    // bits of its last digit.
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (left > 1) n |= std::uint32_t{bytes[i + 1]} << 8;
    if (left > 2) n |= bytes[i + 2];
    // With one byte left, k = 0 and 1 give digits and the other two places '='; with two left,
    // only k = 3 is padding. From three bytes on, no place is padded.
    for (std::size_t k = 0; k < 4; ++k) out += k <= left ? Digits[(n >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

/// One triangle (0,0,0), (1,0,0), (0,1,0) facing +z in glTF's frame, on node "Root/Tri" (Root moved
/// by +1 along glTF's x, Tri by 2 up), with a half-transparent material "Glass". `x0` is the first
/// vertex's x, to plant a non-finite number.
std::vector<unsigned char> TriangleBytes(float x0 = 0) {
  const float positions[9] = {x0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::uint16_t indices[3] = {0, 1, 2};
  // 36 bytes of positions (nine floats), 6 of indices, and 2 zeros that round the length up to a
  // multiple of four. The offsets and lengths in TriangleDocument repeat this layout, so the two
  // must change together.
  std::vector<unsigned char> bytes(44, 0);
  std::memcpy(bytes.data(), positions, sizeof positions);
  std::memcpy(bytes.data() + 36, indices, sizeof indices);
  return bytes;
}

// Returns parsed JSON and not text, so that a test can change one field and write it out again.
// The vertex data sits inside the document as a data URI, so the plain document imports without
// reading a file.
json TriangleDocument(float x0 = 0) {
  return json::parse(R"({
    "asset": {"version": "2.0"},
    "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,)" + Base64(TriangleBytes(x0)) + R"("}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "type": "VEC3", "count": 3, "min": [0, 0, 0], "max": [1, 1, 0]},
                  {"bufferView": 1, "componentType": 5123, "type": "SCALAR", "count": 3}],
    "materials": [{"name": "Glass", "alphaMode": "BLEND", "emissiveFactor": [1, 0, 0],
                   "pbrMetallicRoughness": {"baseColorFactor": [0.21404, 0.21404, 0.21404, 0.5], "metallicFactor": 0, "roughnessFactor": 0.25}}],
    "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
    "nodes": [{"name": "Root", "translation": [1, 0, 0], "children": [1]}, {"name": "Tri", "mesh": 0, "translation": [0, 2, 0]}],
    "scenes": [{"nodes": [0]}], "scene": 0})");
}

// Stands in for the reader that Import calls for files beside the model. It refuses each name and
// puts it into the reason, which is how "car.bin" gets into the error of the missing buffer case.
bool NoFiles(const std::string& name, std::vector<unsigned char>&, std::string& why) {
  why = "no file \"" + name + "\" here";
  return false;
}

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(GltfModelTest, ImportMirrorsTheFrameKeepsTrianglesFacingOutAndNamesPartsByNodePath) {
  GltfModel model;
  model.Name = "models/tri";
  std::string error;
  ASSERT_TRUE(model.Import(TriangleDocument().dump(), NoFiles, error)) << error;
  ASSERT_EQ(model.Nodes().size(), 2u);
  EXPECT_EQ(model.Nodes()[1].Path, "Root/Tri");
  EXPECT_EQ(model.Nodes()[1].Parent, 0);

  // "@local" asks for the mesh in its node's own space; the bare path gives it with the moves of
  // the node and its parents applied.
  auto* local = dynamic_cast<Mesh*>(model.FindPart("Root/Tri@local"));
  auto* placed = dynamic_cast<Mesh*>(model.FindPart("Root/Tri"));
  ASSERT_NE(local, nullptr);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Name, "models/tri#Root/Tri");
  ASSERT_EQ(local->Vertices.size(), 3u);
  // glTF's +x is the model's left: mirrored, and the nodes' moves applied in model space only.
  ExpectNear(local->Vertices[1], {-1, 0, 0});
  // (0, 0, 0) is moved by Tri to (0, 2, 0) and by Root to (1, 2, 0), then mirrored to (-1, 2, 0).
  // The next vertex starts 1 further along x and ends at -2.
  ExpectNear(placed->Vertices[0], {-1, 2, 0});
  ExpectNear(placed->Vertices[1], {-2, 2, 0});
  for (const Mesh* mesh : {local, placed}) {
    // Goes through the index list, so the face below follows the winding the import wrote and not
    // the order of the vertices.
    const auto corner = [&](int k) { return mesh->Vertices[static_cast<std::size_t>(mesh->Triangles[static_cast<std::size_t>(k)])]; };
    // Mirroring x alone would turn this cross product to -z, since (-1, 0, 0) × (0, 1, 0) is (0,
    // 0, -1). The import has to reverse the corner order as well to keep the face at +z.
    const glm::vec3 face = glm::normalize(glm::cross(corner(1) - corner(0), corner(2) - corner(0)));
    ExpectNear(face, {0, 0, 1});  // still facing +z, as in the file
    // The document has no normals, so these were worked out during the import and must agree with
    // the winding.
    ExpectNear(mesh->Normals[0], {0, 0, 1});
  }
  EXPECT_EQ(local->SubMeshCount(), 1);

  auto* glass = dynamic_cast<Material*>(model.FindPart("material:Glass"));
  ASSERT_NE(glass, nullptr);
  EXPECT_NEAR(glass->Color.r, 0.5f, 1e-3f) << "linear factors become sRGB-encoded colours";
  // Alpha is not a colour channel and passes through unconverted, while 0.21404 in red becomes
  // 0.5.
  EXPECT_NEAR(glass->Color.a, 0.5f, 1e-6f);
  EXPECT_EQ(glass->Blend, BlendMode::Alpha);
  // Smoothness is one minus the file's roughness: 1 - 0.25.
  EXPECT_NEAR(glass->Smoothness, 0.75f, 1e-6f);
  EXPECT_NEAR(glass->Emission.r, 1.0f, 1e-5f);
  // Part names match whole: the last step of a path is not enough, a node without a mesh is no
  // part, and a misspelt suffix is not ignored.
  for (const char* missing : {"Tri", "Root", "Root/Tri@locall", "material:Paint", ""}) {
    EXPECT_EQ(model.FindPart(missing), nullptr) << missing;
  }
}

TEST(GltfModelTest, BrokenOrUnsupportedFilesAreOneLineAndAnEmptyModel) {
  const struct {
    const char* Name;
    // Spoils one thing in a fresh copy of the good document, so the error can come from that
    // alone: with a vertex count of 2, for instance, index 2 points past the end. Null stands for
    // text that is cut off and does not parse.
    std::function<void(json&)> Break;
    const char* Expected;  // part of the error line
  } cases[] = {
      {"not JSON", nullptr, ""},
      {"a required extension", [](json& d) { d["extensionsUsed"] = d["extensionsRequired"] = {"KHR_draco_mesh_compression"}; }, "KHR_draco_mesh_compression"},
      {"points", [](json& d) { d["meshes"][0]["primitives"][0]["mode"] = 0; }, "only triangles"},
      {"an accessor past its buffer", [](json& d) { d["accessors"][0]["count"] = 100; }, "past the end of its buffer"},
      {"an index past the vertices", [](json& d) { d["accessors"][0]["count"] = 2; }, "past its 2 vertices"},
      {"integer positions", [](json& d) { d["accessors"][0]["componentType"] = 5123; }, "not float"},
      {"a node cycle", [](json& d) { d["nodes"][1]["children"] = {0}; }, "reached twice"},
      {"a missing mesh", [](json& d) { d["nodes"][1]["mesh"] = 7; }, "mesh 7"},
      {"a missing texture", [](json& d) { d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 3}}; }, "texture 3"},
      {"a missing buffer file", [](json& d) { d["buffers"][0]["uri"] = "car.bin"; }, "car.bin"},
      {"a non-finite position", [](json& d) { d = TriangleDocument(std::numeric_limits<float>::infinity()); }, "non-finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    json document = TriangleDocument();
    if (c.Break) c.Break(document);
    const std::string text = c.Break ? document.dump() : "{ \"asset\": ";
    GltfModel model;
    std::string error;
    EXPECT_FALSE(model.Import(text, NoFiles, error));
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    // A failed import leaves nothing half read behind, even where the fault lies in a material or
    // a mesh that comes after good nodes.
    EXPECT_TRUE(model.Nodes().empty());
    EXPECT_TRUE(model.Meshes().empty());
    EXPECT_EQ(model.FindPart("Root/Tri"), nullptr);
  }
}

class GltfModelStoreTest : public TorvanTest::SceneTest {
 protected:
  // Binary mode keeps the bytes of buffers and images as they are on platforms that translate line
  // ends. The stream is a temporary, so the file is closed and complete when the statement ends.
  void WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((_Content / name).parent_path());
    std::ofstream(_Content / name, std::ios::binary) << text;
  }
};

TEST_F(GltfModelStoreTest, DataFilesNamePartsWithAHashAndBadReferencesAreOneLineEach) {
  // The vertex data and a 2 × 1 texture (red, then half-transparent blue) in files beside the model.
  json document = TriangleDocument();
  // Relative to the model's own folder, so this is models/tri.bin, whereas "File" in the asset
  // below starts from the content root.
  document["buffers"][0]["uri"] = "tri.bin";
  // Three braces make an array holding one object; the two braces around "index" below make just
  // an object.
  document["images"] = {{{"uri", "paint.tga"}}};
  document["textures"] = {{{"source", 0}}};
  document["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
  WriteFile("models/tri.gltf", document.dump());
  const std::vector<unsigned char> bytes = TriangleBytes();
  // Built from iterators because the data holds zero bytes, at which a C string would end.
  WriteFile("models/tri.bin", std::string(bytes.begin(), bytes.end()));
  // Uncompressed true-colour TGA, 32 bits a pixel with 8 of alpha, top row first; pixels are BGRA.
  const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28, 0, 0, 255, 255, 255, 0, 0, 128};
  WriteFile("models/paint.tga", std::string(std::begin(tga), std::end(tga)));
  WriteContent("models/tri", R"({"type": "GltfModel", "File": "models/tri.gltf"})");
  AssetStore& assets = RuntimeRef().Assets();
  // The part before '#' names the model asset, the rest is the name that FindPart looks up in it.
  Mesh* mesh = assets.Load<Mesh>("models/tri#Root/Tri");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(assets.Load<Mesh>("models/tri#Root/Tri"), mesh) << "loaded once, shared";
  auto* glass = assets.Load<Material>("models/tri#material:Glass");
  ASSERT_NE(glass, nullptr);
  ASSERT_NE(glass->Texture.Get(), nullptr);
  ASSERT_EQ(glass->Texture->Width(), 2);
  EXPECT_EQ(glass->Texture->PixelAt(0, 0), glm::vec4(1, 0, 0, 1));
  // The stored alpha is 128 of 255, about 0.502, hence the wide tolerance.
  EXPECT_NEAR(glass->Texture->PixelAt(1, 0).a, 0.5f, 0.01f);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();

  EXPECT_EQ(assets.Load("models/tri#Wheel"), nullptr);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("has no part \"Wheel\""), std::string::npos) << _Log.Errors()[0];
}

TEST_F(GltfModelStoreTest, AMissingFileOrOneReachingOutsideTheContentLeavesAnEmptyModelWithOneLine) {
  json outside = TriangleDocument();
  // From models/ this climbs two folders, one above the content root. The error has to name the
  // file.
  outside["buffers"][0]["uri"] = "../../outside.bin";
  WriteFile("models/outside.gltf", outside.dump());
  const struct {
    const char* File;
    const char* Expected;
  } cases[] = {{"models/none.gltf", "not found"}, {"../x.gltf", "leaves the content root"},
               {"models/outside.gltf", "outside.bin"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    _Log.Clear();
    WriteContent("models/car", std::string(R"({"type": "GltfModel", "File": ")") + c.File + "\"}");
    // The three cases use the same asset name, and the store shares what it has loaded; a restart
    // makes it read the new file.
    Restart();
    auto* model = RuntimeRef().Assets().Load<GltfModel>("models/car");
    // Unlike a missing part, a model whose file fails still loads as an object, so a caller can't
    // tell the failure from the pointer.
    ASSERT_NE(model, nullptr) << "the asset exists, empty";
    EXPECT_TRUE(model->Nodes().empty());
    ASSERT_EQ(_Log.Errors().size(), 1u);
    EXPECT_NE(_Log.Errors()[0].find("models/car"), std::string::npos) << _Log.Errors()[0];
    EXPECT_NE(_Log.Errors()[0].find(c.Expected), std::string::npos) << _Log.Errors()[0];
  }
}

}  // namespace
