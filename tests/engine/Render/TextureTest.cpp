/*
 * Texture assets are written as small JSON files, loaded through the asset store and examined
 * pixel by pixel. Pixels come from a generator, from an image file below the content root or from
 * SetPixels(). A bad field costs one error line and still leaves a texture to draw with: a clamped
 * value is used, and a source that cannot be used gives a single white pixel. A version number
 * grows when the pixels are replaced, while a refused SetPixels() leaves it as it was.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/Texture.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class TextureTest : public TorvanTest::SceneTest {
 protected:
  // `fields` is the inside of a JSON object without its braces. It follows a comma, so it must
  // hold at least one field.
  Texture* Load(const std::string& name, const std::string& fields) {
    WriteContent(name, R"({"type": "Texture", )" + fields + "}");
    return RuntimeRef().Assets().Load<Texture>(name);
  }

  /// A TGA file of `width` × `height` (each below 256) pixels; `rgba` is top row first.
  void WriteTga(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba) {
    // Opening an ofstream does not create missing directories.
    std::filesystem::create_directories((_Content / name).parent_path());
    std::ofstream out(_Content / name, std::ios::binary);
    // Width and height take two bytes each in the header, low byte first. The high bytes are
    // written as 0, hence the limit of 255.
    const auto w = static_cast<std::uint8_t>(width);
    const auto h = static_cast<std::uint8_t>(height);
    // Uncompressed true colour, 32 bits a pixel, 8 of them alpha, top row first.
    const std::uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, w, 0, h, 0, 32, 0x28};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // Testing i + 3 keeps the reads inside the vector and skips an incomplete last pixel. The file
    // stores blue first, so opaque red, 255 0 0 255, is written as 0 0 255 255.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
      const char bgra[4] = {static_cast<char>(rgba[i + 2]), static_cast<char>(rgba[i + 1]), static_cast<char>(rgba[i]),
                            static_cast<char>(rgba[i + 3])};
      out.write(bgra, 4);
    }
  }
};

// Generator fields with the alpha bounds their 32 by 32 picture must meet.
struct ShapeCase {
  const char* Fields;
  float CentreAlpha;  // at least
  float EdgeAlpha;    // at most, at the middle of the left edge
};

TEST_F(TextureTest, GeneratedTexturesAreOpaqueInTheMiddleAndFadeToTheirEdge) {
  const ShapeCase cases[] = {
      {R"("Generator": "SoftParticle", "Size": 32, "Softness": 0.5)", 0.99f, 0.02f},
      {R"("Generator": "SmokePuff", "Size": 32, "Softness": 0.5)", 0.4f, 0.02f},
      {R"("Generator": "TyreMark", "Size": 32, "Softness": 0.3)", 0.4f, 0.05f},
  };
  int index = 0;
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.Fields);
    const Texture* texture = Load("textures/shape" + std::to_string(index++), c.Fields);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->Width(), 32);
    ASSERT_EQ(texture->Height(), 32);
    // In a picture 32 pixels wide, (16, 16) lies just past the centre and (0, 16) halfway down the
    // left edge.
    EXPECT_GE(texture->PixelAt(16, 16).a, c.CentreAlpha);
    EXPECT_LE(texture->PixelAt(0, 16).a, c.EdgeAlpha);
  }
  EXPECT_FALSE(_Log.HasError(""));
}

TEST_F(TextureTest, ATyreMarkTilesAlongItsLengthWithoutASeam) {
  const Texture* mark = Load("textures/mark", R"("Generator": "TyreMark", "Size": 64, "Seed": 7)");
  ASSERT_NE(mark, nullptr);
  float seam = 0;   // the last row against the first, as a tiled strip joins them
  float inner = 0;  // two neighbouring rows inside the picture
  for (int x = 0; x < 64; ++x) {
    seam = std::max(seam, std::abs(mark->PixelAt(x, 63).a - mark->PixelAt(x, 0).a));
    inner = std::max(inner, std::abs(mark->PixelAt(x, 31).a - mark->PixelAt(x, 32).a));
  }
  // Rows 63 and 0 become neighbours when the strip repeats. Their largest step may exceed the one
  // between rows 31 and 32 by two 8-bit levels, so ordinary variation in the pattern does not
  // count as a seam.
  EXPECT_LE(seam, inner + 2.0f / 255);
}

TEST_F(TextureTest, TheSameFieldsGiveTheSamePixelsAndTheSeedVariesNoise) {
  // The names differ, so a and b are two assets generated separately and not one asset loaded
  // twice.
  const Texture* a = Load("textures/a", R"("Generator": "SmokePuff", "Size": 16, "Seed": 4)");
  const Texture* b = Load("textures/b", R"("Generator": "SmokePuff", "Size": 16, "Seed": 4)");
  const Texture* c = Load("textures/c", R"("Generator": "SmokePuff", "Size": 16, "Seed": 5)");
  ASSERT_TRUE(a && b && c);
  const std::vector<std::uint8_t> pa(a->Pixels().begin(), a->Pixels().end());
  EXPECT_EQ(pa, std::vector<std::uint8_t>(b->Pixels().begin(), b->Pixels().end()));
  EXPECT_NE(pa, std::vector<std::uint8_t>(c->Pixels().begin(), c->Pixels().end()));
}

TEST_F(TextureTest, AFileIsDecodedTopRowFirst) {
  // Red, green over blue, white with half alpha.
  WriteTga("textures/files/quad.tga", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
  const Texture* texture = Load("textures/quad", R"("File": "textures/files/quad.tga")");
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->Width(), 2);
  ASSERT_EQ(texture->Height(), 2);
  EXPECT_EQ(texture->PixelAt(0, 0), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(texture->PixelAt(1, 0), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(texture->PixelAt(0, 1), glm::vec4(0, 0, 1, 1));
  // The alpha byte 128 reads as 128 / 255, about 0.502, hence the tolerance.
  EXPECT_NEAR(texture->PixelAt(1, 1).a, 0.5f, 0.01f);
  EXPECT_FALSE(_Log.HasError(""));
}

// Regression: the containment check once looked at the name, not at the file a link leads to.
TEST_F(TextureTest, AnImageLinkedFromOutsideTheContentIsNotOpened) {
  WriteTga("../outside-texture.tga", 1, 1, {255, 0, 0, 255});
  // A relative link target would be resolved from the directory of the link, so the path is made
  // absolute and its ".." removed.
  const auto outside = std::filesystem::weakly_canonical(_Content / "../outside-texture.tga");
  std::filesystem::create_directories(_Content / "textures");
  std::filesystem::create_symlink(outside, _Content / "textures/linked.tga");
  const Texture* texture = Load("textures/linked", R"("File": "textures/linked.tga")");
  // The file lies outside the content directory and is removed by hand, before the ASSERT below
  // can leave the test early.
  std::filesystem::remove(outside);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 1);
  EXPECT_EQ(texture->PixelAt(0, 0), glm::vec4(1, 1, 1, 1)) << "the plain white fallback, not the red outside";
  EXPECT_TRUE(_Log.HasError("File \"textures/linked.tga\" leaves the content root"));
}

// Fields with one fault, and a part of the error line they must give.
struct BadCase {
  const char* Fields;
  const char* Error;
  int Width;  // what is left to draw with
};

TEST_F(TextureTest, BadFieldsAreOneErrorLineAndTheTextureStaysUsable) {
  // A value out of range is clamped and the picture is still generated at its size; an unusable
  // source leaves the 1 by 1 fallback.
  const BadCase cases[] = {
      {R"("Generator": "SoftParticle", "Size": 100000)", "Size 100000 clamped to 1024", 1024},
      {R"("Generator": "SoftParticle", "Size": 16, "Softness": -1)", "Softness -1 clamped to 0", 16},
      {R"("Generator": "Sparkle")", "Generator: expected one of None, SoftParticle", 1},
      {R"("File": "../outside.png")", "File \"../outside.png\" leaves the content root", 1},
      {R"("File": "/etc/hostname.png")", "leaves the content root", 1},
      {R"("File": "textures/missing.png")", "File \"textures/missing.png\" not found", 1},
      {R"("File": "textures/files/notes.txt")", "is not a .png, .jpg, .jpeg, .tga or .bmp file", 1},
      {R"("File": "textures/files/broken.png")", "File \"textures/files/broken.png\" cannot be decoded", 1},
      {R"("File": "textures/files/dot.tga", "Generator": "SmokePuff")", "File and Generator are both set", 1},
  };
  // WriteTga() comes first because it creates textures/files, which the two streams below need.
  // The image itself is valid, so setting File and Generator together is the only fault in its
  // case.
  WriteTga("textures/files/dot.tga", 1, 1, {10, 20, 30, 255});
  std::ofstream(_Content / "textures/files/broken.png") << "not an image";
  std::ofstream(_Content / "textures/files/notes.txt") << "not an image either";
  int index = 0;
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.Fields);
    _Log.Clear();
    const std::string name = "textures/bad" + std::to_string(index++);
    const Texture* texture = Load(name, c.Fields);
    ASSERT_NE(texture, nullptr);
    // The message is built only when the count is not 1, so a list that is not empty has a second
    // entry to show.
    ASSERT_EQ(_Log.Errors().size(), 1u) << (_Log.Errors().empty() ? "" : _Log.Errors()[1]);
    EXPECT_NE(_Log.Errors()[0].find(c.Error), std::string::npos) << _Log.Errors()[0];
    EXPECT_NE(_Log.Errors()[0].find(name), std::string::npos) << _Log.Errors()[0];
    EXPECT_EQ(texture->Width(), c.Width);
    // The pictures are square with four bytes a pixel: 16 by 16 makes 1024 bytes.
    EXPECT_EQ(texture->Pixels().size(), static_cast<std::size_t>(c.Width * c.Width * 4));
  }
}

TEST_F(TextureTest, PixelsMadeInCodeMoveTheVersionAndBadSizesAreRefused) {
  Texture texture;
  const std::uint64_t before = texture.Version();
  ASSERT_TRUE(texture.SetPixels(std::vector<std::uint8_t>(2 * 3 * 4, 7), 2, 3));
  EXPECT_GT(texture.Version(), before);
  const std::uint64_t set = texture.Version();
  // 2 by 2 pixels need 16 bytes.
  EXPECT_FALSE(texture.SetPixels(std::vector<std::uint8_t>(15, 0), 2, 2));  // one byte short
  EXPECT_FALSE(texture.SetPixels({}, 0, 0));
  EXPECT_FALSE(texture.SetPixels(std::vector<std::uint8_t>(8 * 4, 0), 8, -1));
  EXPECT_EQ(_Log.Errors().size(), 3u);
  EXPECT_EQ(texture.Version(), set);  // unchanged
  EXPECT_EQ(texture.Height(), 3);
  texture.Generator = TextureGenerator::SoftParticle;
  texture.Size = 8;
  // Rebuild() replaces the pixels set by hand with generated ones. The version must move here too,
  // so that a holder of the old number can tell.
  texture.Rebuild();
  EXPECT_GT(texture.Version(), set);
  EXPECT_EQ(texture.Width(), 8);
}

}  // namespace
