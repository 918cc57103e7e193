/*
 * Assembles a main window as one column without margins: a coloured bar on top, a named container
 * below it and the console panel at the bottom. The object names let other code look the parts up
 * with findChild.
 */
#include "app/zirn_gui.h"

#include "app/theme.h"
#include "app/top_bar_home_page.h"
#include "console/widgets/console_panel.h"
#include "state/app_state.h"

#include <QVBoxLayout>

namespace zirn {

ZirnGUI::ZirnGUI(AppState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
  setObjectName("ZirnGUI");
  setWindowTitle("ZIRN Device Manager");
  setMinimumSize(1920, 1080);

  auto* root = new QWidget(this);
  root->setObjectName("home_screen");
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* app_bar = new QWidget(root);
  app_bar->setObjectName("app_bar");
  // Without this the bar would not paint the palette colour set below.
  app_bar->setAutoFillBackground(true);
  QPalette bar_palette = app_bar->palette();
  bar_palette.setColor(QPalette::Window, qcolour(ZIRN_color));
  app_bar->setPalette(bar_palette);
  auto* bar_layout = new QVBoxLayout(app_bar);
  bar_layout->setContentsMargins(0, 0, 0, 0);
  top_bar_ = new TopBarHomePage(state_, app_bar);
  bar_layout->addWidget(top_bar_);
  column->addWidget(app_bar);

  auto* graph_area = new QWidget(root);
  graph_area->setObjectName("Graphand3DViewContainer");
  auto* console_panel = new ConsolePanel(state_, root);
  // The bar has no stretch and keeps its own height; the remaining height is split 79 to 40, about
  // two thirds to one third.
  column->addWidget(graph_area, 79);
  column->addWidget(console_panel, 40);

  setCentralWidget(root);
}

}  // namespace zirn
