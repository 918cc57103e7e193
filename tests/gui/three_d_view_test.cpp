/*
 * Tests the cube at three levels: the images renderCubeImage() draws for a roll, pitch and yaw,
 * the face pictures it draws them with, and the ThreeDView widget that shows the result beside its
 * texts. The drawing tests read single pixels from pictures with known colours, or compare whole
 * images with a second way of drawing them. The widget tests write into an AppState and let the
 * view's timer find the change, since no signal announces it; they therefore wait longer than a
 * tick before they check. Event filters count the paint events, to show what a change does and
 * does not repaint.
 */
#include "look/theme.h"
#include "state/app_state.h"
#include "visualization/cube_scene.h"
#include "visualization/widgets/cube_renderer.h"
#include "visualization/widgets/three_d_view.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>

namespace zirn {
namespace {

// The values are used as numbers: 2 for the lower half plus 1 for the right half.
// quadrantPictures() computes them that way, so the order must stay.
enum Quadrant { top_left, top_right, bottom_left, bottom_right };

// Test pictures: each quadrant of each face has its own colour, so a pixel
// tells which face and which corner of its picture it shows. Red alone names
// the face, also where the filter blends quadrants.
QRgb quadrantColour(int face, int quadrant) { return qRgb(30 + 40 * face, 40 + 60 * quadrant, 200); }
// The test pictures have blue 200 everywhere, so the background and the black outline give -1.
// Otherwise the red is turned back into the face: 110 gives (110 - 30) / 40 = 2.
int faceOf(QRgb colour) { return qBlue(colour) == 200 ? (qRed(colour) - 30) / 40 : -1; }

FacePictures quadrantPictures() {
  FacePictures pictures;
  for (int face = 0; face < kCubeFaceCount; ++face) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // The pixel at x = 40, y = 10 is in the upper half (0) and the right half (1), so it gets the
    // colour of quadrant 1, top_right.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        image.setPixel(x, y, quadrantColour(face, (y < 32 ? 0 : 2) + (x < 32 ? 0 : 1)));
    pictures[face] = image;
  }
  return pictures;
}

// Sets the alpha to opaque, so that a pixel can be compared directly with a qRgb() value whatever
// the image's format.
QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

struct PoseCase {
  const char* name;
  // In degrees.
  double roll, pitch, yaw;
  CubeFace face;
  // Where each quadrant of the face's picture lands: the screen points at the
  // quadrant centres of a square about 140 px wide in the middle of the canvas.
  std::map<Quadrant, QPoint> at;
};

// A centred square of 140 px on the 250 px canvas runs from 55 to 195. Its quadrants are 70 px
// wide, so their centres are at 55 + 35 = 90 and 55 + 105 = 160.
const QPoint kScreenTopLeft(90, 90), kScreenTopRight(160, 90), kScreenBottomLeft(90, 160),
    kScreenBottomRight(160, 160);
// For poses that show the picture unturned: each quadrant lands in its own corner.
const std::map<Quadrant, QPoint> kUpright{{top_left, kScreenTopLeft},
                                          {top_right, kScreenTopRight},
                                          {bottom_left, kScreenBottomLeft},
                                          {bottom_right, kScreenBottomRight}};

class CubeRendering : public ::testing::TestWithParam<PoseCase> {};

TEST_P(CubeRendering, ShowsTheFacingPictureTheRightWayRound) {
  const PoseCase& c = GetParam();
  const FacePictures pictures = quadrantPictures();
  // The points checked lie about 35 px from the outline and from the lines between quadrants. The
  // filter blends nothing there, so the colours can be compared exactly.
  const QImage canvas = renderCubeImage(c.roll, c.pitch, c.yaw, &pictures);
  ASSERT_EQ(canvas.size(), QSize(250, 250));
  for (const auto& [quadrant, point] : c.at) {
    EXPECT_EQ(pixel(canvas, point.x(), point.y()), quadrantColour(static_cast<int>(c.face), quadrant))
        << c.name << ": quadrant " << quadrant << " expected at " << point.x() << "," << point.y();
  }
}

// The keys are corners of the picture and the points are where they appear. At pitch 90 the top
// left corner lands at the bottom left and the bottom left one at the bottom right, which is a
// quarter turn counter-clockwise. gtest numbers these cases, so the failure message prints the
// name.
INSTANTIATE_TEST_SUITE_P(
    ThreeDView, CubeRendering,
    ::testing::Values(
        PoseCase{"rest: front upright", 0, 0, 0, CubeFace::front, kUpright},
        PoseCase{"roll 90: top, its back edge up", 90, 0, 0, CubeFace::top, kUpright},
        PoseCase{"yaw 90: left upright", 0, 0, 90, CubeFace::left, kUpright},
        PoseCase{"pitch 90: front a quarter turn counter-clockwise", 0, 90, 0, CubeFace::front,
                 {{top_left, kScreenBottomLeft}, {top_right, kScreenTopLeft},
                  {bottom_left, kScreenBottomRight}, {bottom_right, kScreenTopRight}}},
        // Yaw turns about the scene's y axis after the roll: the left face
        // comes round lying on its side.
        PoseCase{"roll 90 then yaw 90: left a quarter turn clockwise", 90, 0, 90, CubeFace::left,
                 {{top_left, kScreenTopRight}, {top_right, kScreenBottomRight},
                  {bottom_left, kScreenTopLeft}, {bottom_right, kScreenBottomLeft}}},
        PoseCase{"yaw 180: back upright", 0, 0, 180, CubeFace::back, kUpright},
        // The bottom's upper edge runs along the back edge, which roll -90
        // brings down.
        PoseCase{"roll -90: bottom, its back edge down", -90, 0, 0, CubeFace::bottom,
                 {{top_left, kScreenBottomRight}, {top_right, kScreenBottomLeft},
                  {bottom_left, kScreenTopRight}, {bottom_right, kScreenTopLeft}}},
        PoseCase{"yaw -90: right upright", 0, 0, -90, CubeFace::right, kUpright}));

// The run of non-background pixels along a row or a column through the centre.
int spanThroughCentre(const QImage& canvas, QRgb background, bool along_row) {
  // first stays -1 until a pixel differs from the background, so an empty line gives 0. Otherwise
  // both ends count: 55 to 194 is 194 - 55 + 1 = 140. Background between the two ends would be
  // counted too.
  int first = -1, last = -1;
  for (int i = 0; i < 250; ++i) {
    const QRgb p = along_row ? pixel(canvas, i, 125) : pixel(canvas, 125, i);
    if (p == background) continue;
    if (first < 0) first = i;
    last = i;
  }
  return first < 0 ? 0 : last - first + 1;
}

TEST(ThreeDView, AtRestTheFrontCoversAbout140PixelsInTheMiddle) {
  const FacePictures pictures = quadrantPictures();
  const QImage canvas = renderCubeImage(0, 0, 0, &pictures);
  // The four quadrants meet at the centre, where the filter may mix their greens. Red and blue are
  // the same all over a face, so faceOf() still works where an exact colour would not.
  EXPECT_EQ(faceOf(pixel(canvas, 125, 125)), static_cast<int>(CubeFace::front));
  const QRgb background = qRgb(0x3F, 0x43, 0x49);
  // The 3 px leave room for the outline and for rounding at both edges.
  EXPECT_NEAR(spanThroughCentre(canvas, background, true), 140, 3);
  EXPECT_NEAR(spanThroughCentre(canvas, background, false), 140, 3);
}

TEST(ThreeDView, OutlinesAreOneBlackPixelAroundThePicture) {
  const FacePictures pictures = quadrantPictures();
  const QImage canvas = renderCubeImage(0, 0, 0, &pictures);
  // The background is written out here, so the test does not follow a change of the theme's
  // colour. Row 100 and column 100 lie above and left of the centre at 125, so the first picture
  // pixel behind either edge belongs to the top left quadrant.
  const QRgb background = qRgb(0x3F, 0x43, 0x49), black = qRgb(0, 0, 0);
  // Left and top edges: background, one black pixel, picture.
  int x = 0;
  while (pixel(canvas, x, 100) == background) ++x;
  EXPECT_EQ(pixel(canvas, x, 100), black);
  EXPECT_EQ(pixel(canvas, x + 1, 100), quadrantColour(static_cast<int>(CubeFace::front), top_left));
  // The same walk from the top down, as the two edges could round differently.
  int y = 0;
  while (pixel(canvas, 100, y) == background) ++y;
  EXPECT_EQ(pixel(canvas, 100, y), black);
  EXPECT_EQ(pixel(canvas, 100, y + 1), quadrantColour(static_cast<int>(CubeFace::front), top_left));
}

TEST(ThreeDView, WithoutPicturesOnlyTheOutlinesAreDrawn) {
  const QImage canvas = renderCubeImage(0, 0, 0, nullptr);
  const QRgb background = qRgb(0x3F, 0x43, 0x49), black = qRgb(0, 0, 0);
  EXPECT_EQ(pixel(canvas, 125, 125), background);
  int black_pixels = 0;
  for (int y = 0; y < 250; ++y)
    for (int x = 0; x < 250; ++x) {
      const QRgb p = pixel(canvas, x, y);
      // Allows no third colour, so an outline softened by antialiasing would fail here.
      ASSERT_TRUE(p == background || p == black) << x << "," << y;
      black_pixels += p == black;
    }
  // Four edges of about 141 px make 564. The tolerance covers corners that two edges share and
  // rounding of their length.
  EXPECT_NEAR(black_pixels, 4 * 141, 12);
}

// The most frequent colour of an image.
QRgb dominantColour(const QImage& image) {
  // The image must not be empty, or there is no largest count to return. If two colours are
  // equally frequent, the lower value wins, as the map is sorted and max_element() returns the
  // first maximum.
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[pixel(image, x, y)];
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
      ->first;
}

TEST(ThreeDView, TheApplicationPicturesAreSquareAndTellTheFacesApart) {
  const FacePictures* pictures = sharedFacePictures();
  ASSERT_NE(pictures, nullptr);
  std::map<QRgb, int> owners;
  for (int face = 0; face < kCubeFaceCount; ++face) {
    const QImage& picture = (*pictures)[face];
    ASSERT_FALSE(picture.isNull()) << face;
    EXPECT_EQ(picture.width(), picture.height()) << face;
    // emplace() does not insert when the colour is already there, so second is false for a face
    // whose main colour an earlier face has. The next test relies on this difference to recognise
    // the faces.
    EXPECT_TRUE(owners.emplace(dominantColour(picture), face).second) << "face " << face << " shares its colour";
  }
  const QImage axes(kAxesPictureKey);
  ASSERT_FALSE(axes.isNull());
  EXPECT_EQ(axes.size(), QSize(80, 80));
  EXPECT_TRUE(axes.hasAlphaChannel());
  EXPECT_EQ(qAlpha(axes.pixel(0, 79)), 0);  // transparent, so a tint colours only the axes
  EXPECT_EQ(qAlpha(axes.pixel(30, 30)), 255);  // on the vertical axis
}

TEST(ThreeDView, EachApplicationPictureShowsOnItsFace) {
  const FacePictures* pictures = sharedFacePictures();
  ASSERT_NE(pictures, nullptr);
  struct Row {
    double roll, pitch, yaw;
    CubeFace face;
  };
  const Row rows[] = {{0, 0, 0, CubeFace::front},   {0, 0, 180, CubeFace::back}, {90, 0, 0, CubeFace::top},
                      {-90, 0, 0, CubeFace::bottom}, {0, 0, 90, CubeFace::left}, {0, 0, -90, CubeFace::right}};
  for (const Row& row : rows) {
    const QImage canvas = renderCubeImage(row.roll, row.pitch, row.yaw, pictures);
    // Takes the pixels 70 to 179 in both directions. The face covers about 55 to 194, so neither
    // outline nor background is counted.
    const QImage middle = canvas.copy(70, 70, 110, 110);  // inside the facing picture
    // The main colour survives the scaling of the picture, where single pixels would not.
    EXPECT_EQ(dominantColour(middle), dominantColour((*pictures)[static_cast<int>(row.face)]))
        << static_cast<int>(row.face);
  }
}

template <typename T>
T* child(QWidget& parent, const char* name) {
  // Searches the whole tree below the parent. A missing child fails the test but returns null,
  // because an ASSERT cannot be used in a function with a result; callers that go on using the
  // pointer check it first.
  T* found = parent.findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

QString textOf(QWidget& parent, const char* name) {
  QLabel* label = child<QLabel>(parent, name);
  // The empty text makes the caller's comparison fail instead of reading through a null label.
  return label ? label->text() : QString();
}

TEST(ThreeDView, OpaquePicturesLoseOnlyTheirAlphaAndDrawTheSame) {
  const FacePictures* loaded = sharedFacePictures();
  ASSERT_NE(loaded, nullptr);
  FacePictures with_alpha;
  for (int i = 0; i < kCubeFaceCount; ++i) {
    EXPECT_EQ((*loaded)[i].format(), QImage::Format_RGB32) << i;
    // The same opaque pixels in a format with alpha. Dropping the alpha channel must not change
    // the drawing, so both sets are drawn in several poses and the images compared in full.
    with_alpha[i] = (*loaded)[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  for (const auto& [roll, pitch, yaw] : {std::array{0.0, 0.0, 0.0}, std::array{30.0, 20.0, 40.0},
                                         std::array{-150.0, 70.0, 200.0}, std::array{95.0, -45.0, -10.0}})
    EXPECT_EQ(renderCubeImage(roll, pitch, yaw, loaded), renderCubeImage(roll, pitch, yaw, &with_alpha))
        << roll << " " << pitch << " " << yaw;

  // Faces filled in bands of rows, as the view draws them, equal faces filled in one go.
  for (int roll = -180; roll < 180; roll += 37)
    for (int pitch = -85; pitch <= 85; pitch += 34)
      EXPECT_EQ(renderCubeImage(roll, pitch, roll * 0.7 + 11, loaded),
                renderCubeImage(roll, pitch, roll * 0.7 + 11, loaded, ZIRN_color, 0))
          << roll << " " << pitch;

  // One see-through pixel keeps the alpha, premultiplied.
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(qRgba(10, 200, 30, 255));
  // A single pixel that is not opaque decides the format of the whole picture.
  picture.setPixel(3, 5, qRgba(200, 100, 50, 128));
  const QImage kept = texturePicture(picture);
  EXPECT_EQ(kept.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(qAlpha(kept.pixel(3, 5)), 128);
}

// The cube as Qt fills a polygon with a picture brush: each face as two
// triangles, each with the affine map of its corners of the picture.
QImage brushFilledCube(double roll, double pitch, double yaw, const FacePictures& pictures) {
  QImage canvas(250, 250, QImage::Format_ARGB32_Premultiplied);
  // Must be the background that renderCubeImage() uses by default, or every pixel around the cube
  // would differ.
  canvas.fill(qcolour(ZIRN_color));
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Builds the map that takes (0, 0) to the first point, (1, 0) to the second and (0, 1) to the
  // third. Three points fix an affine map completely, which is why each face is drawn as two
  // triangles.
  const auto unitMap = [](const std::array<QPointF, 3>& p) {
    return QTransform(p[1].x() - p[0].x(), p[1].y() - p[0].y(), p[2].x() - p[0].x(), p[2].y() - p[0].y(), p[0].x(),
                      p[0].y());
  };
  for (const ProjectedFace& face : visibleFaces({sensorCube(roll, pitch, yaw)})) {
    std::array<QPointF, 4> outline;
    for (int i = 0; i < 4; ++i) outline[i] = QPointF(face.outline[i].x, face.outline[i].y);
    const QImage& picture = pictures[static_cast<int>(face.which)];
    const double w = picture.width(), h = picture.height();
    // Top left, bottom left, bottom right, top right: the order has to match that of the outline,
    // since corner i of the picture is laid on corner i of the face. The full width and height are
    // used because these are the picture's edges and not the centres of its last pixels.
    const std::array<QPointF, 4> corners{QPointF(0, 0), QPointF(0, h), QPointF(w, h), QPointF(w, 0)};
    painter.setPen(Qt::NoPen);
    // The fill goes down first, so it is what shows through where a picture is transparent.
    painter.setBrush(qcolour(face.material.fill));
    painter.drawPolygon(outline.data(), 4);
    // The two triangles share the diagonal from corner 0 to corner 2 and together cover the face.
    for (const auto& [a, b, c] : {std::array{0, 1, 2}, std::array{2, 3, 0}}) {
      QBrush brush(picture);
      // Qt applies the left factor first: the inverse takes the picture's triangle to the unit
      // triangle, the second map takes that to the screen. Picture corner b thus goes to (1, 0)
      // and on to outline[b].
      brush.setTransform(unitMap({corners[a], corners[b], corners[c]}).inverted() *
                         unitMap({outline[a], outline[b], outline[c]}));
      painter.setBrush(brush);
      const QPointF triangle[] = {outline[a], outline[b], outline[c]};
      painter.drawPolygon(triangle, 3);
    }
    // The outline comes last, so the pictures do not cover it, and without a brush, so it does not
    // cover them.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(qcolour(face.material.outline), face.material.outline_width));
    painter.drawPolygon(outline.data(), 4);
  }
  return canvas;
}

// The faces are filled from their pictures without repeating them (the
// fast way): they look as the picture brush fills them, up to rounding in
// the filter, with no seam between a face's two triangles.
TEST(ThreeDView, FacesLookAsAPictureBrushFillsThem) {
  const FacePictures* pictures = sharedFacePictures();
  ASSERT_NE(pictures, nullptr);
  for (int i = 0; i < 24; ++i) {
    // The uneven steps give 24 different poses. Roll goes from -180 to 171.9 and pitch from -85 to
    // 78.3, while yaw goes from -170 to 513.1, so angles beyond a full turn are drawn as well.
    const double roll = -180 + i * 15.3, pitch = -85 + i * 7.1, yaw = i * 29.7 - 170;
    const QImage drawn = renderCubeImage(roll, pitch, yaw, pictures), expected = brushFilledCube(roll, pitch, yaw, *pictures);
    int worst = 0;
    for (int y = 0; y < 250; ++y)
      for (int x = 0; x < 250; ++x) {
        const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
        // Keeps the largest difference in any colour channel of any pixel. A seam of even one
        // pixel would show here, where an average would hide it.
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_LE(worst, 16) << roll << " " << pitch << " " << yaw;
  }
}

TEST(ThreeDView, ShowsTheAttitudeAndTheSensorSettings) {
  AppState state;
  // The view keeps reading this state after it is built, so the state is declared first and
  // outlives it.
  state.settings.odr_label = "100 Hz";
  state.settings.output_types_label = "IMU ORI ";
  state.settings.speed_type_label = "Low Speed";
  state.settings.mag_usage_label = "True";
  ThreeDView view(state);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  EXPECT_EQ(view.objectName(), "three_dimention_view");
  EXPECT_EQ(textOf(view, "three_d_view_title"), "3D View");
  EXPECT_EQ(textOf(view, "sensor_information_title"), "Sensor Information");
  EXPECT_EQ(textOf(view, "three_d_view_output_data_rate"), "Output Data Rate: 100 Hz");
  EXPECT_EQ(textOf(view, "three_d_view_output_data_type"), "Output Data Type: IMU ORI ");
  EXPECT_EQ(textOf(view, "three_d_view_output_speed_type"), "Output Speed Type: Low Speed");
  EXPECT_EQ(textOf(view, "three_d_view_magnetometer_usage"), "Magnetometer Usage: True");
  // Nothing above sets the north reference; this is what the view shows without it.
  EXPECT_EQ(textOf(view, "three_d_view_north_reference"), "North Referance: Magnetic North");
  QWidget* canvas = child<QWidget>(view, "three_d_view_canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->size(), QSize(250, 250));
  EXPECT_GE(child<QLabel>(view, "three_d_view_roll")->width(), 80);
  EXPECT_LE(view.maximumHeight(), 900);
  EXPECT_GE(view.width(), 270);

  struct Row {
    double roll, pitch, yaw;
    const char *roll_text, *pitch_text, *yaw_text;
  };
  // The texts have at least one decimal and at most four, without further trailing zeros: 12
  // becomes 12.0, and -0.25 keeps its two.
  const Row rows[] = {{0, 0, 0, "Roll: 0.0", "Pitch: 0.0", "Yaw: 0.0"},
                      {12, -3, 180, "Roll: 12.0", "Pitch: -3.0", "Yaw: 180.0"},
                      {12.5, 0.1, -0.25, "Roll: 12.5", "Pitch: 0.1", "Yaw: -0.25"},
                      {-179.9999, -89.1234, -100.5678, "Roll: -179.9999", "Pitch: -89.1234", "Yaw: -100.5678"}};
  for (const Row& row : rows) {
    state.samples.roll = row.roll, state.samples.pitch = row.pitch, state.samples.yaw = row.yaw;
    QTest::qWait(120);  // the 50 ms tick picks the change up
    EXPECT_EQ(textOf(view, "three_d_view_roll"), row.roll_text);
    EXPECT_EQ(textOf(view, "three_d_view_pitch"), row.pitch_text);
    EXPECT_EQ(textOf(view, "three_d_view_yaw"), row.yaw_text);
    // Each text fits its cell on one line, the full stream's four decimals too.
    for (const char* cell : {"three_d_view_roll", "three_d_view_pitch", "three_d_view_yaw"}) {
      const QLabel* label = child<QLabel>(view, cell);
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << cell;
      // This label has one line of text, so an equal height means that the angle did not wrap.
      EXPECT_EQ(label->height(), child<QLabel>(view, "three_d_view_output_data_rate")->height()) << cell;
    }
  }
  // The settings are read again on later ticks too, not just when the view is built.
  state.settings.odr_label = "Set ODR";
  QTest::qWait(120);
  EXPECT_EQ(textOf(view, "three_d_view_output_data_rate"), "Output Data Rate: Set ODR");
}

TEST(ThreeDView, EachTickBuildsTheCubeOfTheCurrentAttitudeIntoTheScene) {
  AppState state;
  // Set before the view exists, so no later change is needed for the cube to take this pose.
  state.samples.roll = 30, state.samples.pitch = 20, state.samples.yaw = 40;
  ThreeDView view(state);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const CubeObject expected = sensorCube(30, 20, 40);
  // A reference to the view's own scene, so it is valid as long as the view.
  const Scene& scene = view.scene();
  ASSERT_EQ(scene.objects.size(), 1u);
  EXPECT_TRUE(scene.pictures_decoded);
  for (int k = 0; k < 8; ++k) {
    EXPECT_DOUBLE_EQ(scene.objects[0].corners[k].x, expected.corners[k].x);
    EXPECT_DOUBLE_EQ(scene.objects[0].corners[k].y, expected.corners[k].y);
    EXPECT_DOUBLE_EQ(scene.objects[0].corners[k].z, expected.corners[k].z);
  }

  // What the panel shows is what the renderer draws for that attitude.
  QWidget* canvas = child<QWidget>(view, "three_d_view_canvas");
  // Comparing two QImages takes their format into account, so the grabbed image is converted to
  // the renderer's format first.
  const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(shown, renderCubeImage(30, 20, 40, sharedFacePictures()));
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on, so the watched widget still paints as usual.
    return false;
  }
};

TEST(ThreeDView, RepaintsOnlyWhenWhatItShowsChanged) {
  AppState state;
  ThreeDView view(state);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QWidget* canvas = child<QWidget>(view, "three_d_view_canvas");
  ASSERT_NE(canvas, nullptr);
  PaintCounter counter;
  // Installed once the window is exposed, so that the paints of the first showing are not counted.
  canvas->installEventFilter(&counter);
  // About four ticks without a change, none of which may repaint.
  QTest::qWait(200);
  EXPECT_EQ(counter.paints, 0);

  state.samples.roll = 5.0;
  QTest::qWait(120);
  // At least one, as the window system may ask for further paints.
  EXPECT_GE(counter.paints, 1);

  counter.paints = 0;
  // The canvas is repainted for a changed setting too, although the cube has not moved.
  state.settings.mag_usage_label = "False";
  QTest::qWait(120);
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(textOf(view, "three_d_view_magnetometer_usage"), "Magnetometer Usage: False");
}

// The angles paint the flat colour below them themselves, so a new angle
// repaints its label alone; over a style sheet they stay plain labels.
TEST(ThreeDView, NewAnglesRepaintTheirLabelsAloneAndLookAsOverTheView) {
  struct Below {
    const char* what;
    std::function<void(QWidget& window, QWidget& panel)> style;
    // Whether the angle labels are expected to fill their own background. They then carry
    // WA_OpaquePaintEvent, which tells Qt that nothing beneath them has to be painted first.
    bool label_paints_below;
  };
  const Below cases[] = {
      {"the window's colour", [](QWidget&, QWidget&) {}, true},
      {"another window colour",
       [](QWidget& window, QWidget&) {
         QPalette palette = window.palette();
         palette.setColor(QPalette::Window, QColor(0x20, 0x80, 0x40));
         window.setPalette(palette);
       },
       true},
      {"a filled panel between",
       [](QWidget&, QWidget& panel) {
         // A child widget does not paint its palette's window colour by itself; without this the
         // window's colour would show through the panel.
         panel.setAutoFillBackground(true);
         QPalette palette = panel.palette();
         palette.setColor(QPalette::Window, QColor(0xC0, 0xD0, 0xE0));
         panel.setPalette(palette);
       },
       true},
      {"a style sheet between", [](QWidget&, QWidget& panel) { panel.setStyleSheet("#panel { background: #abcdef; }"); },
       false},
  };
  for (const Below& below : cases) {
    AppState state;
    QWidget window;
    auto* panel = new QWidget(&window);
    // The style sheet case selects the panel by this name, so its background does not apply to the
    // widgets inside it.
    panel->setObjectName("panel");
    // The window owns the panel and the panel owns the view, so both go with the window at the end
    // of each round, before the state they read.
    auto* view = new ThreeDView(state, panel);
    below.style(window, *panel);
    window.resize(view->sizeHint() + QSize(20, 20));
    panel->resize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLabel* roll = child<QLabel>(*view, "three_d_view_roll");
    EXPECT_EQ(roll->testAttribute(Qt::WA_OpaquePaintEvent), below.label_paints_below) << below.what;
    PaintCounter under, label;
    view->installEventFilter(&under);
    roll->installEventFilter(&label);
    state.samples.roll = -123.4567, state.samples.pitch = 0.01;
    // Refreshes directly instead of waiting for a tick; processEvents() then delivers the paint
    // events this caused.
    view->refresh();
    QApplication::processEvents();
    EXPECT_GT(label.paints, 0) << below.what;
    if (below.label_paints_below) {
      // Not one paint may reach the view itself. Over a style sheet the labels are not opaque, so
      // there the view may have to paint beneath them and nothing is asked.
      EXPECT_EQ(under.paints, 0) << below.what;
    }
    const QImage shown = window.grab().toImage();
    // With the attribute off, Qt paints what lies below the labels again. The second grab must
    // equal the first, so the background the labels fill in cannot be told from the real one.
    for (QLabel* text : view->findChildren<QLabel*>()) text->setAttribute(Qt::WA_OpaquePaintEvent, false);
    EXPECT_EQ(window.grab().toImage(), shown) << below.what;
  }
}

TEST(ThreeDView, JitterBelowTheStepUpdatesTheTextsButNotTheCube) {
  AppState state;
  state.samples.roll = 30, state.samples.pitch = 20, state.samples.yaw = 40;
  ThreeDView view(state);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QWidget* canvas = child<QWidget>(view, "three_d_view_canvas");
  PaintCounter counter;
  canvas->installEventFilter(&counter);

  state.samples.roll = 30.01, state.samples.yaw = 39.99;
  QTest::qWait(120);
  // A hundredth of a degree is too little to redraw the cube for, but the texts below still show
  // it exactly.
  EXPECT_EQ(counter.paints, 0);
  EXPECT_EQ(textOf(view, "three_d_view_roll"), "Roll: 30.01");
  EXPECT_EQ(textOf(view, "three_d_view_yaw"), "Yaw: 39.99");

  // Half a degree is enough to redraw.
  state.samples.pitch = 20.5;
  QTest::qWait(120);
  EXPECT_GE(counter.paints, 1);
  const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The redrawn cube has the current roll and yaw as well, so the small changes skipped before are
  // caught up and do not add up to an error.
  EXPECT_EQ(shown, renderCubeImage(30.01, 20.5, 39.99, sharedFacePictures()));
}

TEST(ThreeDView, StopsWhileHiddenAndShowsTheCurrentAttitudeWhenShownAgain) {
  AppState state;
  ThreeDView view(state);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.hide();
  state.samples.yaw = 45.0;
  QTest::qWait(120);
  // Still the text from before hiding, although several ticks would have passed.
  EXPECT_EQ(textOf(view, "three_d_view_yaw"), "Yaw: 0.0");
  view.show();
  // There is no wait after show(), so the view must refresh while it is being shown and not at its
  // next tick.
  EXPECT_EQ(textOf(view, "three_d_view_yaw"), "Yaw: 45.0");
}

}  // namespace
}  // namespace zirn
