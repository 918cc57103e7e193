/*
 * Builds a fixed-width column of headed grids from a table that ties pointers to LiveSamples
 * members to names and prefixes. addValue() makes a label for each entry and records it with the
 * number it shows; refresh() then walks those records, reads the samples again through the member
 * pointers and rewrites just the labels whose number changed. A new value of an existing group
 * therefore needs only a table entry.
 */
#include "console/widgets/measurements_box.h"

#include "look/backdrop_label.h"
#include "look/steady_label.h"
#include "look/theme.h"
#include "state/app_state.h"
#include "text/number_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <bit>
#include <cstdint>
#include <optional>

namespace zirn {

namespace {
// The box's own background, below every value.
const QColor kBoxBackground = qcolour(colours::white);

template <typename Label = QLabel>
QLabel* textLabel(const QString& text, int pixel_size, bool bold, QWidget* parent) {
  auto* label = new Label(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont f = label->font();
  f.setPixelSize(pixel_size);
  f.setBold(bold);
  label->setFont(f);
  return label;
}

// A number too long for its column ends in "…" rather than being cut off
// silently, which would show a different number; the tooltip holds all of it.
class ValueLabel : public BackdropLabel {
 public:
  ValueLabel(const QString& text, QWidget* parent) : BackdropLabel(text, parent, kBoxBackground) {}

 protected:
  // Without a pairWidth() the text counts as not fitting and goes through elidedText(), which
  // returns it unchanged if it does fit, so the unknown case costs only a measurement.
  void paintText(QPaintEvent*) override {
    QPainter painter(this);
    const QRect r = contentsRect();
    const std::optional<double> width = pairWidth();
    const bool fits = width && *width <= r.width();
    painter.drawText(r, int(alignment()), fits ? text() : fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
  }
};

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

struct Group {
  const char* heading;
  struct Entry {
    const double LiveSamples::*field;
    const char* name;
    const char* prefix;
  };
  std::vector<Entry> entries;
  int columns;  // entries fill rows left to right, then the next row
};
}  // namespace

MeasurementsBox::MeasurementsBox(const AppState& state, QWidget* parent) : QFrame(parent), state_(state) {
  setObjectName("measurements_box");
  setFixedWidth(kWidth);
  // The id selector keeps the border off the child labels. The background is the same colour that
  // ValueLabel passes to BackdropLabel, so the two should change together.
  setStyleSheet(QString("#measurements_box { background: %1; border-left: 1px solid %2; }")
                    .arg(kBoxBackground.name(), cssColour(ZIRN_color)));

  const Group groups[] = {
      {"Accelerometer (g)",
       {{&LiveSamples::acc_x, "acc_x", "X: "}, {&LiveSamples::acc_y, "acc_y", "Y: "}, {&LiveSamples::acc_z, "acc_z", "Z: "}},
       3},
      {"Gyroscope (rad/s)",
       {{&LiveSamples::gyro_x, "gyro_x", "X: "},
        {&LiveSamples::gyro_y, "gyro_y", "Y: "},
        {&LiveSamples::gyro_z, "gyro_z", "Z: "}},
       3},
      {"Magnetometer (mG)",
       {{&LiveSamples::mag_x, "mag_x", "X: "}, {&LiveSamples::mag_y, "mag_y", "Y: "}, {&LiveSamples::mag_z, "mag_z", "Z: "}},
       3},
      {"DV (m/s)",
       {{&LiveSamples::dv_x, "dv_x", "Vx: "}, {&LiveSamples::dv_y, "dv_y", "Vy: "}, {&LiveSamples::dv_z, "dv_z", "Vz: "}},
       3},
      {"DQ (unitless)",
       {{&LiveSamples::dq_w, "dq_w", "Qw: "},
        {&LiveSamples::dq_x, "dq_x", "Qx: "},
        {&LiveSamples::dq_y, "dq_y", "Qy: "},
        {&LiveSamples::dq_z, "dq_z", "Qz: "}},
       2},
  };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 6, 6, 6);
  column->setSpacing(2);
  column->addWidget(textLabel("Measurements", 16, false, this));
  for (const Group& group : groups) {
    column->addSpacing(6);
    column->addWidget(textLabel(group.heading, 12, true, this));
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < int(group.entries.size()); ++i) {
      const auto& e = group.entries[std::size_t(i)];
      // In the two-column DQ group, entry 3 lands in row 3 / 2 = 1, column 3 % 2 = 1.
      grid->addWidget(addValue(e.field, e.name, e.prefix), i / group.columns, i % group.columns);
    }
    // All three columns get a stretch even where a group fills two, so the DQ values line up with
    // the columns of the groups above and leave the third empty.
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
  }
  column->addStretch(1);
  refresh();
}

// The sample is read once for both the text and the stored number, so the first refresh() compares
// against exactly what is drawn. The label belongs to this box as its parent; values_ only points
// to it.
QLabel* MeasurementsBox::addValue(const double LiveSamples::*field, const char* name, const char* prefix) {
  const double value = state_.samples.*field;
  const QString text = prefix + QString::fromStdString(numberText(value));
  auto* label = textLabel<ValueLabel>(text, 12, false, this);
  label->setObjectName(QString(name) + "_value");
  label->setToolTip(text);
  // Columns keep their share of the fixed width whatever the numbers.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  values_.push_back({field, prefix, label, value});
  return label;
}

void MeasurementsBox::refresh() {
  for (Value& v : values_) {
    const double now = state_.samples.*(v.field);
    if (sameBits(now, v.shown)) continue;
    v.shown = now;
    const QString text = v.prefix + QString::fromStdString(numberText(now));
    setSteadyText(v.label, text);
    // The tooltip must follow the label, since it is where an elided number can be read in full.
    v.label->setToolTip(text);
  }
}

}  // namespace zirn
