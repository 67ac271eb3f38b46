#pragma once

#include <QString>

// Where the viewer writes its log: the folder "log" beside the executable's folder when that
// can be written (a build or a private installation), else $XDG_STATE_HOME/SolvaneOFD
// (by default ~/.local/state/SolvaneOFD), as for a program installed under /usr.
namespace LogLocation {

QString Folder(const QString& executableFolder);
// The log file in Folder(); the folder is made when missing.
QString FilePath(const QString& executableFolder);

constexpr qint64 kMaxLogBytes = 2 * 1024 * 1024;

}  // namespace LogLocation
