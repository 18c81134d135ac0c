/*
 * Checks how painted terrain is turned into a grid of ground types and how a position is looked up
 * in it. Baking picks the heaviest layer of each cell and stores the grid with its steps on the
 * component; a lookup turns a position into a cell, the cell into a layer, and the layer into a
 * config, with the default wherever one of these steps finds nothing. The grid is kept as hex text
 * in content files, so the tests also cover that text, copies of a baked object and the bake
 * command that edits a file in place.
 */
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Engine/Scene/SceneObject.h"
#include "Commands.h"
#include "SceneFixture.h"
#include "vehicles/TerrainGroundEntity.h"

using Torvan::TerrainGroundEntity;

namespace {

TEST(TerrainGridTextTest, CellsRoundTripAsHexAndMalformedTextIsRefused) {
  // The values sit at the edges of the two-digit form: 15 needs its leading zero and 16 is the
  // first to use the upper digit. Encoding writes lower case, while decoding takes either.
  const std::vector<std::uint8_t> cells{0, 15, 16, 255};
  EXPECT_EQ(TerrainGroundEntity::EncodeCells(cells), "000f10ff");
  std::vector<std::uint8_t> decoded;
  ASSERT_TRUE(TerrainGroundEntity::DecodeCells("000F10ff", decoded));
  EXPECT_EQ(decoded, cells);
  // One odd length, one bad second digit and one bad first digit. The last has good digits after
  // the bad ones, so a decoder that wrote as it read could spoil the output.
  for (const char* bad : {"0", "0g", "zz00"}) EXPECT_FALSE(TerrainGroundEntity::DecodeCells(bad, decoded)) << bad;
  EXPECT_EQ(decoded, cells) << "a refused text leaves the cells alone";
}

// 8 × 8 m in 2 m cells, corner at (10, 0, -4). Layer 1 covers x < 4 m, layer 2 the far corner
// x >= 4 m, z >= 6 m, layer 0 the rest. Grounds are listed for layers 0 and 2 (twice), not 1.
class TerrainGroundEntityTest : public TorvanTest::SceneTest {
 protected:
  // Resolution counts the grid points, so 5 of them over 8 m make four cells of 2 m each way. The
  // level is loaded unbaked; a test that needs the grid bakes it itself.
  void SetUp() override {
    WriteContent("terrain/t", R"({"type": "TerrainData", "Resolution": 5, "Size": [8, 1, 8],
        "Layers": ["a", "b", "c"],
        "Paint": [{"Layer": 1, "Min": [0, 0], "Max": [4, 8]}, {"Layer": 2, "Min": [4, 6], "Max": [8, 8]}]})");
    WriteContent("terrain/flat", R"({"type": "TerrainData", "Resolution": 5, "Size": [8, 1, 8]})");
    // Two weights for each of the 2 × 2 cells. The file runs along x first, whereas the baked grid
    // runs along z first, so the second pair here ends up as the third cell.
    WriteContent("terrain/weights", R"({"type": "TerrainData", "Resolution": 3, "Size": [4, 1, 4], "Layers": ["a", "b"],
        "Weights": [0, 0,  0.5, 0.5,  0.2, 0.8,  1, 0]})");
    WriteContent("scenes", R"({"scenes": ["level"]})");
    WriteContent("level", R"({"type": "Scene", "objects": [{"name": "Terrain", "position": [10, 0, -4], "components": [
        {"type": "TerrainCollider", "Data": "terrain/t"},
        {"type": "TerrainGroundEntity", "DefaultConfig": {"Caption": "Default"}, "GroundConfigs": [
          {"Caption": "A", "TextureIndex": 0, "GroundConfig": {"Caption": "A"}},
          {"Caption": "C", "TextureIndex": 2, "GroundConfig": {"Caption": "C"}},
          {"Caption": "C again", "TextureIndex": 2, "GroundConfig": {"Caption": "C again"}}]}]}]})");
    Restart();
    ASSERT_TRUE(RuntimeRef().LoadScene("level"));
    _Entity = GetScene().Find("Terrain")->GetComponent<TerrainGroundEntity>();
  }

  // The collider with its data is added before the ground component, which takes its layers from
  // it.
  TerrainGroundEntity& EntityOn(const char* data) {
    Engine::SceneObject& object = GetScene().CreateObject(data);
    object.AddComponent<Engine::TerrainCollider>()->Data = RuntimeRef().Assets().Load<Engine::TerrainData>(data);
    return *object.AddComponent<TerrainGroundEntity>();
  }

  TerrainGroundEntity* _Entity = nullptr;
};

