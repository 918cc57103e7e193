/*
 * A flat, fixed-size button that renders its glyph again only when the watched colour differs from
 * the one last shown. It holds the colour by reference, so that variable must outlive the button.
 */
#include "look/state_icon_button.h"

#include "look/icons.h"
#include "look/theme.h"

namespace zirn {

namespace {
constexpr int kIconSize = 25;
}  // namespace

StateIconButton::StateIconButton(char16_t glyph, const Colour& colour, QWidget* parent)
    : QToolButton(parent), glyph_(glyph), colour_(colour) {
  setFixedSize(35, 35);
  setIconSize(QSize(kIconSize, kIconSize));
  setAutoRaise(true);
  setStyleSheet(QString("QToolButton { background-color: %1; border: none; }"
                        "QToolButton:hover { background-color: %2; }")
                    .arg(cssColour(ZIRN_color), cssColour(ZIRN_color_6)));
  refresh();
}

void StateIconButton::refresh() {
  // shown_ starts at 0, so a colour of 0, fully transparent, sets no icon.
  if (colour_ == shown_) return;
  shown_ = colour_;
  setIcon(materialIcon(glyph_, qcolour(shown_), kIconSize));
}

}  // namespace zirn
