/*
 * Keeps the viewer's process-wide state in static members and reads and writes its persistent
 * settings. Each settings call opens a fresh QSettings under the same organisation and application
 * names, so every call sees the same values without a stored object. quitStamping ends a stamping
 * session: it drops the chosen seal and plan, and hands this class's reference to the key workflow
 * to a short-lived thread, so releasing it does not hold up the interface.
 */
#include "Ofd_Global.h"

#include "Ofd_ProgressDialog.h"
#include "StampWorkflow.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

bool Ofd_Global::m_isInstallQvraClient = true;
QWidget* Ofd_Global::m_MainDialog = nullptr;
Ofd_ProgressDialog* Ofd_Global::m_ProgressDialog = nullptr;
std::weak_ptr<ofdSession::DocumentSession> Ofd_Global::m_OfdReander;
std::shared_ptr<ofdSession::StampWorkflow> Ofd_Global::m_Ukey;
std::shared_ptr<const ofdSession::KeySeal> Ofd_Global::m_SelectedSeal;
int Ofd_Global::m_SelectedSealIndex = 0;
float Ofd_Global::m_SealWidth = 0;
Ofd_StampPlan Ofd_Global::m_StampPlan;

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
    // Entries whose file is gone are skipped on every read. They stay in the settings until the
    // next AddRecentFile writes the filtered list back.
    for (const QString& path : Settings().value("RecentFiles").toStringList())
        if (QFileInfo(path).isFile())
            existing.append(path);
    return existing;
}

void Ofd_Global::AddRecentFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    // Opening a listed file again moves it to the front: with [a, b, c], adding c gives [c, a, b].
    // The list is then cut to kMaxRecentFiles.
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

void Ofd_Global::quitStamping()
{
    m_SelectedSeal.reset();
    m_StampPlan = Ofd_StampPlan();
    if (!m_Ukey)
        return;
    // The workflow logs out when it goes; the key is not waited for here.
    QThread* logout = QThread::create([workflow = std::move(m_Ukey)]() mutable { workflow.reset(); });
    QObject::connect(logout, &QThread::finished, logout, &QObject::deleteLater);
    logout->start();
}
