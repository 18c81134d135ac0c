/*
 * Builds the torus and the car shell, hull and panel meshes from their reflected parameters when
 * they load. Problems are logged rather than thrown. Hulls and panels hold no outline of their
 * own; they borrow the one in the CarShellMesh their Shell names, so they follow the same shape.
 */
#include "Engine/Core/Log.h"
#include "Engine/Render/MeshGenerators.h"
#include "MeshGeneratorChecks.h"

namespace Engine {

namespace {

// The shape of the shell a panel or hull names, or nullptr with one error line.
const CarShape* ShellShape(const char* type, const std::string& name, const Handle<Mesh>& shell) {
  // The cast gives null both for a null pointer and for a mesh of another type, so the two cases
  // share one error.
  const auto* found = dynamic_cast<const CarShellMesh*>(shell.Get());
  if (!found) Log::Error("{} \"{}\": Shell must name a CarShellMesh; the mesh is left empty", type, name);
  // The pointer leads into the shell mesh and is good only while that mesh lives; callers use it
  // at once and do not keep it.
  return found ? &found->Shape : nullptr;
}

}  // namespace

void TorusMesh::Reflect(FieldVisitor& v) {
  v.Visit("MajorRadius", MajorRadius);
  v.Visit("MinorRadius", MinorRadius);
  v.Visit("Segments", Segments);
  v.Visit("Sides", Sides);
}

void TorusMesh::OnLoaded() {
  if (const std::string issues = MeshGeneratorChecks::Torus(MajorRadius, MinorRadius, Segments, Sides); !issues.empty()) {
    Log::Error("TorusMesh \"{}\": {}", Name, issues);
  }
  Rebuild();
}

void TorusMesh::Rebuild() { MakeTorus(*this, MajorRadius, MinorRadius, Segments, Sides); }

// The shape's fields are visited directly, with no record around them, so they read as the mesh's
// own fields.
void CarShellMesh::Reflect(FieldVisitor& v) { Shape.Reflect(v); }

void CarShellMesh::OnLoaded() {
  if (const std::string issues = Shape.Check(); !issues.empty()) Log::Error("CarShellMesh \"{}\": {}", Name, issues);
  Rebuild();
}

void CarShellMesh::Rebuild() { MakeCarShell(*this, Shape); }

void CarHullMesh::Reflect(FieldVisitor& v) {
  v.Visit("Shell", Shell);
  v.Visit("Spacing", Spacing);
}

void CarHullMesh::OnLoaded() {
  // Shape.Check runs in the shell's OnLoaded, not here, so the shell has to load first for the
  // hull to see the corrected outline.
  if (const CarShape* shape = ShellShape("CarHullMesh", Name, Shell)) MakeCarHull(*this, *shape, Spacing);
}

void CarPanelMesh::Reflect(FieldVisitor& v) {
  v.Visit("Shell", Shell);
  v.Visit("Face", Panel.Face);
  v.Visit("Min", Panel.Min);
  v.Visit("Max", Panel.Max);
  v.Visit("Lift", Panel.Lift);
  v.Visit("Thickness", Panel.Thickness);
}

void CarPanelMesh::OnLoaded() {
  // The panel's settings are checked even when the shell is unusable, so one load can log both
  // errors.
  if (const std::string issues = MeshGeneratorChecks::Panel(Panel); !issues.empty()) Log::Error("CarPanelMesh \"{}\": {}", Name, issues);
  if (const CarShape* shape = ShellShape("CarPanelMesh", Name, Shell)) MakeCarPanel(*this, *shape, Panel);
}

}  // namespace Engine
