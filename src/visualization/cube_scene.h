#pragma once
// The sensor cube of the 3D view as plain geometry: built from the attitude,
// seen through a fixed perspective camera. No drawing here.

#include "look/colours.h"
#include "state/sample.h"

#include <array>
#include <vector>

namespace zirn {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

struct ScreenPoint {
  double x = 0.0, y = 0.0;
};

inline constexpr double kCubeHalfSize = 35.0;
inline constexpr double kCameraDistance = 3000.0;  // camera at (0, 0, 3000)
inline constexpr double kFocalLength = 6000.0;
inline constexpr double kCanvasSize = 250.0;       // the canvas origin is its centre

// Faces in picture order: the face's picture index is its enum value.
enum class CubeFace { front = 0, back, top, bottom, left, right };
inline constexpr int kCubeFaceCount = 6;

struct Material {
  Colour fill = colours::black;
  Colour outline = colours::black;
  double outline_width = 1.0;
};

// A face lists its corners as the picture's top-left, bottom-left,
// bottom-right and top-right, so every picture reads correctly from outside.
struct Face {
  CubeFace which = CubeFace::front;
  std::array<int, 4> corners{};  // indices into CubeObject::corners
  Material material;
};

struct CubeObject {
  std::array<Vec3, 8> corners{};
  std::array<Face, kCubeFaceCount> faces{};
};

// What the renderer draws: the objects, and whether their pictures are
// decoded (without them only the outlines are drawn).
struct Scene {
  std::vector<CubeObject> objects;
  bool pictures_decoded = false;
};

// Degrees to radians as the view has always turned the cube: with 3.14, so
// 90° turns by 89.95°.
double attitudeRadians(double degrees);

// Rz(pitch) · Ry(yaw) · Rx(roll) · p, angles in degrees, axes fixed in the
// scene, right-hand rule.
Vec3 rotateByAttitude(const Vec3& p, double roll, double pitch, double yaw);

// The 70-unit cube centred on the origin, turned to the attitude.
CubeObject sensorCube(double roll, double pitch, double yaw);

// Below this turn about every axis the cube moves by less than a tenth of a
// pixel on the canvas, so it is not drawn again.
inline constexpr double kCubeRedrawDegrees = 0.05;

// True when `now` differs from `drawn` by more than `degrees` about any axis,
// a whole turn counting as none; an angle that is not a number always differs.
bool attitudeTurned(const Attitude& drawn, const Attitude& now, double degrees);

// Perspective projection onto the 250 × 250 canvas (y down).
ScreenPoint project(const Vec3& p);

struct ProjectedFace {
  CubeFace which = CubeFace::front;
  std::array<ScreenPoint, 4> outline{};  // picture top-left, bottom-left, bottom-right, top-right
  Material material;
  double distance = 0.0;  // from the camera to the face's centre
};

// The faces of the objects that turn towards the camera, farthest first.
std::vector<ProjectedFace> visibleFaces(const std::vector<CubeObject>& objects);

}  // namespace zirn
