#pragma once
// How the desktop recognises the application: its icon on every window and
// dialog, and the name of its installed .desktop file.

#include <QIcon>
#include <QString>

namespace zirn {

// The icon drawn by tools/draw_images.py, at the sizes installed in the
// hicolor theme.
QIcon appIcon();

// Gives every window and dialog the app icon and names the .desktop file
// (without ".desktop"), so task bars match the windows to the menu entry.
void announceDesktopIdentity(const QString& desktop_file_name);

}  // namespace zirn