TEST_F(TerrainGroundEntityTest, ADuplicateLayerIsLoggedOnceAndTheFirstEntryKept) {
  EXPECT_EQ(_Log.ErrorCountContaining("[TerrainGroundDetection.GroundConfigs] The value [2] is already in the dictionary"), 1u);
  // Loading the level must log nothing but the duplicate. Tests that count errors of their own
  // therefore clear the log first.
  EXPECT_EQ(_Log.Errors().size(), 1u);
  ASSERT_EQ(_Entity->GroundConfigsDictionary().size(), 2u);
  // Index 1 is the first of the two entries for layer 2; the later one must not replace it.
  EXPECT_EQ(_Entity->GroundConfigsDictionary().at(2), _Entity->GroundConfigs[1].GroundConfig);
  EXPECT_EQ(_Entity->TerrainPos(), glm::vec3(10, 0, -4));
}

TEST_F(TerrainGroundEntityTest, UnbakedEveryPositionIsTheDefault) {
  // This position lies on layer 2, which has a config, yet without a grid the default is all that
  // can be given.
  EXPECT_EQ(_Entity->GetGroundConfig({15, 0, 3}), _Entity->DefaultConfig);
  EXPECT_EQ(_Entity->GetGroundConfig({11, 0, -3}), _Entity->DefaultConfig);
}

TEST_F(TerrainGroundEntityTest, TheBakedGridGivesTheGroundOfTheDominantLayerUnderAPosition) {
  ASSERT_TRUE(_Entity->CacheDominantTextures());
  EXPECT_TRUE(_Log.HasInfo("Dominant textures cached"));
  EXPECT_FLOAT_EQ(_Entity->StepX, 2);
  EXPECT_FLOAT_EQ(_Entity->StepZ, 2);
  // Four cells of two digits for each step in x. The first two groups are the half painted with
  // layer 1; in the other two only the last cell, from z = 6 m, has layer 2.
  EXPECT_EQ(TerrainGroundEntity::EncodeCells(_Entity->DominateTextures), "01010101" "01010101" "00000002" "00000002");

  // The baked data travels with the object: a clone built from it answers the same.
  auto* clone = GetScene().Instantiate(*_Entity);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Worked for (15, 0, 3): less the corner it is 5 and 7 m, which is cell 2, 3 and index 2 * 4 + 3
  // = 11, layer 2. At z = 4 the offset is 8 m and the cell 4; without a range check, index 12
  // would read the first cell of the next row and answer A.
  const struct {
    glm::vec3 Position;
    const char* Caption;
  } cases[] = {
      {{15, 0, -3}, "A"},
      {{15, 0, 3}, "C"},        // the first entry for layer 2
      {{11, 0, -3}, "Default"}, // layer 1 has no entry
      {{18, 0, 0}, "Default"},  // on the far x edge
      {{15, 0, 4}, "Default"},  // on the far z edge: must not wrap into the next row
      {{8, 0, 0}, "Default"},   // one cell before the corner
      {{nan, 0, 0}, "Default"},
  };
  // The original and its clone go through the same cases, so a grid or step lost in copying shows
  // up as a wrong caption.
  for (TerrainGroundEntity* entity : {_Entity, clone}) {
    for (const auto& c : cases) {
      EXPECT_EQ(entity->GetGroundConfig(c.Position)->Caption, c.Caption) << c.Position.x << ", " << c.Position.z;
    }
  }
}

TEST_F(TerrainGroundEntityTest, TheFirstHeaviestLayerWinsAndAnEmptyCellIsLayerZero) {
  TerrainGroundEntity& entity = EntityOn("terrain/weights");
  ASSERT_TRUE(entity.CacheDominantTextures());
  // Cells at x × width + z: (0,0) all zero, (0,1) 0.2/0.8, (1,0) a tie, (1,1) layer 0.
  EXPECT_EQ(entity.DominateTextures, (std::vector<std::uint8_t>{0, 1, 0, 0}));
}

