#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QSet>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace ofdSession {
class DocumentSession;
}

// Draws pages small on a thread of its own through the document's render path: the page
// asked for last is drawn first, so that the pages in view come before those scrolled past.
// Each image leaves by a queued signal, by value.
class ThumbnailRenderer : public QObject {
    Q_OBJECT
public:
    ThumbnailRenderer(std::shared_ptr<const ofdSession::DocumentSession> session, int width, double devicePixelRatio);
    // Stops the render in progress and waits for the thread.
    ~ThumbnailRenderer() override;

    void request(int page);

signals:
    void rendered(int page, QImage image);

private:
    void run();

    const std::shared_ptr<const ofdSession::DocumentSession> m_session;
    const int m_width;
    const double m_devicePixelRatio;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<int> m_waiting;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The pages of a document as rows of small pictures, "N" under each. A picture is drawn
// when its row is first shown; until then the row shows a blank page of the page's shape.
class ThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kWidth = 120;  // of a picture, in interface pixels

    explicit ThumbnailModel(QObject* parent = nullptr);
    ~ThumbnailModel() override;

    void setDocument(std::shared_ptr<const ofdSession::DocumentSession> session, double devicePixelRatio);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Whether the page's picture has been drawn (and is still kept).
    bool isDrawn(int page) const { return m_images.contains(page); }
    // Pictures kept: drawn again when scrolled back to once dropped.
    static constexpr int kCached = 400;

private:
    void store(int page, const QImage& image);
    QImage blank(int page) const;

    std::shared_ptr<const ofdSession::DocumentSession> m_session;
    std::unique_ptr<ThumbnailRenderer> m_renderer;
    double m_devicePixelRatio = 1.0;
    QCache<int, QImage> m_images;
    mutable QSet<int> m_requested;
};
