/*
 * Keeps one replaceable opener in a function-local static, created on first use.
 */
#include "platform/desktop_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace zirn {

namespace {
std::shared_ptr<DesktopOpener>& currentOpener() {
  static std::shared_ptr<DesktopOpener> opener = std::make_shared<SystemDesktopOpener>();
  return opener;
}
}  // namespace

bool SystemDesktopOpener::open(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DesktopOpener& desktopOpener() { return *currentOpener(); }

std::shared_ptr<DesktopOpener> replaceDesktopOpener(std::shared_ptr<DesktopOpener> opener) {
  // The slot must never hold null, because desktopOpener() dereferences it unchecked.
  if (!opener) opener = std::make_shared<SystemDesktopOpener>();
  std::shared_ptr<DesktopOpener> previous = std::move(currentOpener());
  // The old opener is moved out first, so the caller can restore it later.
  currentOpener() = std::move(opener);
  return previous;
}

}  // namespace zirn
