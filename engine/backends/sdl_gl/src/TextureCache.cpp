#include "TextureCache.h"

#include "CacheEviction.h"
#include "Engine/Render/Texture.h"

namespace EngineBackends {

TextureCache::~TextureCache() {
  for (auto& [id, entry] : _Entries) glDeleteTextures(1, &entry.Id);
}

GLuint TextureCache::Get(const Engine::Texture& texture) {
  Entry& entry = _Entries[texture.InstanceId()];
  entry.LastFrame = _Frame;
  if (entry.Id == 0 || entry.Version != texture.Version() || entry.Repeat != texture.Repeat) Upload(texture, entry);
  return entry.Id;
}

void TextureCache::Upload(const Engine::Texture& texture, Entry& entry) {
  if (entry.Id == 0) glGenTextures(1, &entry.Id);
  // Unit 0 is the one every draw binds its own texture to, so nothing bound elsewhere is lost.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, entry.Id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row 0 is the image's top and lands at t = 0, which is where the draws put v = 0.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture.Pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = texture.Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glBindTexture(GL_TEXTURE_2D, 0);
  entry.Version = texture.Version();
  entry.Repeat = texture.Repeat;
  ++_Uploads;
}

void TextureCache::EndFrame(std::uint32_t framesUnused) {
  _Uploads = 0;
  EvictUnused(_Entries, _Frame, framesUnused, [](Entry& entry) { glDeleteTextures(1, &entry.Id); });
}

}  // namespace EngineBackends
