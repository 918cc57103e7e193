#pragma once
// Opening a file or folder with the desktop's default handler. Code that
// opens something asks desktopOpener(); tests put their own opener in its
// place so nothing is really started.

#include <QString>

#include <memory>

namespace zirn {

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  // True when the desktop accepted the request (not that the handler ran).
  virtual bool open(const QString& path) = 0;
};

// Hands the path to QDesktopServices as a local file URL.
class SystemDesktopOpener final : public DesktopOpener {
 public:
  bool open(const QString& path) override;
};

// The process-wide opener: the system one unless it was replaced.
DesktopOpener& desktopOpener();

// Puts `opener` in place and returns the one it replaces; nullptr brings
// back the system opener. UI thread only.
std::shared_ptr<DesktopOpener> replaceDesktopOpener(std::shared_ptr<DesktopOpener> opener);

// Replaces the opener for the lifetime of the guard.
class ScopedDesktopOpener {
 public:
  explicit ScopedDesktopOpener(std::shared_ptr<DesktopOpener> opener)
      : previous_(replaceDesktopOpener(std::move(opener))) {}
  ~ScopedDesktopOpener() { replaceDesktopOpener(std::move(previous_)); }
  ScopedDesktopOpener(const ScopedDesktopOpener&) = delete;
  ScopedDesktopOpener& operator=(const ScopedDesktopOpener&) = delete;

 private:
  std::shared_ptr<DesktopOpener> previous_;
};

}  // namespace zirn