TEST_F(TerrainGroundEntityTest, BakingNeedsATerrainWithPaintedLayers) {
  // Drops the duplicate-layer error logged while the level was loaded.
  _Log.Clear();
  EXPECT_FALSE(EntityOn("terrain/flat").CacheDominantTextures());
  EXPECT_TRUE(_Log.HasError("has no painted layers"));
  Engine::SceneObject& bare = GetScene().CreateObject("Bare");
  _Log.Clear();
  EXPECT_FALSE(bare.AddComponent<TerrainGroundEntity>()->CacheDominantTextures());
  EXPECT_EQ(_Log.ErrorCountContaining("no TerrainCollider"), 1u);
}

TEST_F(TerrainGroundEntityTest, AGridBakedForAnotherTerrainIsRefusedAtCreation) {
  // Nine cells would suit a 3 × 3 grid, but this terrain has 4 × 4. The wrong grid is put on the
  // original and checked when the clone is created from it.
  _Entity->DominateTextures.assign(9, 1);
  _Entity->StepX = _Entity->StepZ = 2;
  _Log.Clear();
  auto* clone = GetScene().Instantiate(*_Entity);
  EXPECT_TRUE(_Log.HasError("the baked grid does not fit the terrain"));
  EXPECT_EQ(clone->GetGroundConfig({11, 0, -3}), clone->DefaultConfig);
}

// `torvan bake-ground` writes the grid into the file itself and leaves everything else as it was.
TEST_F(TerrainGroundEntityTest, TheBakeCommandWritesTheGridIntoTheFileInPlace) {
  // The component has an outdated StepX and lacks the other two fields, so the bake has to replace
  // one value and add the rest. The comments show whether the text around them is kept.
  WriteContent("baked", R"(// comments survive the bake
{"type": "Scene", "objects": [
  {"name": "Terrain", "position": [10, 0, -4], "components": [
    {"type": "TerrainCollider", "Data": "terrain/t"},
    {"type": "TerrainGroundEntity", "StepX": 9 /* stale */}]}]})");
  const auto read = [&] {
    std::ifstream in(_Content / "baked.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  TorvanApp::BakeGroundOptions options{_Content, "baked"};
  ASSERT_EQ(TorvanApp::BakeGround(options), 0);
  const std::string baked = read();
  EXPECT_NE(baked.find("// comments survive the bake"), std::string::npos);
  // The new fields follow StepX directly, before the trailing comment, which keeps its place.
  EXPECT_NE(baked.find(R"("StepX": 2.0, "StepZ": 2.0, "DominateTextures": "01010101010101010000000200000002" /* stale */)"),
            std::string::npos) << baked;
  ASSERT_EQ(TorvanApp::BakeGround(options), 0);
  // The whole text is compared, so a second bake may not add fields again or change any spacing.
  EXPECT_EQ(read(), baked) << "baking again changes nothing";

  WriteContent("scenes", R"({"scenes": ["baked"]})");
  // The runtime is restarted so that the scene is read from the baked file. The entity is then
  // fetched anew, as the one found in SetUp belongs to the earlier scene.
  Restart();
  _Log.Clear();
  ASSERT_TRUE(RuntimeRef().LoadScene("baked"));
  auto* entity = GetScene().Find("Terrain")->GetComponent<TerrainGroundEntity>();
  EXPECT_EQ(TerrainGroundEntity::EncodeCells(entity->DominateTextures), "01010101010101010000000200000002");
  EXPECT_FLOAT_EQ(entity->StepX, 2);
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(TerrainGroundEntityTest, TheBakeCommandRefusesAMissingFileAndATerrainWithoutLayers) {
  WriteContent("flat", R"({"type": "Template", "root": {"name": "Flat", "components": [
      {"type": "TerrainCollider", "Data": "terrain/flat"}, {"type": "TerrainGroundEntity"}]}})");
  _Log.Clear();
  // The command returns 1 for a failure and 0 for success, and each failure must log exactly one
  // error that names its cause.
  EXPECT_EQ(TorvanApp::BakeGround({_Content, "missing"}), 1);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("missing.json"));
  _Log.Clear();
  EXPECT_EQ(TorvanApp::BakeGround({_Content, "flat"}), 1);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("has no painted layers"));
}

}  // namespace
