#include "app/startup.h"
#include "app/zirn_gui.h"
#include "serial/libserialport_port.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QStandardPaths>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZIRN Device Manager");
  QApplication::setApplicationVersion(QString::fromStdString(zirn::kAppVersion));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  QCommandLineParser parser;
  parser.setApplicationDescription("Finds, configures, calibrates and records a ZIRN inertial sensor.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption simulate("simulate", "Offer two virtual sensors (SIM1, SIM2) instead of the serial ports.");
  parser.addOption(simulate);
  parser.process(app);

  zirn::AppState state;
  if (parser.isSet(simulate)) {
    state.port_system = std::make_shared<zirn::sim::SimulatedPortSystem>();
  } else {
    state.port_system = std::make_shared<zirn::LibSerialPortSystem>();
  }
  state.log_folder =
      zirn::logFolderFor(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

  zirn::ZirnGUI window(state);
  window.show();
  return app.exec();
}
