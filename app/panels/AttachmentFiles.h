#pragma once

#include "Attachments.h"
#include "OFDReader.h"

#include <QString>
#include <QVector>

#include <optional>

// The attachments of a document as the attachments panel lists them, and the copies made
// of them: read-only into the document's private folder to open them, atomically where the
// user saves them.
namespace AttachmentFiles {

struct Entry {
    QString name;
    QString format;
    QString size;     // of the file in the package, else as the list gives it (kilobytes)
    QString created;  // as people read it
    QString file;     // full path in the extracted package; empty when it names none
    std::optional<ofdBase::OriginalInvoice> invoice;  // the e-invoice data the file holds
};

QVector<Entry> Entries(const ofdBase::OFDReader& reader);

// A name to create a file under: the last part of `name` without control characters or
// separators; `fallback` when nothing usable is left.
QString SafeFileName(const QString& name, const QString& fallback);
// The name a copy of the attachment is made under: its safe name, with the stored file's
// extension (else its format's) added when the name has none of it, so that the desktop
// knows what opens it; `fallback` stands for an unusable name.
QString CopyName(const Entry& entry, const QString& fallback);
// "532 B", "12.3 KB", "4.0 MB".
QString SizeText(qint64 bytes);

// Copies attachment `number` (from 1) into `folder`/attachments/`number`/ under its safe
// name, read-only, and returns the copy's path; a copy made before is reused. Empty, with
// `error` set, when the attachment has no file or it cannot be copied.
QString ExtractReadOnly(const Entry& entry, int number, const QString& folder, QString& error);
// Writes the attachment's bytes to `target`, which is replaced whole or not at all.
bool SaveCopy(const Entry& entry, const QString& target, QString& error);

}  // namespace AttachmentFiles
