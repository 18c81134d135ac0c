#pragma once
// GPU copies of textures: uploaded on first use, uploaded again when the texture's Version
// moves, dropped once nothing has drawn with them for a while.

#include <cstdint>
#include <unordered_map>

#include <epoxy/gl.h>

namespace Engine {
class Texture;
}

namespace EngineBackends {

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The GL texture of `texture` as of its current Version (and Repeat setting), mipmapped.
  GLuint Get(const Engine::Texture& texture);
  /// Uploads since the last EndFrame, for the renderer's statistics.
  int Uploads() const { return _Uploads; }
  /// Ends a frame: copies not asked for during the last `framesUnused` frames are freed.
  void EndFrame(std::uint32_t framesUnused = 240);

 private:
  struct Entry {
    GLuint Id = 0;
    std::uint64_t Version = 0;
    std::uint64_t LastFrame = 0;
    bool Repeat = false;
  };
  void Upload(const Engine::Texture& texture, Entry& entry);

  // Keyed by instance id: ids are never reused, so a new texture at a freed address is never
  // mistaken for the old one.
  std::unordered_map<std::uint64_t, Entry> _Entries;
  std::uint64_t _Frame = 0;
  int _Uploads = 0;
};

}  // namespace EngineBackends
