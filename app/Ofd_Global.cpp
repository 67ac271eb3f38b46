#include "Ofd_Global.h"

#include "Ofd_ProgressDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

bool Ofd_Global::m_isInstallQvraClient = true;
QWidget* Ofd_Global::m_MainDialog = nullptr;
Ofd_ProgressDialog* Ofd_Global::m_ProgressDialog = nullptr;
std::weak_ptr<ofdSession::DocumentSession> Ofd_Global::m_OfdReander;

namespace {

QSettings Settings() { return QSettings("QVRA", "SolvaneOFDReader"); }

}  // namespace

QString Ofd_Global::GetLastOpenFileDir()
{
    const QString folder = Settings().value("LastOpenPath", QString()).toString();
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void Ofd_Global::SetLastOpenFileDir(const QString& folder) { Settings().setValue("LastOpenPath", folder); }

QStringList Ofd_Global::RecentFiles()
{
    QStringList existing;
    for (const QString& path : Settings().value("RecentFiles").toStringList())
        if (QFileInfo(path).isFile())
            existing.append(path);
    return existing;
}

void Ofd_Global::AddRecentFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    Settings().setValue("RecentFiles", files);
}

QByteArray Ofd_Global::MainWindowGeometry() { return Settings().value("MainWindowGeometry").toByteArray(); }

void Ofd_Global::SetMainWindowGeometry(const QByteArray& geometry) { Settings().setValue("MainWindowGeometry", geometry); }

void Ofd_Global::showProgressDlg()
{
    if (m_ProgressDialog)
        m_ProgressDialog->showProgress();
}

void Ofd_Global::hideProgressDlg()
{
    if (m_ProgressDialog)
        m_ProgressDialog->hideProgress();
}
