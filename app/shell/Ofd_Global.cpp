/*
 * Defines Ofd_Global's shared static state and its settings, which live in QSettings and are read
 * or written on each call. The rest formats signature details for display. The main path is
 * UTCTimeToDateString: it tries the ASN.1 pattern, then the ISO pattern, turns the fields into a
 * local time with ShowTime, and falls back to the raw text.
 */
#include "Ofd_Global.h"

#include "CertificateText.h"
#include "Ofd_ProgressDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>

// True until the main window finds the key library missing.
bool Ofd_Global::m_isInstallQvraClient = true;
QWidget* Ofd_Global::m_MainDialog = nullptr;
Ofd_ProgressDialog* Ofd_Global::m_ProgressDialog = nullptr;
std::weak_ptr<ofdSession::DocumentSession> Ofd_Global::m_OfdReander;

namespace {

// Each call opens the same settings store; values are not cached here.
QSettings Settings() { return QSettings("QVRA", "SolvaneOFDReader"); }

// The zone a local time is in, "UTC+08:00"; "UTC" when it is UTC.
QString ZoneName(const QDateTime& local)
{
    // offsetFromUtc is in seconds: 28800 gives 480 minutes and "UTC+08:00", and −16200 gives
    // "UTC-04:30".
    const int offset = local.offsetFromUtc();
    if (offset == 0)
        return "UTC";
    const int minutes = std::abs(offset) / 60;
    return QString("UTC%1%2:%3")
        .arg(offset < 0 ? '-' : '+')
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Seconds east of UTC that a zone text gives: "Z", "+0800", "+08:00" or "-05".
int ZoneOffset(const QString& zone)
{
    if (zone == "Z")
        return 0;
    // The colon is dropped so "+08:00" and "+0800" read alike, both giving 28800 s; "-05" has only
    // 3 characters, so minutes are 0 and the result is −18000.
    const QString digits = QString(zone).remove(':');
    const int hours = digits.mid(1, 2).toInt();
    const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
    return (zone.startsWith('-') ? -1 : 1) * (hours * 3600 + minutes * 60);
}

struct TimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    QString zone;  // empty when the time does not name its zone
};

// The fields both time patterns capture, in the same order: year, month, day, hour, minute,
// second (may be missing) and zone (may be missing).
void TakeFields(const QRegularExpressionMatch& match, TimeParts& parts)
{
    // A missing capture reads as 0 for seconds and as empty for the zone.
    parts.year = match.captured(1).toInt();
    parts.month = match.captured(2).toInt();
    parts.day = match.captured(3).toInt();
    parts.hour = match.captured(4).toInt();
    parts.minute = match.captured(5).toInt();
    parts.second = match.captured(6).toInt();
    parts.zone = match.captured(7);
}

// ASN.1 times: UTCTime YYMMDDhhmm[ss]Z|±hhmm, GeneralizedTime YYYYMMDDhhmm[ss][.f][Z|±hhmm].
bool ReadAsn1Time(const QString& text, TimeParts& parts)
{
    static const QRegularExpression pattern(
        "^(\\d{2}|\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})?(?:[.,]\\d+)?(Z|[+-]\\d{4})?$");
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    // "201004152855Z" takes the two-digit year 20 and becomes 2020-10-04 15:28:55 UTC.
    const bool twoDigitYear = match.capturedLength(1) == 2;
    if (twoDigitYear && match.captured(7).isEmpty())
        return false;  // a UTCTime always names its zone
    TakeFields(match, parts);
    if (twoDigitYear)
        parts.year += parts.year < 50 ? 2000 : 1900;
    return true;
}

// ISO 8601 date and time with an optional zone, 2021-03-15T08:30:00.5+08:00, and the form
// this system's stamper writes, 2021.03.15 08:30:00.123 (local time).
bool ReadIsoTime(const QString& text, TimeParts& parts)
{
    // Date parts may be joined by '-' or '.', and the time by 'T' or a blank; seconds, fraction
    // and zone are optional, and the zone may be Z, ±hh, ±hhmm or ±hh:mm.
    static const QRegularExpression pattern("^(\\d{4})[-.](\\d{2})[-.](\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?(?:[.,]\\d+)?"
                                            "(Z|[+-]\\d{2}(?::?\\d{2})?)?$");
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    TakeFields(match, parts);
    return true;
}

QString ShowTime(const TimeParts& parts)
{
    const QDate date(parts.year, parts.month, parts.day);
    const QTime time(parts.hour, parts.minute, parts.second);
    // Out-of-range fields such as month 13 give an empty result, and the caller falls back.
    if (!date.isValid() || !time.isValid())
        return QString();
    // A time that names no zone is taken as local time, as this system's stamper writes it.
    const QDateTime local = parts.zone.isEmpty()
                                ? QDateTime(date, time)
                                : QDateTime(date, time, Qt::OffsetFromUTC, ZoneOffset(parts.zone)).toLocalTime();
    // A zoned time is built at its own offset and then moved to local time: "2021-03-15T00:30:00Z"
    // shows as "2021-03-15 08:30:00 (UTC+08:00)" on a machine at UTC+8.
    return local.toString("yyyy-MM-dd hh:mm:ss") + " (" + ZoneName(local) + ")";
}

}  // namespace

