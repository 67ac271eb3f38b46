#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QWidget;
class Ofd_ProgressDialog;
namespace ofdSession {
class DocumentSession;
}

// State shared by the viewer's windows (used on the interface thread only) and the
// viewer's settings.
class Ofd_Global : public QObject {
    Q_OBJECT
public:
    // False when the key library could not be loaded: the viewer is then a reader only.
    static bool m_isInstallQvraClient;
    // Parent of the open-file dialog.
    static QWidget* m_MainDialog;
    // The one busy indicator.
    static Ofd_ProgressDialog* m_ProgressDialog;
    // The document in front (the tab shown last); expired when none.
    static std::weak_ptr<ofdSession::DocumentSession> m_OfdReander;

    // The folder the open-file dialog starts in: the last one a file was picked from, else
    // the documents folder.
    static QString GetLastOpenFileDir();
    static void SetLastOpenFileDir(const QString& folder);

    static constexpr int kMaxRecentFiles = 10;
    // Recently opened files, newest first, only those that still exist.
    static QStringList RecentFiles();
    static void AddRecentFile(const QString& path);

    static QByteArray MainWindowGeometry();
    static void SetMainWindowGeometry(const QByteArray& geometry);

    static void showProgressDlg();
    static void hideProgressDlg();
};
