/*
 * Turns an attitude into flat outlines ready to draw. sensorCube() rotates eight corners and
 * attaches the fixed face table; visibleFaces() then drops the faces turned away, projects the
 * rest and sorts them by distance. Faces refer to corners by index, so corner(), kFaces and the
 * loop in sensorCube() must keep the same bit numbering.
 */
#include "visualization/cube_scene.h"

#include <algorithm>
#include <cmath>

namespace zirn {

namespace {

constexpr double h = kCubeHalfSize;

// Corner k has x, y, z = ±h by bits 0, 1, 2 (bit set = +h).
constexpr int corner(int x_positive, int y_positive, int z_positive) {
  // For example corner(1, 0, 1) = 1 | 0 | 4 = 5, the corner at (+h, -h, +h).
  return x_positive | (y_positive << 1) | (z_positive << 2);
}

// The corner order also fixes which side is outside: visibleFaces() takes the normal from corners
// 0, 1 and 3. Listing a face the other way round would hide it when it faces the camera.
constexpr std::array<Face, kCubeFaceCount> kFaces{{
    {CubeFace::front, {corner(0, 1, 1), corner(0, 0, 1), corner(1, 0, 1), corner(1, 1, 1)}, {}},
    {CubeFace::back, {corner(1, 1, 0), corner(1, 0, 0), corner(0, 0, 0), corner(0, 1, 0)}, {}},
    {CubeFace::top, {corner(0, 1, 0), corner(0, 1, 1), corner(1, 1, 1), corner(1, 1, 0)}, {}},
    {CubeFace::bottom, {corner(1, 0, 0), corner(1, 0, 1), corner(0, 0, 1), corner(0, 0, 0)}, {}},
    {CubeFace::left, {corner(0, 1, 0), corner(0, 0, 0), corner(0, 0, 1), corner(0, 1, 1)}, {}},
    {CubeFace::right, {corner(1, 1, 1), corner(1, 0, 1), corner(1, 0, 0), corner(1, 1, 0)}, {}},
}};

Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

double attitudeRadians(double degrees) { return degrees * 3.14 / 180.0; }

// The comparison is negated instead of using >, because any comparison with NaN is false and a NaN
// angle has to count as turned.
bool attitudeTurned(const Attitude& drawn, const Attitude& now, double degrees) {
  // No wrap at 360: turned with 3.14 for pi, a whole turn does not bring the cube back.
  const auto turned = [degrees](double from, double to) { return !(std::abs(to - from) <= degrees); };
  return turned(drawn.roll, now.roll) || turned(drawn.pitch, now.pitch) || turned(drawn.yaw, now.yaw);
}

// Each step works on the result of the one before, so the order matters. With roll 90 alone, (0,
// 35, 0) becomes about (0, 0.03, 35); the small remainder comes from 3.14.
Vec3 rotateByAttitude(const Vec3& p, double roll, double pitch, double yaw) {
  const double r = attitudeRadians(roll), q = attitudeRadians(pitch), w = attitudeRadians(yaw);
  // About x by roll.
  const Vec3 a{p.x, p.y * std::cos(r) - p.z * std::sin(r), p.y * std::sin(r) + p.z * std::cos(r)};
  // About y by yaw.
  const Vec3 b{a.x * std::cos(w) + a.z * std::sin(w), a.y, -a.x * std::sin(w) + a.z * std::cos(w)};
  // About z by pitch.
  return {b.x * std::cos(q) - b.y * std::sin(q), b.x * std::sin(q) + b.y * std::cos(q), b.z};
}

CubeObject sensorCube(double roll, double pitch, double yaw) {
  CubeObject cube;
  for (int k = 0; k < 8; ++k) {
    // Undoes corner(): k = 5 has bits 0 and 2 set and gives (35, -35, 35).
    const Vec3 p{(k & 1) ? h : -h, (k & 2) ? h : -h, (k & 4) ? h : -h};
    cube.corners[k] = rotateByAttitude(p, roll, pitch, yaw);
  }
  cube.faces = kFaces;
  return cube;
}

ScreenPoint project(const Vec3& p) {
  // Must stay positive. The cube's corners lie about 60.6 from the origin, so in any attitude the
  // depth stays between about 2939 and 3061.
  const double depth = kCameraDistance - p.z;
  const double centre = kCanvasSize / 2.0;
  // The corner (35, 35, 35) has depth 2965 and an offset of 6000 * 35 / 2965 = 70.8, so it lands
  // near (195.8, 54.2); y is subtracted because the canvas counts downwards.
  return {centre + kFocalLength * p.x / depth, centre - kFocalLength * p.y / depth};
}

std::vector<ProjectedFace> visibleFaces(const std::vector<CubeObject>& objects) {
  const Vec3 camera{0.0, 0.0, kCameraDistance};
  std::vector<ProjectedFace> faces;
  for (const CubeObject& object : objects) {
    for (const Face& face : object.faces) {
      std::array<Vec3, 4> p;
      for (int i = 0; i < 4; ++i) p[i] = object.corners[face.corners[i]];
      // Picture down × picture right points out of the cube.
      const Vec3 outward = cross(minus(p[1], p[0]), minus(p[3], p[0]));
      const Vec3 centre{(p[0].x + p[2].x) / 2.0, (p[0].y + p[2].y) / 2.0, (p[0].z + p[2].z) / 2.0};
      const Vec3 to_camera = minus(camera, centre);
      // Tests against the direction to the camera, not just the sign of outward.z, because of the
      // perspective. On an unturned cube the right face has outward (4900, 0, 0) and to_camera.x =
      // -35, so it is dropped. Zero means edge-on, with no area to draw.
      if (dot(outward, to_camera) <= 0.0) continue;
      ProjectedFace projected{face.which, {}, face.material, std::sqrt(dot(to_camera, to_camera))};
      for (int i = 0; i < 4; ++i) projected.outline[i] = project(p[i]);
      faces.push_back(projected);
    }
  }
  // Painting in this order lets nearer faces cover farther ones; the stable sort keeps equally
  // distant faces in their input order.
  std::stable_sort(faces.begin(), faces.end(),
                   [](const ProjectedFace& a, const ProjectedFace& b) { return a.distance > b.distance; });
  return faces;
}

}  // namespace zirn
