/*
 * Submits its text to the render world after each update, placed and turned by the object's
 * transform.
 */
#include "Engine/Render/TextMesh.h"

#include "Engine/Render/RenderWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

void TextMesh::Reflect(FieldVisitor& visitor) {
  Component::Reflect(visitor);
  visitor.Visit("Text", Text);
  visitor.Visit("Size", Size);
  visitor.Visit("Color", Color);
}

void TextMesh::OnAfterUpdate() {
  // Fully transparent text would show nothing, so it is not submitted.
  if (Text.empty() || Color.a <= 0) return;
  const Transform& transform = GetTransform();
  GetScene().GetRuntime().Render().SubmitText3D(transform.Position(), transform.Rotation(), Text, Size, Color);
}

}  // namespace Engine
