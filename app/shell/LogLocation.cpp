/*
 * Chooses the log folder, beside the installation when it can be written, else the user's state
 * folder, and names the log file in it.
 */
#include "LogLocation.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace LogLocation {

namespace {

bool Writable(const QString& folder)
{
    // Makes the folder first, then checks write and search permission, since both are needed to
    // create the log there.
    return QDir().mkpath(folder) && access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString StateFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + "/.local/state";
    return state + "/SolvaneOFD";
}

}  // namespace

QString Folder(const QString& executableFolder)
{
    // The parent of the executable's folder: /opt/app/bin gives /opt/app and the log folder
    // /opt/app/log.
    const QString prefix = QFileInfo(executableFolder).absolutePath();
    // A system installation never gets a log folder of its own, even when run as root.
    const bool system = prefix == "/usr" || prefix.startsWith("/usr/");
    const QString beside = prefix + "/log";
    if (!system && Writable(beside))
        return beside;
    return StateFolder();
}

QString FilePath(const QString& executableFolder)
{
    const QString folder = Folder(executableFolder);
    // A failure is only logged; the path is returned anyway.
    if (!QDir().mkpath(folder))
        qDebug() << "新建log 失败！";
    return folder + "/SolvaneOFDReader_log.log";
}

}  // namespace LogLocation
