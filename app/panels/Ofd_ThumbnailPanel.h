#pragma once

#include "Ofd_BookMark.h"

#include <memory>

class QListView;
class ThumbnailModel;
namespace ofdSession {
class DocumentSession;
}

// The thumbnails panel: every page drawn small, one under the other; a click goes to the
// page, and the current page is marked.
class Ofd_ThumbnailPanel : public Ofd_BookMark {
    Q_OBJECT
public:
    explicit Ofd_ThumbnailPanel(QWidget* parent = nullptr);

    void SetDocument(std::shared_ptr<const ofdSession::DocumentSession> session);
    // Marks page `page` (counted from 1) and brings it into view.
    void SetCurrentPage(int page);
    QListView* listView() const { return m_list; }
    ThumbnailModel* model() const { return m_model; }

signals:
    // Counted from 1.
    void pageChosen(int page);

private:
    QListView* m_list;
    ThumbnailModel* m_model;
};
