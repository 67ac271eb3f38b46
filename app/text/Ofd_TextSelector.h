#pragma once

#include "TextSelection.h"

#include <QObject>
#include <QRectF>
#include <QSet>

#include <map>
#include <memory>

namespace ofdSession {
class DocumentSession;
}

// The text selected in one document by a gesture on a page, or a whole page. Each
// page's text is read once, on a job of its own; a selection made before its page's text
// is read is worked out when it arrives. Pages are counted from 0.
class Ofd_TextSelector : public QObject {
    Q_OBJECT
public:
    explicit Ofd_TextSelector(QObject* parent = nullptr);

    void setDocument(std::weak_ptr<const ofdSession::DocumentSession> document);
    void select(int page, const TextGesture& gesture);
    void selectPage(int page);
    void clear();

    // The page of the selection, −1 for none.
    int page() const { return m_page; }
    const TextSelection& selection() const { return m_selection; }
    // Puts the selected text on the clipboard; false when nothing is selected.
    bool copy() const;

signals:
    // What is selected on `page` changed.
    void selectionChanged(int page);

private:
    void textRead(int page, const ofdRender::PageText& text);
    void update();

    std::weak_ptr<const ofdSession::DocumentSession> m_document;
    int m_generation = 0;
    std::map<int, ofdRender::PageText> m_texts;
    QSet<int> m_reading;
    int m_page = -1;
    TextGesture m_gesture;
    TextSelection m_selection;
    QString m_published;
};
