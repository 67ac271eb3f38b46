/*
 * Builds the panel's list entries from the reader's attachment list and makes copies of attachment
 * files. Entries joins each listed attachment with its file path and with the reader's invoice
 * map, which is keyed by that same path. ExtractReadOnly and SaveCopy both read the whole file
 * through ReadFile first, so a missing file fails before any folder or target is touched.
 * SafeFileName and CopyName decide the names the copies are written under.
 */
#include "AttachmentFiles.h"

#include "AtomicFile.h"
#include "Ofd_Global.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>

namespace AttachmentFiles {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

QString DeclaredSize(const ofdBase::CT_Attachment& attachment)
{
    // The list gives Size in kilobytes; an absent attribute gives an empty size text.
    const std::string size = attachment.GetAttribute("Size");
    if (size.empty())
        return QString();
    // Text that is not a number parses as 0 and shows as "0 B"; a negative value gives empty text.
    // For "12.5", 12.5 × 1024 = 12800 bytes, which shows as "12.5 KB".
    const double kilobytes = std::strtod(size.c_str(), nullptr);
    return kilobytes >= 0 ? SizeText(static_cast<qint64>(kilobytes * 1024)) : QString();
}

bool ReadFile(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file(path);
    // An entry with no file has an empty path, and it fails here with the same error as an
    // unreadable file.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        error = "附件文件缺失或无法读取";
        return false;
    }
    bytes = file.readAll();
    return true;
}

}  // namespace

QVector<Entry> Entries(const ofdBase::OFDReader& reader)
{
    QVector<Entry> entries;
    const auto& invoices = reader.GetInvoices();
    for (const ofdBase::CT_Attachment& attachment : reader.GetAttachments().GetAttachments()) {
        Entry entry;
        entry.name = FromUtf8(attachment.GetAttachmentName());
        entry.format = FromUtf8(attachment.GetFormat());
        entry.created = Ofd_Global::UTCTimeToDateString(FromUtf8(attachment.GetCreationDate()));
        const std::string file = reader.GetAttachmentFile(attachment);
        entry.file = QString::fromStdString(file);
        const QFileInfo info(entry.file);
        // The size of the file actually in the package wins; the declared size is used only when
        // there is no such file.
        entry.size = !file.empty() && info.isFile() ? SizeText(info.size()) : DeclaredSize(attachment);
        const auto invoice = invoices.find(file);
        // The invoice map is looked up by the file path; an empty path is never looked up.
        if (!file.empty() && invoice != invoices.end())
            entry.invoice = invoice->second;
        entries.append(entry);
    }
    return entries;
}

QString SafeFileName(const QString& name, const QString& fallback)
{
    // Keeps what follows the last slash or backslash: "a/b\\c.pdf" gives "c.pdf", so a name cannot
    // place the copy in another folder.
    QString safe = name.section(QRegularExpression("[/\\\\]"), -1);
    safe.remove(QRegularExpression("[\\x00-\\x1f\\x7f]"));
    safe = safe.trimmed();
    // "." and ".." name folders, not files.
    if (safe.isEmpty() || safe == "." || safe == "..")
        return fallback;
    return safe;
}

QString CopyName(const Entry& entry, const QString& fallback)
{
    const QString name = SafeFileName(entry.name, fallback);
    QString suffix = QFileInfo(entry.file).suffix();
    if (suffix.isEmpty())
        suffix = entry.format.trimmed();
    // A suffix with anything but word characters, such as a format written "application/pdf", is
    // not appended. Nor is one the name already ends with, compared without case: "Report.PDF"
    // with suffix "pdf" stays as it is, while "Report" becomes "Report.pdf".
    if (suffix.isEmpty() || suffix.contains(QRegularExpression("[^\\w]"))
        || name.endsWith("." + suffix, Qt::CaseInsensitive))
        return name;
    return name + "." + suffix;
}

QString SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QString("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    return QString("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

QString ExtractReadOnly(const Entry& entry, int number, const QString& folder, QString& error)
{
    QByteArray bytes;
    if (!ReadFile(entry.file, bytes, error))
        return QString();
    const QString fallback = SafeFileName(QFileInfo(entry.file).fileName(), QString("附件%1").arg(number));
    // Each attachment gets its own numbered folder, so two attachments with the same name don't
    // collide.
    const QString dir = QString("%1/attachments/%2").arg(folder).arg(number);
    const QString path = dir + "/" + CopyName(entry, fallback);
    // A copy from an earlier open is reused; this check also keeps the NewOnly open below from
    // failing on it.
    if (QFileInfo(path).isFile())
        return path;
    QFile copy(path);
    if (!QDir().mkpath(dir) || !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) || copy.write(bytes) != bytes.size()) {
        error = "无法在临时文件夹中写入附件：" + copy.errorString();
        copy.remove();
        return QString();
    }
    copy.close();
    // Set after closing, once all bytes are in; only the read bits remain, for owner, group and
    // others.
    copy.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

bool SaveCopy(const Entry& entry, const QString& target, QString& error)
{
    QByteArray bytes;
    if (!ReadFile(entry.file, bytes, error))
        return false;
    std::string why;
    // The target path is passed in the platform's file-name encoding.
    if (!ofdPublic::AtomicFile::Write(QFile::encodeName(target).toStdString(), bytes.toStdString(), &why)) {
        error = QString::fromStdString(why);
        return false;
    }
    return true;
}

}  // namespace AttachmentFiles
