#include "look/backdrop_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace zirn {
namespace {

// A flat panel holding one label, as the angle row and the value box hold theirs.
struct Panel {
  explicit Panel(QLabel* label) {
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor(0x3F, 0x43, 0x49));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      palette.setColor(group, QPalette::WindowText, QColor(0xF2, 0xB1, 0x34));
    panel.setPalette(palette);
    label->setParent(&panel);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setGeometry(3, 2, 160, 19);
    panel.resize(168, 24);
    panel.show();
    QApplication::processEvents();
  }
  QWidget panel;
};

// Wherever the label draws its text from character pairs, it looks as a
// plain label does; what the pairs cannot draw as the label would (rich
// text, mnemonics, other alignments, indents, disabled, too long) is drawn
// the usual way.
TEST(BackdropLabel, LooksAsAPlainLabel) {
  const struct {
    const char* text;
    std::function<void(QLabel&)> set = [](QLabel&) {};
  } cases[] = {
      {"Roll: -179.9999"},
      {"Yaw: 50.9253"},
      {"AVATAR To Ly"},  // kerned pairs
      {"fi office"},     // ligatures
      {"23 \xc2\xb0" "C"},
      {"&Roll: 1.5"},
      {"&Roll: 1.5", [](QLabel& l) { l.setBuddy(l.parentWidget()); }},
      {"<b>Roll</b>: 1.5"},
      {"Roll: 1.5", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
      {"Roll: 1.5", [](QLabel& l) { l.setAlignment(Qt::AlignLeft | Qt::AlignTop); }},
      {"Roll: 1.5", [](QLabel& l) { l.setIndent(7); }},
      {"Roll: 1.5", [](QLabel& l) { l.setMargin(2); }},
      {"Roll: 1.5", [](QLabel& l) { l.setEnabled(false); }},
      {"Roll: 1.5", [](QLabel& l) { l.setFixedHeight(9); }},
      {"Roll: 1.5", [](QLabel& l) {
         QPixmap picture(12, 12);
         picture.fill(Qt::red);
         l.setPixmap(picture);
       }},
      {"Pitch: -179.9999 -179.9999 -179.9999 -179.9999"},
  };
  for (const auto& c : cases) {
    auto* plain = new QLabel(QString::fromUtf8(c.text));
    auto* backdrop = new BackdropLabel(QString::fromUtf8(c.text));
    Panel expected(plain), shown(backdrop);
    c.set(*plain);
    c.set(*backdrop);
    QApplication::processEvents();
    EXPECT_TRUE(backdrop->testAttribute(Qt::WA_OpaquePaintEvent)) << c.text;
    EXPECT_EQ(shown.panel.grab().toImage(), expected.panel.grab().toImage()) << c.text;
  }
}

}  // namespace
}  // namespace zirn
