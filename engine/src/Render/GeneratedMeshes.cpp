/*
 * Builds the box, cylinder and simple car body meshes from a few reflected parameters. Loading
 * checks the parameters, logs what was wrong and then rebuilds in either case, so a bad setting
 * does not stop the load.
 */
#include "Engine/Core/Log.h"
#include "Engine/Render/MeshGenerators.h"
#include "MeshGeneratorChecks.h"

namespace Engine {

namespace {

// Empty text logs nothing, so callers can pass a check's result straight in.
void Report(const char* type, const std::string& name, const std::string& issues) {
  if (!issues.empty()) Log::Error("{} \"{}\": {}", type, name, issues);
}

}  // namespace

// The generated meshes reflect only their parameters: Mesh::Reflect is left out on purpose,
// the vertex lists being derived.

void BoxMesh::Reflect(FieldVisitor& v) {
  v.Visit("Size", Size);
  v.Visit("Subdivisions", Subdivisions);
}

void BoxMesh::OnLoaded() {
  Report("BoxMesh", Name, MeshGeneratorChecks::Box(Size, Subdivisions));
  Rebuild();
}

// Uses the parameters as they stand, with no check or log here, so code that changes them and
// calls this must supply usable values.
void BoxMesh::Rebuild() { MakeBox(*this, Size, Subdivisions); }

void CylinderMesh::Reflect(FieldVisitor& v) {
  v.Visit("Radius", Radius);
  v.Visit("Width", Width);
  v.Visit("Segments", Segments);
}

void CylinderMesh::OnLoaded() {
  Report("CylinderMesh", Name, MeshGeneratorChecks::Cylinder(Radius, Width, Segments));
  Rebuild();
}

void CylinderMesh::Rebuild() { MakeCylinder(*this, Radius, Width, Segments); }

void CarBodyMesh::Reflect(FieldVisitor& v) {
  v.Visit("Length", Length);
  v.Visit("Width", Width);
  v.Visit("Height", Height);
  v.Visit("Subdivisions", Subdivisions);
}

void CarBodyMesh::OnLoaded() {
  Report("CarBodyMesh", Name, MeshGeneratorChecks::CarBody(Length, Width, Height, Subdivisions));
  Rebuild();
}

// The mesh passes itself as the target, so the geometry lands in its own lists.
void CarBodyMesh::Rebuild() { MakeCarBody(*this, Length, Width, Height, Subdivisions); }

}  // namespace Engine
