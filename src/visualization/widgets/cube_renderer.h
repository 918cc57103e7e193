#pragma once
// Draws the cube scene with QPainter: each visible face's picture stretched
// over its outline as two affine triangles, then the face's outline.

#include "visualization/cube_scene.h"

#include <QImage>
#include <QString>

#include <array>

class QPainter;

namespace zirn {

// The face pictures in face order (front, back, top, bottom, left, right).
using FacePictures = std::array<QImage, kCubeFaceCount>;

// Resource keys of the face pictures, in face order.
extern const std::array<QString, kCubeFaceCount> kFacePictureKeys;
inline const QString kAxesPictureKey = QStringLiteral(":/images/icons8-xyz-80.png");

// A face picture in the format the textured fill draws fastest, same pixels.
QImage texturePicture(const QImage& picture);

// Reads and decodes the six pictures; false (and `pictures` untouched) when
// one cannot be read.
bool loadFacePictures(FacePictures& pictures);

// The decoded pictures shared by every redraw: read on first use, and read
// again on later calls until a read succeeds. Null while none succeeded.
const FacePictures* sharedFacePictures();

// Paints the scene onto a canvas of kCanvasSize squared whose top-left is the
// painter's origin. Without pictures (or when the scene's pictures are not
// decoded) only the outlines are drawn.
// A face's picture is filled in bands of `band_rows` rows (0: in one go):
// Qt hands a fill of more than some 95 rows to its pool threads, whose
// wake-ups cost more than such a small fill.
inline constexpr int kFaceBandRows = 64;
void paintScene(QPainter& painter, const Scene& scene, const FacePictures* pictures, int band_rows = kFaceBandRows);

// The cube at this attitude on a fresh canvas filled with `background`.
QImage renderCubeImage(double roll, double pitch, double yaw, const FacePictures* pictures,
                       Colour background = ZIRN_color, int band_rows = kFaceBandRows);

}  // namespace zirn
