/*
 * Checks the geometry that turns roll, pitch and yaw in degrees into the faces of a cube drawn on
 * a canvas. The tests follow the data: degrees to radians, rotation of a point, perspective
 * projection, the corners of the cube, then which faces are visible and in what order they are
 * painted. The last test covers the decision whether a new attitude is worth another drawing.
 * Because the conversion uses 3.14 for pi, a nominal 90 degrees is really 89.954, and the expected
 * values and tolerances allow for that.
 */
#include "visualization/cube_scene.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <set>
#include <vector>

namespace zirn {
namespace {

constexpr double kPi = 3.141592653589793;

TEST(CubeScene, DegreesTurnIntoRadiansWith314) {
  EXPECT_DOUBLE_EQ(attitudeRadians(90.0), 1.57);
  EXPECT_DOUBLE_EQ(attitudeRadians(180.0), 3.14);
  EXPECT_DOUBLE_EQ(attitudeRadians(-45.0), -0.785);
  EXPECT_NEAR(attitudeRadians(90.0) * 180.0 / kPi, 89.954, 0.001);
}

struct AxisCase {
  double roll, pitch, yaw;
  Vec3 in, out;
};

class AttitudeTurn : public ::testing::TestWithParam<AxisCase> {};

// 3.14 instead of π leaves the quarter turns 0.05° short: about 8e-4 off.
TEST_P(AttitudeTurn, TurnsAboutFixedAxesRollThenYawThenPitch) {
  const AxisCase& c = GetParam();
  const Vec3 p = rotateByAttitude(c.in, c.roll, c.pitch, c.yaw);
  // A nominal 180 degrees leaves sin(3.14), about 1.6e-3, in a coordinate that an exact turn makes
  // 0, so the 8e-4 of a single quarter turn would be too tight.
  EXPECT_NEAR(p.x, c.out.x, 2e-3);
  EXPECT_NEAR(p.y, c.out.y, 2e-3);
  EXPECT_NEAR(p.z, c.out.z, 2e-3);
}

// The combined rows pin the order. With 90, 0, 90 the roll takes (0, 1, 0) to (0, 0, 1) and the
// yaw takes that to (1, 0, 0); with the yaw first, the point would stay on the y axis and end at
// (0, 0, 1).
INSTANTIATE_TEST_SUITE_P(
    CubeScene, AttitudeTurn,
    ::testing::Values(
        // roll about x: the top tips towards the viewer
        AxisCase{90, 0, 0, {0, 1, 0}, {0, 0, 1}}, AxisCase{90, 0, 0, {0, 0, 1}, {0, -1, 0}},
        // yaw about y: the front turns to the viewer's right
        AxisCase{0, 0, 90, {0, 0, 1}, {1, 0, 0}}, AxisCase{0, 0, 90, {1, 0, 0}, {0, 0, -1}},
        // pitch about z: counter-clockwise on the screen
        AxisCase{0, 90, 0, {1, 0, 0}, {0, 1, 0}}, AxisCase{0, 90, 0, {0, 1, 0}, {-1, 0, 0}},
        // roll first, then yaw about the scene's y axis (not the cube's own)
        AxisCase{90, 0, 90, {0, 1, 0}, {1, 0, 0}}, AxisCase{90, 0, 90, {0, 0, 1}, {0, -1, 0}},
        AxisCase{90, 0, 90, {1, 0, 0}, {0, 0, -1}},
        // all three: Rz · Ry · Rx
        AxisCase{90, 90, 90, {0, 1, 0}, {0, 1, 0}}, AxisCase{90, 90, 90, {1, 0, 0}, {0, 0, -1}},
        AxisCase{90, 90, 90, {0, 0, 1}, {1, 0, 0}},
        AxisCase{0, 0, 0, {3, -4, 5}, {3, -4, 5}}, AxisCase{180, 0, 0, {0, 1, 0}, {0, -1, 0}}));

TEST(CubeScene, NinetyDegreesTurnsBy8995Degrees) {
  const Vec3 p = rotateByAttitude({0, 1, 0}, 90, 0, 0);
  // The tight tolerance pins 3.14 itself: a turn with accurate pi would give y = 0 instead of
  // about 8e-4.
  EXPECT_NEAR(p.y, std::cos(1.57), 1e-12);
  EXPECT_NEAR(p.z, std::sin(1.57), 1e-12);
}

TEST(CubeScene, ProjectsThroughTheCameraOntoTheCanvasCentre) {
  const ScreenPoint centre = project({0, 0, 0});
  EXPECT_DOUBLE_EQ(centre.x, 125.0);
  EXPECT_DOUBLE_EQ(centre.y, 125.0);
  const ScreenPoint near_corner = project({35, 35, 35});
  // 2965 is 3000 less the corner's z of 35, so nearer points are enlarged more; 35 units become
  // about 70.8 pixels. Screen y grows downwards, hence the minus for y.
  EXPECT_DOUBLE_EQ(near_corner.x, 125.0 + 6000.0 * 35.0 / 2965.0);
  EXPECT_DOUBLE_EQ(near_corner.y, 125.0 - 6000.0 * 35.0 / 2965.0);
  // Farther points lie nearer the centre.
  const ScreenPoint far_corner = project({35, 35, -35});
  EXPECT_LT(far_corner.x, near_corner.x);
  EXPECT_GT(far_corner.y, near_corner.y);
}

TEST(CubeScene, FrontFaceAtRestSpansAbout140Pixels) {
  const CubeObject cube = sensorCube(0, 0, 0);
  // Faces are looked up by enum value, so their order in the array has to be that of CubeFace.
  // Corners 0 and 2 lie diagonally opposite.
  const Face& front = cube.faces[static_cast<int>(CubeFace::front)];
  const ScreenPoint tl = project(cube.corners[front.corners[0]]);
  const ScreenPoint br = project(cube.corners[front.corners[2]]);
  // The edge is 70 units long and lies at z = 35: 70 * 6000 / 2965 = 141.65.
  EXPECT_NEAR(br.x - tl.x, 141.65, 0.01);
  EXPECT_NEAR(br.y - tl.y, 141.65, 0.01);
}

Vec3 difference(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

void expectVec(const Vec3& actual, const Vec3& expected, const char* what) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x) << what;
  EXPECT_DOUBLE_EQ(actual.y, expected.y) << what;
  EXPECT_DOUBLE_EQ(actual.z, expected.z) << what;
}

TEST(CubeScene, EachPictureSitsOnItsFaceReadingFromOutside) {
  // rightward and downward are unit directions as seen by someone facing that side from outside.
  // On the back, right is therefore -x; a mirrored picture would fail here.
  struct Row {
    CubeFace face;
    Vec3 top_left, rightward, downward;
  };
  const Row rows[] = {
      {CubeFace::front, {-35, 35, 35}, {1, 0, 0}, {0, -1, 0}},
      {CubeFace::back, {35, 35, -35}, {-1, 0, 0}, {0, -1, 0}},
      {CubeFace::top, {-35, 35, -35}, {1, 0, 0}, {0, 0, 1}},
      {CubeFace::bottom, {35, -35, -35}, {-1, 0, 0}, {0, 0, 1}},
      {CubeFace::left, {-35, 35, -35}, {0, 0, 1}, {0, -1, 0}},
      {CubeFace::right, {35, 35, 35}, {0, 0, -1}, {0, -1, 0}},
  };
  const CubeObject cube = sensorCube(0, 0, 0);
  for (int i = 0; i < kCubeFaceCount; ++i) {
    const Row& row = rows[i];
    const Face& face = cube.faces[i];
    // rows and faces advance together, so a face out of place stops the test before its corners
    // are compared with the wrong row.
    ASSERT_EQ(face.which, row.face);
    const Vec3& tl = cube.corners[face.corners[0]];
    const Vec3& bl = cube.corners[face.corners[1]];
    const Vec3& br = cube.corners[face.corners[2]];
    const Vec3& tr = cube.corners[face.corners[3]];
    expectVec(tl, row.top_left, "top-left");
    const Vec3 right{70 * row.rightward.x, 70 * row.rightward.y, 70 * row.rightward.z};
    const Vec3 down{70 * row.downward.x, 70 * row.downward.y, 70 * row.downward.z};
    expectVec(difference(tr, tl), right, "top edge");
    expectVec(difference(bl, tl), down, "left edge");
    expectVec(difference(br, bl), right, "bottom edge");
    EXPECT_EQ(face.material.fill, colours::black);
    EXPECT_EQ(face.material.outline, colours::black);
    EXPECT_EQ(face.material.outline_width, 1.0);
  }
}

std::vector<CubeFace> facesAt(double roll, double pitch, double yaw) {
  std::vector<CubeFace> faces;
  for (const ProjectedFace& f : visibleFaces({sensorCube(roll, pitch, yaw)})) faces.push_back(f.which);
  return faces;
}

TEST(CubeScene, QuarterTurnsShowOneFaceSquarely) {
  struct Row {
    double roll, pitch, yaw;
    CubeFace face;
  };
  // Roll 90 brings the top to the front. A yaw of 90 after it turns that top away to the right and
  // brings in the left face, while a pitch alone spins the front about the viewing axis.
  const Row rows[] = {{0, 0, 0, CubeFace::front},   {90, 0, 0, CubeFace::top},    {-90, 0, 0, CubeFace::bottom},
                      {0, 0, 90, CubeFace::left},   {0, 0, -90, CubeFace::right}, {0, 0, 180, CubeFace::back},
                      {0, 90, 0, CubeFace::front},  {90, 0, 90, CubeFace::left},  {180, 0, 0, CubeFace::back}};
  for (const Row& row : rows) {
    EXPECT_EQ(facesAt(row.roll, row.pitch, row.yaw), std::vector<CubeFace>{row.face})
        << row.roll << " " << row.pitch << " " << row.yaw;
  }
}

// Signed area with y down: negative when the outline runs counter-clockwise
// on the screen, as a face's corners do when it is seen from outside.
double screenArea(const std::array<ScreenPoint, 4>& p) {
  // Shoelace sum, with the modulo closing the outline. The corners (0,0), (0,1), (1,1), (1,0) give
  // -2, an area of -1.
  double twice = 0.0;
  for (int i = 0; i < 4; ++i) twice += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
  return twice / 2.0;
}

TEST(CubeScene, DropsBackFacesAndPaintsFarFacesFirstAtAnyAttitude) {
  // Apart from the starting -180, these steps hit no multiple of 90, so the sweep reaches well
  // beyond the squared-up positions tested above.
  for (double roll = -180; roll <= 180; roll += 37)
    for (double pitch = -180; pitch <= 180; pitch += 41)
      for (double yaw = -180; yaw <= 180; yaw += 29) {
        const CubeObject cube = sensorCube(roll, pitch, yaw);
        const std::vector<ProjectedFace> faces = visibleFaces({cube});
        ASSERT_GE(faces.size(), 1u);
        ASSERT_LE(faces.size(), 3u);
        std::set<CubeFace> shown;
        for (size_t i = 0; i < faces.size(); ++i) {
          EXPECT_LT(screenArea(faces[i].outline), 0.0) << roll << " " << pitch << " " << yaw;
          if (i > 0) {
            // Later faces are painted over earlier ones, so the distance may not grow along the
            // list.
            EXPECT_GE(faces[i - 1].distance, faces[i].distance);
          }
          shown.insert(faces[i].which);
        }
        // A face that was left out shows its back: it would wind the other way.
        for (const Face& face : cube.faces) {
          if (shown.count(face.which)) continue;
          std::array<ScreenPoint, 4> outline;
          for (int i = 0; i < 4; ++i) outline[i] = project(cube.corners[face.corners[i]]);
          // A face seen edge-on has an area near zero, which rounding can push slightly below it.
          EXPECT_GE(screenArea(outline), -1e-6) << roll << " " << pitch << " " << yaw;
        }
        // Opposite faces are never shown together.
        EXPECT_FALSE(shown.count(CubeFace::front) && shown.count(CubeFace::back));
        EXPECT_FALSE(shown.count(CubeFace::top) && shown.count(CubeFace::bottom));
        EXPECT_FALSE(shown.count(CubeFace::left) && shown.count(CubeFace::right));
      }
}

TEST(CubeScene, ThreeFacesOfATurnedCubeComeNearestLast) {
  const std::vector<ProjectedFace> faces = visibleFaces({sensorCube(30, 20, 40)});
  ASSERT_EQ(faces.size(), 3u);
  const std::set<CubeFace> shown{faces[0].which, faces[1].which, faces[2].which};
  EXPECT_EQ(shown, (std::set<CubeFace>{CubeFace::front, CubeFace::top, CubeFace::left}));
  EXPECT_GT(faces[0].distance, faces[1].distance);
  EXPECT_GT(faces[1].distance, faces[2].distance);
}

TEST(CubeScene, EveryObjectOfTheSceneContributesItsFaces) {
  EXPECT_TRUE(visibleFaces({}).empty());
  // Two cubes in the same place still give a front and a back face: one object does not hide
  // another.
  EXPECT_EQ(visibleFaces({sensorCube(0, 0, 0), sensorCube(0, 0, 180)}).size(), 2u);
}

TEST(CubeScene, TheCubeIsDrawnAgainOnlyOnceItTurnedByMoreThanTheStep) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    Attitude drawn, now;
    bool turned;
  } cases[] = {
      {"the same attitude", {10, 20, 30}, {10, 20, 30}, false},
      {"jitter below the step on every axis", {10, 20, 30}, {10.04, 19.96, 30.049}, false},
      {"a roll past the step", {10, 20, 30}, {10.06, 20, 30}, true},
      {"a pitch past the step", {10, 20, 30}, {10, 19.9, 30}, true},
      {"a yaw past the step", {10, 20, 30}, {10, 20, 30.2}, true},
      // Turned with 3.14 for pi, 360 degrees is no whole turn: across the wrap
      // the cube moves by some 0.2 degrees.
      {"across the wrap at 180", {0, 0, 179.99}, {0, 0, -179.99}, true},
      {"a whole turn", {0, 0, 10}, {0, 0, 370}, true},
      {"an angle that is not a number", {0, 0, 0}, {nan, 0, 0}, true},
  };
  // The cases bracket the step: a difference of 0.049 is not yet a turn and 0.06 is. A difference
  // with NaN is never greater than the step, so a plain comparison would skip the redraw that this
  // case expects.
  for (const auto& c : cases) EXPECT_EQ(attitudeTurned(c.drawn, c.now, kCubeRedrawDegrees), c.turned) << c.what;
}

}  // namespace
}  // namespace zirn
