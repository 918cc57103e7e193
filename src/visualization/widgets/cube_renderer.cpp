#include "visualization/widgets/cube_renderer.h"

#include "look/theme.h"

#include <QBrush>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

// The resources live in a static library; naming their initialiser keeps the
// linker from dropping them.
static void initImageAssets() { Q_INIT_RESOURCE(assets); }

namespace zirn {

const std::array<QString, kCubeFaceCount> kFacePictureKeys{
    QStringLiteral(":/images/on_yuz.png"),  QStringLiteral(":/images/arka_yuz.png"),
    QStringLiteral(":/images/ust_yuz.png"), QStringLiteral(":/images/alt_yuz.png"),
    QStringLiteral(":/images/sol_yuz.png"), QStringLiteral(":/images/sag_yuz.png")};

namespace {

QPointF point(const ScreenPoint& p) { return {p.x, p.y}; }

// The affine map taking the source triangle onto the destination triangle.
QTransform triangleMap(const std::array<QPointF, 3>& from, const std::array<QPointF, 3>& to) {
  const QTransform source(from[1].x() - from[0].x(), from[1].y() - from[0].y(), from[2].x() - from[0].x(),
                          from[2].y() - from[0].y(), from[0].x(), from[0].y());
  const QTransform target(to[1].x() - to[0].x(), to[1].y() - to[0].y(), to[2].x() - to[0].x(),
                          to[2].y() - to[0].y(), to[0].x(), to[0].y());
  bool invertible = false;
  const QTransform source_to_unit = source.inverted(&invertible);
  return invertible ? source_to_unit * target : QTransform();
}

void paintPicture(QPainter& painter, const QImage& picture, const std::array<QPointF, 4>& outline, int band_rows) {
  const double w = picture.width(), h = picture.height();
  // Picture corners in outline order: top-left, bottom-left, bottom-right, top-right.
  const std::array<QPointF, 4> corners{QPointF(0, 0), QPointF(0, h), QPointF(w, h), QPointF(w, 0)};
  const QRect bounds =
      QPolygonF(QList<QPointF>(outline.begin(), outline.end())).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
  struct Triangle {
    QPainterPath area;
    QTransform map;
  };
  std::array<Triangle, 2> triangles;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const auto [a, b, c] = i == 0 ? std::array{0, 1, 2} : std::array{2, 3, 0};
    triangles[i].area.addPolygon(QPolygonF({outline[a], outline[b], outline[c]}));
    triangles[i].area.closeSubpath();
    triangles[i].map = triangleMap({corners[a], corners[b], corners[c]}, {outline[a], outline[b], outline[c]});
  }
  const QTransform base = painter.transform();
  const int rows = band_rows > 0 ? band_rows : bounds.height();
  for (int top = bounds.top(); top <= bounds.bottom(); top += rows) {
    // The picture drawn whole under the triangle's map and clipped to the
    // triangle, rather than filling the triangle with a picture brush: a
    // brush repeats its picture, and Qt's filter for a repeated picture
    // costs about three times as much per pixel.
    for (const Triangle& triangle : triangles) {
      painter.save();
      if (band_rows > 0) painter.setClipRect(QRect(bounds.left(), top, bounds.width(), rows), Qt::IntersectClip);
      painter.setClipPath(triangle.area, Qt::IntersectClip);
      painter.setTransform(triangle.map * base);
      painter.drawImage(QPointF(0, 0), picture);
      painter.restore();
    }
  }
}

}  // namespace

QImage texturePicture(const QImage& picture) {
  // Premultiplied is the textured fill's fast format; an opaque picture
  // without alpha is faster still: the fill copies its pixels instead of
  // blending them, to the same result.
  QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < premultiplied.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
    for (int x = 0; x < premultiplied.width(); ++x)
      if (qAlpha(line[x]) != 255) return premultiplied;
  }
  return premultiplied.convertToFormat(QImage::Format_RGB32);
}

bool loadFacePictures(FacePictures& pictures) {
  initImageAssets();
  FacePictures read;
  for (int i = 0; i < kCubeFaceCount; ++i) {
    QFile file(kFacePictureKeys[i]);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (!read[i].loadFromData(file.readAll(), "PNG")) return false;
    read[i] = texturePicture(read[i]);
  }
  pictures = std::move(read);
  return true;
}

const FacePictures* sharedFacePictures() {
  static FacePictures pictures;
  static bool loaded = false;
  if (!loaded) loaded = loadFacePictures(pictures);
  return loaded ? &pictures : nullptr;
}

void paintScene(QPainter& painter, const Scene& scene, const FacePictures* pictures, int band_rows) {
  const bool textured = pictures != nullptr && scene.pictures_decoded;
  painter.save();
  // Without antialiasing the two triangles of a face meet without a seam; the
  // outline hides the stair steps along the face's edges.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const ProjectedFace& face : visibleFaces(scene.objects)) {
    const std::array<QPointF, 4> outline{point(face.outline[0]), point(face.outline[1]),
                                         point(face.outline[2]), point(face.outline[3])};
    const QImage& picture = textured ? (*pictures)[static_cast<int>(face.which)] : QImage();
    if (!picture.isNull()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(qcolour(face.material.fill));
      painter.drawPolygon(outline.data(), 4);
      paintPicture(painter, picture, outline, band_rows);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(qcolour(face.material.outline), face.material.outline_width));
    painter.drawPolygon(outline.data(), 4);
  }
  painter.restore();
}

QImage renderCubeImage(double roll, double pitch, double yaw, const FacePictures* pictures, Colour background,
                       int band_rows) {
  const int size = static_cast<int>(kCanvasSize);
  QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(qcolour(background));
  QPainter painter(&canvas);
  paintScene(painter, Scene{{sensorCube(roll, pitch, yaw)}, pictures != nullptr}, pictures, band_rows);
  return canvas;
}

}  // namespace zirn
