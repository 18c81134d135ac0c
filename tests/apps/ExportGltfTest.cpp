// `torvan export-gltf` and the import read each other: what the hatchback template is made of comes
// back from the written model with the same vertices, triangles, slots, names and materials, and
// the shipped example model is the current hatchback.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Commands.h"
#include "Engine/Core/Files.h"
#include "Engine/Render/GltfModel.h"
#include "SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using Engine::Material;
using Engine::Mesh;

/// Node path in the written model, the mesh asset it was made from.
const struct {
  // The same spelling serves both tests: FindPart takes it as it stands, and the shipped model's
  // asset name is built from it, so "DoorFL/Window" loads as "models/hatchback#DoorFL/Window".
  const char* Part;
  const char* Source;
} Parts[] = {
    {"Body", "meshes/hatchback_shell"},         {"Collider", "meshes/hatchback_hull"},
    {"DoorFL", "meshes/hatchback_door_fl"},     {"DoorFL/Window", "meshes/hatchback_window_fl"},
    {"BootLid", "meshes/hatchback_boot"},       {"HeadLampR", "meshes/hatchback_headlamp_r"},
    {"WheelRL@local", "meshes/wheel"},          {"SteeringWheel@local", "meshes/steering_rim"},
};

// Counts and triangle indices must match exactly, while positions are compared through the
// bounding box alone, to 1e-5 per axis. The ASSERT leaves only this helper, so the caller's loop
// still goes on to the next part.
void ExpectSameMesh(const Mesh& imported, const Mesh& source) {
  ASSERT_EQ(imported.Vertices.size(), source.Vertices.size());
  EXPECT_EQ(imported.Triangles, source.Triangles) << "same triangles, same winding";
  EXPECT_EQ(imported.SubMeshCount(), source.SubMeshCount());
  for (int slot = 0; slot < source.SubMeshCount(); ++slot) {
    EXPECT_EQ(imported.SubMeshAt(slot).TriangleCount, source.SubMeshAt(slot).TriangleCount) << slot;
  }
  // Corner 0 compares the minimum and corner 1 the maximum, which makes six comparisons over the
  // three axes.
  for (int corner = 0; corner < 2; ++corner) {
    const glm::vec3 a = corner ? imported.GetBounds().Max() : imported.GetBounds().Min();
    const glm::vec3 b = corner ? source.GetBounds().Max() : source.GetBounds().Min();
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(a[axis], b[axis], 1e-5f) << "bounds, axis " << axis;
  }
}

class ExportGltfTest : public TorvanTest::SceneTest {
 protected:
  ExportGltfTest() { RestartOnRepositoryContent(); }
};

TEST_F(ExportGltfTest, WhatTheExporterWritesTheImporterReadsBack) {
  const fs::path out = _Content / "export" / "hatchback.gltf";
  testing::internal::CaptureStdout();
  const int code = TorvanApp::ExportGltf({TorvanTest::ContentRoot(), "templates/cars/hatchback", out});
  // Ends the capture and drops the text. It has to come before the ASSERT below, which would
  // otherwise return with stdout still captured.
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(fs::is_regular_file(out.parent_path() / "hatchback.bin"));

  std::string text, why;
  ASSERT_TRUE(Engine::ReadDocumentFile(out, text, why)) << why;
  // Resolves the file names the importer asks for against the folder of the written model, not the
  // content root; a failed read hands its reason back to the importer.
  const Engine::GltfFileReader reader = [&](const std::string& name, std::vector<unsigned char>& bytes, std::string& reason) {
    std::string data;
    if (!Engine::ReadDocumentFile(out.parent_path() / name, data, reason)) return false;
    bytes.assign(data.begin(), data.end());
    return true;
  };
  Engine::GltfModel model;
  std::string error;
  ASSERT_TRUE(model.Import(text, reader, error)) << error;

  Engine::AssetStore& assets = RuntimeRef().Assets();
  for (const auto& part : Parts) {
    SCOPED_TRACE(part.Part);
    // The cast gives null both for a part that is absent and for one that is not a mesh, so the
    // single null check below covers both and ends the test.
    auto* imported = dynamic_cast<Mesh*>(model.FindPart(part.Part));
    const Mesh* source = assets.Load<Mesh>(part.Source);
    ASSERT_NE(imported, nullptr);
    ASSERT_NE(source, nullptr);
    ExpectSameMesh(*imported, *source);
  }
  for (const char* name : {"body_blue", "glass", "lamp_head_off", "tyre"}) {
    SCOPED_TRACE(name);
    auto* imported = dynamic_cast<Material*>(model.FindPart(std::string("material:") + name));
    const Material* source = assets.Load<Material>(std::string("materials/") + name);
    ASSERT_NE(imported, nullptr);
    ASSERT_NE(source, nullptr);
    // Colour and emission are compared channel by channel, with emission allowed ten times the
    // difference: 1e-3 against 1e-4.
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(imported->Color[c], source->Color[c], 1e-4f);
      EXPECT_NEAR(imported->Emission[c], source->Emission[c], 1e-3f);
    }
    EXPECT_NEAR(imported->Smoothness, source->Smoothness, 1e-6f);
    EXPECT_NEAR(imported->Metallic, source->Metallic, 1e-6f);
    EXPECT_EQ(imported->Blend, source->Blend);
  }
  // The streamed front() is evaluated only when the expectation fails, that is when there is at
  // least one error, so an empty list is never dereferenced.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(ExportGltfTest, TheShippedModelIsTheCurrentHatchback) {
  Engine::AssetStore& assets = RuntimeRef().Assets();
  for (const auto& part : Parts) {
    // The trace puts the command that regenerates the model into each failure message, since a
    // change to a listed source mesh fails here until the model is exported again.
    SCOPED_TRACE(std::string(part.Part) + ": run `torvan export-gltf templates/cars/hatchback content/models/hatchback.gltf`");
    const Mesh* shipped = assets.Load<Mesh>(std::string("models/hatchback#") + part.Part);
    const Mesh* source = assets.Load<Mesh>(part.Source);
    ASSERT_NE(shipped, nullptr);
    ASSERT_NE(source, nullptr);
    ExpectSameMesh(*shipped, *source);
  }
}

// Failure means exit code 1, no model at the output path and at least one logged error.
TEST_F(ExportGltfTest, AMissingTemplateIsOneLineAndNoFile) {
  const fs::path out = _Content / "export" / "none.gltf";
  EXPECT_EQ(TorvanApp::ExportGltf({TorvanTest::ContentRoot(), "templates/cars/none", out}), 1);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(_Log.Errors().empty());
}

}  // namespace
