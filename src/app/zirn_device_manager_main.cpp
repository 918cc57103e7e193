#include "app/demo_streaming.h"
#include "app/desktop_identity.h"
#include "app/startup.h"
#include "app/update_hookup.h"
#include "app/main_window.h"
#include "serial/libserialport_port.h"
#include "simulator/simulated_port_system.h"
#include "connection/device_session.h"
#include "look/own_look.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <QCoroTask>

#include <algorithm>
#include <clocale>
#include <cstdio>

namespace {
QString builtInOrNone(const QString& value) { return value.isEmpty() ? QStringLiteral("none") : value; }
}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName("zirn-device-manager");
  QCoreApplication::setApplicationVersion(QString::fromStdString(zirn::kAppVersion));

  // The command line is read before the window toolkit starts, so --help and
  // --version work without a display.
  QCommandLineParser parser;
  parser.setApplicationDescription("Finds, configures, calibrates and records a ZIRN inertial sensor.");
  const QCommandLineOption help({"h", "help"}, "Displays help on commandline options.");
  const QCommandLineOption version({"v", "version"}, "Displays version information.");
  const QCommandLineOption simulate("simulate", "Offer two virtual sensors (SIM1, SIM2) instead of the serial ports.");
  const QCommandLineOption log_dir("log-dir", "Write CSV logs into <folder> instead of the documents folder.",
                                   "folder");
  // For unattended screenshots (scripts/screenshot.sh), so not in --help.
  QCommandLineOption demo("demo", "Scan, connect to the first sensor found and stream.");
  demo.setFlags(QCommandLineOption::HiddenFromHelp);
  QCommandLineOption demo_press("demo-press", "With --demo: then press the top bar button named <name>.", "name");
  demo_press.setFlags(QCommandLineOption::HiddenFromHelp);
  const QCommandLineOption update_url(
      "update-url", "Update server, https:// only (also ZIRN_UPDATE_URL). Built in: " + builtInOrNone(zirn::builtInUpdateOptions().url) + ".",
      "url");
  const QCommandLineOption update_ca(
      "update-ca", "Extra trusted CA certificate (PEM) for the update server (also ZIRN_UPDATE_CA).", "file");
  const QCommandLineOption update_pubkey(
      "update-pubkey", "minisign public key that installers must be signed with (also ZIRN_UPDATE_PUBKEY).", "key");
  parser.addOptions({help, version, simulate, log_dir, update_url, update_ca, update_pubkey, demo, demo_press});
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Unknown options may be the toolkit's own (-platform, …); it reads them later.
  parser.parse(arguments);
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText().replace("<executable_name>", "zirn-device-manager")), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("zirn-device-manager %s\n", zirn::kAppVersion.c_str());
    return 0;
  }

  const zirn::ResolvedUpdateSettings update_settings = zirn::resolveUpdateSettings(
      {parser.value(update_url), parser.value(update_ca), parser.value(update_pubkey)},
      QProcessEnvironment::systemEnvironment());
  for (const QString& problem : update_settings.problems)
    std::fprintf(stderr, "zirn-device-manager: %s\n", qPrintable(problem));

  QApplication app(argc, argv);
  QApplication::setApplicationName("ZIRN Device Manager");
  zirn::announceDesktopIdentity(ZIRN_APP_ID);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Qt took the desktop's number format for the C library; the sensor, the
  // logs and the axes write decimals with a point whatever the desktop does.
  // The port's error texts come from the C library too, and the console
  // shows English.
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_MESSAGES, "C");
  zirn::useOwnLook();

  std::shared_ptr<zirn::PortSystem> ports;
  if (parser.isSet(simulate)) {
    ports = std::make_shared<zirn::sim::SimulatedPortSystem>();
  } else {
    ports = std::make_shared<zirn::LibSerialPortSystem>();
  }
  zirn::DeviceSession session(ports);
  session.state.app.log_folder =
      parser.isSet(log_dir)
          ? zirn::chosenLogFolder(parser.value(log_dir))
          : zirn::logFolderFor(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

  // The window opens after the update check, which gives up in a few seconds.
  zirn::UpdateHookup updates(update_settings.settings, zirn::updatePortActionsFor(session.link));
  QCoro::waitFor(updates.runStartupCheck());

  zirn::MainWindow window(session);
  updates.attachTo(window);
  window.show();
  if (parser.isSet(demo)) {
    zirn::startDemoStreaming(window, [&session] {
      const auto& lines = session.state.console.all;
      return std::find(lines.begin(), lines.end(), "I > Sensor Connected.\r\n") != lines.end();
    }, parser.value(demo_press));
  }
  return app.exec();
}
