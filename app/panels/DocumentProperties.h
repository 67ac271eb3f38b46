#pragma once

#include <QSizeF>
#include <QString>

#include <utility>
#include <vector>

namespace ofdSession {
class DocumentSession;
}

// What the 文档属性 dialog tells about a document, read from the loaded document.
struct DocumentProperties {
    struct FontRow {
        QString name;
        QString family;
        bool embedded = false;
    };

    QString file;
    qint64 bytes = 0;
    int pages = 0;
    QSizeF firstPageMm;
    bool pageSizesVary = false;
    QString version;
    QString docId;
    QString creator;  // with its version when the document gives one
    QString creationDate;
    std::vector<FontRow> fonts;
    int signatures = 0;

    static DocumentProperties Of(const ofdSession::DocumentSession& session);
    // Label and value of each general property, as the dialog lists them.
    std::vector<std::pair<QString, QString>> Rows() const;
};