QString Ofd_Global::GetLastOpenFileDir()
{
    const QString folder = Settings().value("LastOpenPath", QString()).toString();
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void Ofd_Global::SetLastOpenFileDir(const QString& folder) { Settings().setValue("LastOpenPath", folder); }

qint64 Ofd_Global::PageCacheBytes()
{
    constexpr qint64 kDefaultMegabytes = 256;
    const qint64 megabytes = Settings().value("PageCacheMB", kDefaultMegabytes).toLongLong();
    // Shifting by 20 turns megabytes into bytes, so 256 gives 268435456; zero or a negative
    // setting falls back to 256.
    return (megabytes > 0 ? megabytes : kDefaultMegabytes) << 20;
}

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
    // Stored as an absolute path, so one file reached by different relative paths is one entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Built from RecentFiles, so files that no longer exist also leave the stored list.
    QStringList files = RecentFiles();
    // The path moves to the front instead of appearing twice, and the list is then cut to
    // kMaxRecentFiles.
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
    // The dialog exists only while the main window does, and the window sets and clears this
    // pointer.
    if (m_ProgressDialog)
        m_ProgressDialog->showProgress();
}

void Ofd_Global::hideProgressDlg()
{
    if (m_ProgressDialog)
        m_ProgressDialog->hideProgress();
}

QString Ofd_Global::UTCTimeToDateString(const QString& time)
{
    const QString text = time.trimmed();
    TimeParts parts;
    // ASN.1 is tried first; a text that matches neither pattern, or gives no real date, falls
    // through.
    if (ReadAsn1Time(text, parts) || ReadIsoTime(text, parts)) {
        const QString shown = ShowTime(parts);
        if (!shown.isEmpty())
            return shown;
    }
    // As fallbacks, a 'T' becomes a blank; otherwise the original, untrimmed text is returned.
    if (text.contains('T'))
        return QString(text).replace('T', ' ');
    return time;
}

QString Ofd_Global::GetCryptographicAlgorithmsNameFromOID(const QString& oid)
{
    return QString::fromStdString(ofdAlg::AlgorithmName(oid.toStdString()));
}

QString Ofd_Global::byteArrayToHexString(const std::string& bytes)
{
    return QString::fromStdString(ofdAlg::HexString(bytes));
}

QString Ofd_Global::SigningToolText(const ofdBase::Provider& provider)
{
    // Each part is trimmed and an empty one left out: name "N", version "2.1" and company "C" give
    // "N 2.1（C）", while a company alone is shown without brackets.
    QString text = QString::fromStdString(provider.GetProviderName()).trimmed();
    const QString version = QString::fromStdString(provider.GetVersion()).trimmed();
    const QString company = QString::fromStdString(provider.GetCompany()).trimmed();
    if (!version.isEmpty())
        text += (text.isEmpty() ? "" : " ") + version;
    if (!company.isEmpty())
        text += (text.isEmpty() ? "" : "（") + company + (text.isEmpty() ? "" : "）");
    return text.isEmpty() ? QStringLiteral("未注明") : text;
}

