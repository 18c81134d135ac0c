// Fuzz target: one glTF document through the model import. Files it names are refused, so all it
// has is what is inline (data: URIs); whatever the bytes, the import returns an error or a model.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Render/GltfModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Engine::LogCapture quiet(true);
  const Engine::GltfFileReader noFiles = [](const std::string&, std::vector<unsigned char>&, std::string& why) {
    why = "no files while fuzzing";
    return false;
  };
  Engine::GltfModel model;
  std::string error;
  if (model.Import(std::string_view(reinterpret_cast<const char*>(data), size), noFiles, error)) {
    for (const Engine::GltfNode& node : model.Nodes()) model.FindPart(node.Path);
  }
  return 0;
}
