#pragma once

#include <QObject>
#include <QStringList>

#include "SignatureModel.h"

#include <memory>
#include <string>

class QWidget;
class Ofd_ProgressDialog;
namespace ofdSession {
class DocumentSession;
}  // namespace ofdSession

// State shared by the viewer's windows (used on the interface thread only) and the
// viewer's settings; the stamping state is Ofd_StampingState's.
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

    // What the page views keep of drawn pages, in bytes: "PageCacheMB" megabytes, 256 unless set.
    static qint64 PageCacheBytes();

    static QByteArray MainWindowGeometry();
    static void SetMainWindowGeometry(const QByteArray& geometry);

    static void showProgressDlg();
    static void hideProgressDlg();

    // A time as people read it, always in one form, "2020-10-04 15:28:55 (UTC+08:00)":
    // UTCTime (a two-digit year below 50 is 20xx, else 19xx) and GeneralizedTime values, ISO
    // 8601 times and the "2021.03.15 08:30:00.123" times of this system's stamper, shown in
    // the local time zone with the zone named (a time without a zone is a local time); an
    // ISO-like text that is no real time has its "T" shown as a blank; anything else unchanged.
    static QString UTCTimeToDateString(const QString& time);
    // The display name of an algorithm OID ("SM3", "SM3WithSM2", ...); the trimmed OID when
    // it has none.
    static QString GetCryptographicAlgorithmsNameFromOID(const QString& oid);
    // "0A FF ": two upper-case hex digits and a blank per byte.
    static QString byteArrayToHexString(const std::string& bytes);
    // The software that made a signature, as its signature file names it ("name version
    // (company)"); "未注明" when the file names none.
    static QString SigningToolText(const ofdBase::Provider& provider);
};
