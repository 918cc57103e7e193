#pragma once

#include "look/colours.h"

#include <QToolButton>

namespace zirn {

// A top-bar group's square button whose icon takes the colour a state field
// holds (GO, STOP, the calibration buttons); refresh() redraws it when the
// colour changed.
class StateIconButton : public QToolButton {
  Q_OBJECT
 public:
  StateIconButton(char16_t glyph, const Colour& colour, QWidget* parent);
  void refresh();

 private:
  char16_t glyph_;
  const Colour& colour_;
  Colour shown_ = 0;
};

}  // namespace zirn
