/*
 * Checks the geometry under the UI: where RectTransforms land on screen, how a canvas scales with
 * the screen, and which part of the unit square a fill covers. The layout tests build widgets
 * under a canvas authored at 1280 x 720, read their screen rectangles, change the screen size and
 * read them again, with no frame run in between. The fill tests need no runtime; they call
 * FillShape and judge the returned polygon by its area and by one point inside and one outside it.
 * Layout offsets and fill shapes have y up, while screen rectangles have y down.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/UI/FillShape.h"
#include "UiFixture.h"

using namespace Engine;

namespace {

class UiLayoutTest : public TorvanTest::UiTest {};

// Compares in pixels with a small tolerance, as scaling and rotation leave rounding errors; the
// name tells which table row failed.
void ExpectRect(const UiRect& actual, glm::vec2 min, glm::vec2 max, const char* name) {
  EXPECT_NEAR(actual.Min.x, min.x, 1e-3f) << name;
  EXPECT_NEAR(actual.Min.y, min.y, 1e-3f) << name;
  EXPECT_NEAR(actual.Max.x, max.x, 1e-3f) << name;
  EXPECT_NEAR(actual.Max.y, max.y, 1e-3f) << name;
}

struct LayoutCase {
  const char* Name;
  TorvanTest::UiPlacement At;
  glm::vec3 Scale{1};
  float RollDegrees = 0;
  // Screen rectangles (px, origin top-left, y down) at 1280 x 720 and at 1920 x 1080.
  glm::vec2 Min720, Max720, Min1080, Max1080;
};

TEST_F(UiLayoutTest, AnchorsPivotsAndSizesPlaceWidgetsAtBothResolutions) {
  // Taking the bottom-right row: the corner (1280, 720) moved by (-20, 20) with y up gives (1260,
  // 700), and a size of 100 x 50 puts the minimum at (1160, 650). When stretched, SizeDelta is
  // added to the anchored span, so 1280 - 40 = 1240 px, centred, runs from 20 to 1260. At 1080
  // each number is 1.5 times as large.
  const LayoutCase cases[] = {
      {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, {1, 1, 1}, 0,
       {540, 310}, {740, 410}, {810, 465}, {1110, 615}},
      {"bottom-right corner", {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {100, 50}}, {1, 1, 1}, 0,
       {1160, 650}, {1260, 700}, {1740, 975}, {1890, 1050}},
      {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 50}}, {1, 1, 1}, 0,
       {10, 10}, {60, 60}, {15, 15}, {90, 90}},
      {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}}, {1, 1, 1}, 0,
       {20, 20}, {1260, 700}, {30, 30}, {1890, 1050}},
      {"scaled about its pivot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, {2, 2, 1}, 0,
       {440, 260}, {840, 460}, {660, 390}, {1260, 690}},
      {"turned a quarter", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, {1, 1, 1}, 90,
       {590, 260}, {690, 460}, {885, 390}, {1035, 690}},
  };
  SceneObject& canvas = MakeCanvas().GetSceneObject();
  std::vector<RectTransform*> widgets;
  for (const LayoutCase& c : cases) {
    RectTransform& w = MakeWidget(c.Name, canvas, c.At);
    w.GetTransform().SetLocalScale(c.Scale);
    // Rolls about the pivot. At 90 degrees the 200 x 100 widget takes up 100 x 200 px around the
    // same centre, since ScreenRect is aligned to the screen axes.
    w.GetTransform().SetLocalRotation(AngleAxis(c.RollDegrees, Forward));
    widgets.push_back(&w);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ExpectRect(widgets[i]->ScreenRect(), cases[i].Min720, cases[i].Max720, cases[i].Name);
  }
  // The same widgets are measured again, so their rectangles must follow the new size at once
  // rather than keep the earlier result.
  Ui().SetScreenSize({1920, 1080});
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ExpectRect(widgets[i]->ScreenRect(), cases[i].Min1080, cases[i].Max1080, cases[i].Name);
  }
}

TEST_F(UiLayoutTest, ChildrenLayOutInTheirParentsRectangle) {
  SceneObject& canvas = MakeCanvas().GetSceneObject();
  RectTransform& panel = MakeWidget("Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
  SceneObject& plain = GetScene().CreateObject("Group", &panel.GetTransform());  // no rect: passed through
  // With zero SizeDelta the anchors alone set the size. The left half of the panel's 440..840 is
  // 440..640, although the direct parent has no rectangle of its own.
  RectTransform& left = MakeWidget("LeftHalf", plain, {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}});
  ExpectRect(panel.ScreenRect(), {440, 260}, {840, 460}, "panel");
  ExpectRect(left.ScreenRect(), {440, 260}, {640, 460}, "left half");
  Ui().SetScreenSize({1920, 1080});
  ExpectRect(left.ScreenRect(), {660, 390}, {960, 690}, "left half at 1080");
  // A rotated widget takes points inside its turned rectangle only.
  left.GetTransform().SetLocalRotation(AngleAxis(45, Forward));
  // At 1080 the widget is a 300 x 300 px square with this corner at (660, 690). Screen y runs
  // down, so the negative offsets below point upwards.
  const glm::vec2 pivot = left.ScreenCorners()[0];  // pivot (0, 0) is the bottom-left corner
  EXPECT_TRUE(left.ContainsScreenPoint(pivot + glm::vec2(0, -50)));  // up the turned side
  // Unturned, the square would contain this point. Turned by 45 degrees, its lower side climbs one
  // pixel per pixel, so 100 px across it is already 100 px up and a height of 10 lies below it. A
  // turn the other way would swap both results.
  EXPECT_FALSE(left.ContainsScreenPoint(pivot + glm::vec2(100, -10)));
  // A NaN coordinate counts as outside.
  EXPECT_FALSE(left.ContainsScreenPoint({std::nanf(""), 0}));
}

TEST_F(UiLayoutTest, CanvasScaleFollowsTheScreen) {
  Canvas& canvas = MakeCanvas();
  struct Case {
    glm::vec2 Screen;
    CanvasScaleMode Mode;
    float Match;
    float Scale;
  };
  // At 2560 x 720 the width ratio is 2 and the height ratio is 1. Match 0 takes the width, 1 takes
  // the height, and 0.5 blends them geometrically: the square root of 2 times 1, about 1.414.
  const Case cases[] = {
      {{1280, 720}, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1},
      {{1920, 1080}, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1.5f},
      {{2560, 720}, CanvasScaleMode::ScaleWithScreenSize, 0.5f, std::sqrt(2.0f)},
      {{2560, 720}, CanvasScaleMode::ScaleWithScreenSize, 1, 1},
      {{2560, 720}, CanvasScaleMode::ScaleWithScreenSize, 0, 2},
      {{1920, 1080}, CanvasScaleMode::ConstantPixelSize, 0.5f, 2},
  };
  // Set for all rows, so the ScaleWithScreenSize rows also show that this factor is ignored in
  // that mode.
  canvas.ScaleFactor = 2;
  for (const Case& c : cases) {
    Ui().SetScreenSize(c.Screen);
    canvas.ScaleMode = c.Mode;
    canvas.MatchWidthOrHeight = c.Match;
    EXPECT_NEAR(canvas.Scale(), c.Scale, 1e-4f) << c.Screen.x << "x" << c.Screen.y;
    // The canvas size is in its own units, so multiplied by the scale it must give back the screen
    // width.
    EXPECT_NEAR(canvas.Size().x * canvas.Scale(), c.Screen.x, 1e-2f);
  }
  // The size expected next is that of the table's last row, so a row added at the end changes it.
  Ui().SetScreenSize({0, 720});  // refused: the last size stays
  EXPECT_EQ(Ui().ScreenSize(), glm::vec2(1920, 1080));
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

// ---- fills ----

float Area(const std::vector<glm::vec2>& fan) {
  // Sums the cross products of neighbouring corners, which gives twice the signed area; the modulo
  // closes the outline. The sign depends on the winding, so it is dropped at the end. An empty fan
  // has area 0.
  float twice = 0;
  for (std::size_t i = 0; i < fan.size(); ++i) {
    const glm::vec2 a = fan[i], b = fan[(i + 1) % fan.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) * 0.5f;
}

bool FanContains(const std::vector<glm::vec2>& fan, glm::vec2 p) {
  // Cross product of the edge and the vector to q: its sign tells on which side of the edge q
  // lies.
  const auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 q) {
    return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
  };
  // Splits the fan into triangles that share its first point. Writing i + 1 < size avoids unsigned
  // wrap-around on an empty fan, which contains nothing.
  for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
    const float s0 = side(fan[0], fan[i], p), s1 = side(fan[i], fan[i + 1], p), s2 = side(fan[i + 1], fan[0], p);
    // Accepts either winding, and a point on an edge counts as inside.
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
  }
  return false;
}

TEST(UiFillTest, FilledShapeCoversTheFilledFraction) {
  struct Case {
    const char* Name;
    FillMethod Method;
    float Amount;
    int Origin;
    bool Clockwise;
    float Area;
    glm::vec2 Inside, Outside;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Bars start at the left or bottom for origin 0 and at the opposite side for 1; radial origins
  // 0, 1 and 2 are bottom, right and top. The bar from the top at 0.6 covers y from 0.4 to 1. An
  // eighth anticlockwise from the bottom is the triangle from the centre to (0.5, 0) and (1, 0),
  // with area 0.125.
  const Case cases[] = {
      {"none ignores the amount", FillMethod::None, 0.3f, 0, true, 1, {0.9f, 0.9f}, {2, 2}},
      {"bar from the left", FillMethod::Horizontal, 0.25f, 0, true, 0.25f, {0.2f, 0.5f}, {0.3f, 0.5f}},
      {"bar from the right", FillMethod::Horizontal, 0.25f, 1, true, 0.25f, {0.8f, 0.5f}, {0.7f, 0.5f}},
      {"bar from the top", FillMethod::Vertical, 0.6f, 1, true, 0.6f, {0.5f, 0.5f}, {0.5f, 0.3f}},
      {"quarter clockwise from the bottom", FillMethod::Radial360, 0.25f, 0, true, 0.25f, {0.25f, 0.25f},
       {0.75f, 0.25f}},
      {"eighth anticlockwise from the bottom", FillMethod::Radial360, 0.125f, 0, false, 0.125f, {0.7f, 0.1f},
       {0.3f, 0.1f}},
      {"half clockwise from the top", FillMethod::Radial360, 0.5f, 2, true, 0.5f, {0.9f, 0.5f}, {0.1f, 0.5f}},
      {"three quarters anticlockwise from the right", FillMethod::Radial360, 0.75f, 1, false, 0.75f, {0.25f, 0.25f},
       {0.75f, 0.25f}},
      {"over-full is full", FillMethod::Radial360, 1.5f, 0, true, 1, {0.1f, 0.1f}, {2, 2}},
      {"unknown origin reads as the first", FillMethod::Horizontal, 0.5f, 7, true, 0.5f, {0.1f, 0.5f}, {0.9f, 0.5f}},
  };
  for (const Case& c : cases) {
    const auto fan = FillShape(c.Method, c.Amount, c.Origin, c.Clockwise);
    EXPECT_NEAR(Area(fan), c.Area, 1e-4f) << c.Name;
    EXPECT_TRUE(FanContains(fan, c.Inside)) << c.Name;
    EXPECT_FALSE(FanContains(fan, c.Outside)) << c.Name;
  }
  // Zero and NaN amounts both give an empty fan rather than a degenerate polygon.
  EXPECT_TRUE(FillShape(FillMethod::Radial360, 0, 0, true).empty());
  EXPECT_TRUE(FillShape(FillMethod::Horizontal, nan, 0, true).empty());
}

TEST(FillShapeTest, RoundImagesFillTheInscribedEllipse) {
  const float circle = 3.14159265f * 0.25f;  // area of the inscribed circle of the unit square
  const struct {
    const char* Name;
    FillMethod Method;
    float Amount;
    int Origin;
    bool Clockwise;
    float Area;
    glm::vec2 Inside, Outside;
  } cases[] = {
      {"whole", FillMethod::None, 1, 0, true, circle, {0.5f, 0.9f}, {0.05f, 0.05f}},
      {"quarter clockwise from the bottom", FillMethod::Radial360, 0.25f, 0, true, circle / 4, {0.3f, 0.3f},
       {0.7f, 0.3f}},
      {"three quarters of a dial", FillMethod::Radial360, 0.75f, 0, true, circle * 0.75f, {0.5f, 0.9f}, {0.7f, 0.3f}},
  };
  for (const auto& c : cases) {
    const auto fan = FillShape(c.Method, c.Amount, c.Origin, c.Clockwise, true);
    // The 48-sided polygon has area 6 * sin(7.5 degrees), about 0.783, against 0.785 for the
    // circle, so a tolerance of 0.01 leaves room for that gap.
    EXPECT_NEAR(Area(fan), c.Area, 0.01f) << c.Name;  // a polygon of 48 sides per turn
    EXPECT_TRUE(FanContains(fan, c.Inside)) << c.Name;
    // In the first row the outside point is near a corner of the square, about 0.64 from the
    // centre and so beyond the radius of 0.5; a square fill would fail here.
    EXPECT_FALSE(FanContains(fan, c.Outside)) << c.Name;
  }
  EXPECT_TRUE(FillShape(FillMethod::Radial360, 0, 0, true, true).empty());
}

}  // namespace
