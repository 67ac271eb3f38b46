#pragma once

#include "Ofd_Page.h"
#include "Ofd_PictureLable.h"
#include "PageGeometry.h"
#include "PageLayout.h"
#include "TextSelection.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <QVector>

#include <functional>
#include <map>
#include <vector>

// The page view of one document: a scroll area that lays the pages out as data and paints
// only those in view, from the images its controller drew, with the seals, find marks and
// selection over them. It says which pages and tiles it wants drawn (those in view first,
// then their neighbours), keeps what was drawn within a budget in bytes, dropping the pages
// farthest from the current one first, and turns clicks and drags on pages into signals.
// Pages are counted from 0 here.
class Ofd_ScrollArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit Ofd_ScrollArea(QWidget* parent = nullptr);

    static constexpr int kPageSpacing = 6;
    // Called for every seal item painted, over the seal: where verdict badges go.
    using SealPainter = std::function<void(QPainter& painter, const QRectF& sealRect, int signatureNumber)>;
    void setSealPainter(SealPainter painter) { m_sealPainter = std::move(painter); }

    // A new document: every page's box (millimetres), shown from the top.
    void setPages(const QVector<ofdBase::ST_Box>& boxes);
    // Pages measured: the page at the top of the view stays where it is.
    void setPageBoxes(int first, const QVector<ofdBase::ST_Box>& boxes);
    // A new zoom (as the renderer takes it) or rotation; the document point under `anchor`
    // (view pixels) stays under it.
    void setView(float zoom, int rotation, const QPointF& anchor);
    // Forgets every image drawn (the document changed); they are asked for again.
    void clearImages();
    const PageLayout& pageLayout() const { return m_layout; }

    // Scrolls so that `offset` pixels below the top of `page` is at the top of the view.
    void scrollToPage(int page, double offset = 0);
    // The page at the top of the view.
    int pageAtTop() const;
    // The current page: its neighbours are drawn next and it is dropped last.
    void setCurrentPage(int page);
    // The document pixel at the view's top left corner.
    QPointF origin() const;

    // A page or tile drawn by the controller; one of an earlier view is dropped.
    void takePage(const Ofd_page& page);
    // The page as shown, null while nothing is held for it.
    const Ofd_PictureLable* page(int index) const;
    void setCacheBudget(qint64 bytes) { m_budget = bytes; }
    qint64 cachedBytes() const { return m_bytes; }

    // Marks over a page in page millimetres.
    void setMarks(int page, const std::vector<QRectF>& matchesMm, const std::vector<QRectF>& currentMm,
                  const std::vector<QRectF>& selectedMm);
    QVector<int> markedPages() const;
    // The selection tool: an I-beam pointer; drags, double and triple clicks over a page
    // reported as text gestures.
    void setSelecting(bool selecting);
    // The page geometry a page is shown with.
    QRectF toPage(int page, const QRectF& rectMm) const;

signals:
    // What should be drawn now, most urgent first.
    void pagesWanted(QVector<Ofd_PageRequest> requests);
    // The view moved other than by scrollToPage or a change of layout.
    void scrolledByUser();
    // Ctrl+wheel: +1 to zoom in, −1 to zoom out, about the view point `at`.
    void zoomWheel(int direction, QPointF at);
    void sealClicked(int signatureNumber);
    // A left click in stamping mode: the point in page millimetres.
    void stampClicked(int page, QPointF pointMm);
    // The selection tool chose text on a page: a drag from a point to another (the same point
    // for a click), with Alt a rectangle, a word or a line; points in page millimetres.
    void textGesture(int page, TextGesture gesture);
    void pageMenuRequested(int page, QPoint globalPos);
    void viewResized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Hit {
        int page = -1;
        QPointF pixel;  // on the page
    };
    Hit hitAt(const QPointF& viewPoint) const;
    QRectF pageOnView(int page) const;
    double centring() const;
    void updateScrollBars();
    void setOrigin(const QPointF& documentPoint);
    void relayout(const std::function<bool()>& change, const QPointF& anchor);
    void scheduleRequests();
    void sendRequests();
    void addRequests(int page, int priority, bool visible, QVector<Ofd_PageRequest>& out) const;
    QRect visibleDevicePart(int page) const;
    void keepWithinBudget();
    void dropImages(int page);
    const Seal_Info* sealAt(const QPointF& viewPoint) const;
    void showSealMenu(int signatureNumber, const QPoint& globalPos);
    void dragTo(const QPointF& viewPoint, bool finished);
    ofdRender::PageGeometry pageGeometry(int page) const;
    double devicePixelRatio() const;

    PageLayout m_layout;
    int m_generation = 0;
    int m_currentPage = 0;
    double m_scrollScale = 1.0;  // document pixels per vertical scroll step
    bool m_settingScroll = false;
    std::map<int, Ofd_PictureLable> m_pages;
    qint64 m_bytes = 0;
    qint64 m_budget;
    QTimer m_requestTimer;
    SealPainter m_sealPainter;
    int m_hoveredSeal = 0;
    int m_zoomDelta = 0;
    bool m_selecting = false;
    int m_dragPage = -1;
    QPointF m_dragStart;  // page pixels
    TextGesture::Kind m_dragKind = TextGesture::Flow;
    QRectF m_dragArea;    // page pixels, while an area is dragged
    // When the last double click was: a press soon after it is a triple click.
    ulong m_doubleClickTime = 0;
};
