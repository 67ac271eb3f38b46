/*
 * Shows a document's pages in one scroll area and paints only the pages in view. PageLayout gives
 * every page's place in a column of document pixels. `origin` maps the scroll bar values into that
 * column and `relayout` keeps an anchor point in place while the layout changes. Every move,
 * resize or view change starts a zero-interval timer, so one `sendRequests` pass asks for the
 * missing images. `takePage` accepts only drawings of the current `m_generation` and then trims
 * what is held to the byte budget. Mouse events are mapped through `hitAt` to page pixels, then
 * through PageGeometry to millimetres for the signals.
 */
#include "Ofd_ScrollArea.h"

#include "Ofd_Global.h"
#include "Ofd_StampCursor.h"
#include "PageGeometry.h"
#include "ViewRules.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Scroll bars count in int: a longer column scrolls in steps of several pixels.
constexpr double kMaxScrollSteps = 1 << 30;
// Filled behind the pages and into the spacing between them.
const QColor kBackground(235, 235, 235);
const QColor kSealFrame(0xCC, 0xCC, 0xCC);
const QColor kDragFrame = QColor(120, 170, 255).darker(130);

}  // namespace

Ofd_ScrollArea::Ofd_ScrollArea(QWidget* parent) : QAbstractScrollArea(parent), m_budget(Ofd_Global::PageCacheBytes())
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    // With a single shot at zero delay, many scheduleRequests calls in one pass of the event loop
    // lead to one sendRequests.
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(0);
    connect(&m_requestTimer, &QTimer::timeout, this, &Ofd_ScrollArea::sendRequests);
    // Wheel, arrows, page keys, the handle: any move the view did not make itself.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // setOrigin and updateScrollBars raise m_settingScroll, so moves the view makes itself are
        // not reported.
        if (!m_settingScroll)
            emit scrolledByUser();
    });
}

// ---- layout and scrolling ----

void Ofd_ScrollArea::setPages(const QVector<ofdBase::ST_Box>& boxes)
{
    m_layout.setPageBoxes(std::vector<ofdBase::ST_Box>(boxes.begin(), boxes.end()));
    // Images and marks of the last document go, and the generation change makes takePage reject
    // drawings still in flight for it.
    m_pages.clear();
    m_bytes = 0;
    ++m_generation;
    // The ranges come first: setValue is clamped to the range the scroll bar has at the time.
    updateScrollBars();
    setOrigin(QPointF(0, 0));
    scheduleRequests();
}

void Ofd_ScrollArea::setPageBoxes(int first, const QVector<ofdBase::ST_Box>& boxes)
{
    relayout(
        [&] {
            bool changed = false;
            for (int i = 0; i < boxes.size(); ++i)
                if (m_layout.setPageBox(first + i, boxes[i])) {
                    // Only a page whose box really changed loses its images, since their size no
                    // longer fits its rectangle.
                    dropImages(first + i);
                    changed = true;
                }
            return changed;
        },
        QPointF(0, 0));
}

void Ofd_ScrollArea::setView(float zoom, int rotation, const QPointF& anchor)
{
    relayout(
        [&] {
            m_layout.setView(zoom, rotation, kPageSpacing);
            // Images drawn at the old zoom or rotation no longer fit, and the generation bump
            // turns away those still being drawn.
            for (auto& entry : m_pages)
                m_bytes -= entry.second.clearImages();
            ++m_generation;
            return true;
        },
        anchor);
}

void Ofd_ScrollArea::clearImages()
{
    // Only the images go: the entries keep their marks and seals.
    for (auto& entry : m_pages)
        m_bytes -= entry.second.clearImages();
    ++m_generation;
    viewport()->update();
    scheduleRequests();
}

// Carries out `change` to the layout (which says whether it changed anything) keeping the
// document point under `anchor` (view pixels) at the same place on its page.
void Ofd_ScrollArea::relayout(const std::function<bool()>& change, const QPointF& anchor)
{
    // With no pages there is nothing under the anchor to keep, so the change is only applied.
    if (m_layout.count() == 0) {
        change();
        return;
    }
    const QPointF point = origin() + anchor;
    const int page = m_layout.pageAt(point.y());
    const QRectF before = m_layout.pageRect(page);
    // The anchor as a fraction of its page. With the page at y 1000 and 800 high, a point at 1200
    // gives 0.25; if the page becomes 1600 high at y 2000, the point goes to 2400. The max() keeps
    // a zero-sized page from dividing by zero.
    const QPointF share((point.x() - before.x()) / std::max(1.0, before.width()),
                        (point.y() - before.y()) / std::max(1.0, before.height()));
    // Nothing changed: the scroll position and the images stay as they are.
    if (!change())
        return;
    const QRectF after = m_layout.pageRect(page);
    // The ranges must fit the new column before setOrigin, or the new value would be clamped.
    updateScrollBars();
    setOrigin(QPointF(after.x() + share.x() * after.width(), after.y() + share.y() * after.height()) - anchor);
    viewport()->update();
    scheduleRequests();
}

// When the column is narrower than the viewport the pages are shifted right by half the spare
// width. A 1000 px viewport and a 600 px column give 200, so origin().x() is −200.
double Ofd_ScrollArea::centring() const { return std::max(0.0, (viewport()->width() - m_layout.width()) / 2); }

QPointF Ofd_ScrollArea::origin() const
{
    // Vertical scroll steps turn back into pixels through m_scrollScale.
    return QPointF(horizontalScrollBar()->value() - centring(), verticalScrollBar()->value() * m_scrollScale);
}

void Ofd_ScrollArea::setOrigin(const QPointF& documentPoint)
{
    m_settingScroll = true;
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(documentPoint.x() + centring())));
    // The inverse of origin(), rounded to the nearest step.
    verticalScrollBar()->setValue(static_cast<int>(std::lround(documentPoint.y() / m_scrollScale)));
    m_settingScroll = false;
}

void Ofd_ScrollArea::updateScrollBars()
{
    // Setting a range can clamp the value and emit valueChanged. The flag keeps that from counting
    // as a user scroll, and the old value is restored because setOrigin may already have raised
    // it.
    const bool setting = std::exchange(m_settingScroll, true);
    const QSize view = viewport()->size();
    const double height = m_layout.height();
    // A column of 3e9 px gives ceil(3e9 / 2^30) = 3 px per step. Anything up to 2^30 px keeps one
    // step per pixel.
    m_scrollScale = std::max(1.0, std::ceil(height / kMaxScrollSteps));
    QScrollBar* vertical = verticalScrollBar();
    // Scrollable height in steps, rounded up so that the bottom can be reached.
    vertical->setRange(0, static_cast<int>(std::ceil(std::max(0.0, height - view.height()) / m_scrollScale)));
    vertical->setPageStep(std::max(1, static_cast<int>(view.height() / m_scrollScale)));
    // A 40 px line step, at least one scroll step.
    vertical->setSingleStep(std::max(1, static_cast<int>(40 / m_scrollScale)));
    QScrollBar* horizontal = horizontalScrollBar();
    // Zero when the column fits, and then centring() places it.
    horizontal->setRange(0, std::max(0, static_cast<int>(std::ceil(m_layout.width())) - view.width()));
    horizontal->setPageStep(view.width());
    horizontal->setSingleStep(40);
    m_settingScroll = setting;
}

void Ofd_ScrollArea::scrollToPage(int page, double offset)
{
    if (page < 0 || page >= m_layout.count())
        return;
    // Keeps the horizontal position and only moves vertically.
    setOrigin(QPointF(origin().x(), m_layout.pageRect(page).top() + offset));
}

int Ofd_ScrollArea::pageAtTop() const { return m_layout.pageAt(origin().y()); }

void Ofd_ScrollArea::setCurrentPage(int page)
{
    m_currentPage = page;
    scheduleRequests();
}

QRectF Ofd_ScrollArea::pageOnView(int page) const { return m_layout.pageRect(page).translated(-origin()); }

// Nothing is copied on scrolling: paintEvent draws everything from origin(), so the whole viewport
// is repainted.
void Ofd_ScrollArea::scrollContentsBy(int, int)
{
    viewport()->update();
    scheduleRequests();
}

void Ofd_ScrollArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Scroll ranges, page steps and centring all depend on the viewport size.
    updateScrollBars();
    scheduleRequests();
    emit viewResized();
}

void Ofd_ScrollArea::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One zoom step per notch; touchpads send smaller deltas that add up.
        m_zoomDelta += event->angleDelta().y();
        // A notch is 120. Touchpad deltas of 50, 50 and 50 emit one step at 150 and keep 30 toward
        // the next. A remainder carries over to later wheel events.
        while (std::abs(m_zoomDelta) >= 120) {
            emit zoomWheel(m_zoomDelta > 0 ? 1 : -1, event->position());
            m_zoomDelta -= m_zoomDelta > 0 ? 120 : -120;
        }
        event->accept();
        return;
    }
    // Without Ctrl the wheel scrolls as usual.
    QAbstractScrollArea::wheelEvent(event);
}

// ---- pages drawn ----

double Ofd_ScrollArea::devicePixelRatio() const { return viewport()->devicePixelRatioF(); }

void Ofd_ScrollArea::scheduleRequests()
{
    // A running timer means a sendRequests is already pending.
    if (!m_requestTimer.isActive())
        m_requestTimer.start();
}

// The part of a page in view, in device pixels of its image.
QRect Ofd_ScrollArea::visibleDevicePart(int page) const
{
    const QRectF onView = pageOnView(page);
    // The page rectangle in view is cut to the viewport and made page-relative. A page at view y
    // −300 in a 600 px viewport shows page pixels 300 to 900.
    const QRectF part = onView.intersected(QRectF(viewport()->rect())).translated(-onView.topLeft());
    const double ratio = devicePixelRatio();
    // At ratio 2 that becomes 600 to 1800. toAlignedRect rounds outward, so partial pixels are
    // included. A page out of view gives an empty rectangle.
    return QRectF(part.topLeft() * ratio, part.size() * ratio).toAlignedRect();
}

void Ofd_ScrollArea::addRequests(int page, int priority, bool visible, QVector<Ofd_PageRequest>& out) const
{
    if (page < 0 || page >= m_layout.count())
        return;
    Ofd_PageRequest request;
    request.page = page;
    request.zoom = m_layout.zoom();
    request.rotation = m_layout.rotation();
    request.devicePixelRatio = devicePixelRatio();
    request.priority = priority;
    request.generation = m_generation;
    // QSize times a double rounds each side.
    const QSize device = m_layout.pageSize(page) * request.devicePixelRatio;
    const auto held = m_pages.find(page);
    // An empty tile stands for the whole-page image.
    const auto has = [&](const QRect& tile) { return held != m_pages.end() && held->second.hasImage(tile); };
    // A page small enough to draw whole is asked for once, whether it is seen or not.
    if (!ViewRules::NeedsTiles(device)) {
        if (!has(QRect()))
            out.append(request);
        return;
    }
    if (!visible)
        return;  // tiles only of what is seen
    // One request per tile crossing the seen part that is not held yet.
    for (const QRect& tile : ViewRules::TilesIn(device, visibleDevicePart(page))) {
        if (has(tile))
            continue;
        request.tile = tile;
        out.append(request);
    }
}

void Ofd_ScrollArea::sendRequests()
{
    QVector<Ofd_PageRequest> wanted;
    const QPointF top = origin();
    const auto [first, last] = m_layout.pagesIn(top.y(), top.y() + viewport()->height());
    // With no page in view an empty list is still emitted.
    if (last >= first) {
        // Those in view, the one nearest the middle of the view first.
        const double middle = top.y() + viewport()->height() / 2.0;
        std::vector<int> seen;
        for (int page = first; page <= last; ++page)
            seen.push_back(page);
        // Stable, so two pages equally far from the middle keep their top-down order.
        std::stable_sort(seen.begin(), seen.end(), [&](int a, int b) {
            return std::abs(m_layout.pageRect(a).center().y() - middle) < std::abs(m_layout.pageRect(b).center().y() - middle);
        });
        for (int page : seen)
            addRequests(page, 0, true, wanted);
        int priority = 1;
        // Neighbours come after every page in view: the one below with priority 1, above with 2,
        // second below with 3. Out-of-range pages are skipped by addRequests.
        for (int page : {last + 1, first - 1, last + 2})
            addRequests(page, priority++, false, wanted);
    }
    emit pagesWanted(wanted);
}

void Ofd_ScrollArea::takePage(const Ofd_page& page)
{
    const Ofd_PageRequest& request = page.Request();
    // A drawing made for an earlier zoom, rotation or document, or for a page the layout no longer
    // has, is dropped.
    if (request.generation != m_generation || request.page < 0 || request.page >= m_layout.count())
        return;
    // A page not measured yet may be laid out at an estimate: its image has its true size.
    relayout([&] { return m_layout.setPageBox(request.page, page.Box()); }, QPointF(0, 0));
    // operator[] creates the entry on a page's first image.
    Ofd_PictureLable& item = m_pages[request.page];
    m_bytes += item.addImage(request.tile, page.GetPageContent());
    item.setSeals(page.GetSealInfos());
    keepWithinBudget();
    // A page out of view is stored without a repaint.
    if (pageOnView(request.page).intersects(QRectF(viewport()->rect())))
        viewport()->update();
}

const Ofd_PictureLable* Ofd_ScrollArea::page(int index) const
{
    const auto found = m_pages.find(index);
    return found == m_pages.end() ? nullptr : &found->second;
}

void Ofd_ScrollArea::dropImages(int page)
{
    const auto found = m_pages.find(page);
    if (found == m_pages.end())
        return;
    // The returned bytes keep m_bytes equal to the sum held by every item.
    m_bytes -= found->second.clearImages();
    // An entry with marks stays, so find and selection marks outlive their images; otherwise it
    // goes with its seals.
    if (!found->second.hasMarks())
        m_pages.erase(found);
}

// Tiles out of view go first, then the pages farthest from the current one; what is in
// view stays even beyond the budget.
void Ofd_ScrollArea::keepWithinBudget()
{
    if (m_bytes <= m_budget)
        return;
    const QPointF top = origin();
    const auto [first, last] = m_layout.pagesIn(top.y(), top.y() + viewport()->height());
    // Tiles of a page in view that scrolled out of sight are dropped first.
    for (int page = first; page <= last && m_bytes > m_budget; ++page) {
        const auto found = m_pages.find(page);
        if (found != m_pages.end())
            m_bytes -= found->second.dropTilesOutside(visibleDevicePart(page));
    }
    std::vector<int> held;
    for (const auto& entry : m_pages)
        if (entry.second.hasImage() && (entry.first < first || entry.first > last))
            held.push_back(entry.first);
    // Farthest from the current page first. With current page 10 and pages 2, 9 and 15 held, the
    // order is 2, 15, 9. The order of two pages equally far is unspecified.
    std::sort(held.begin(), held.end(),
              [this](int a, int b) { return std::abs(a - m_currentPage) > std::abs(b - m_currentPage); });
    // Whole pages go only while over budget. Pages in view are never in `held`, so they stay.
    for (size_t i = 0; i < held.size() && m_bytes > m_budget; ++i)
        dropImages(held[i]);
}

// ---- marks ----

QRectF Ofd_ScrollArea::toPage(int page, const QRectF& rectMm) const
{
    // Uses the box, zoom and rotation the page is laid out with now.
    return pageGeometry(page).ToImage(rectMm);
}

void Ofd_ScrollArea::setMarks(int page, const std::vector<QRectF>& matchesMm, const std::vector<QRectF>& currentMm,
                              const std::vector<QRectF>& selectedMm)
{
    if (page < 0 || page >= m_layout.count())
        return;
    const auto convert = [&](const std::vector<QRectF>& boxes) {
        QVector<QRectF> out;
        for (const QRectF& box : boxes)
            out.append(toPage(page, box));
        return out;
    };
    const bool none = matchesMm.empty() && currentMm.empty() && selectedMm.empty();
    // Clearing marks on a page with no entry creates none.
    if (none && !m_pages.count(page))
        return;
    Ofd_PictureLable& item = m_pages[page];
    item.matches = convert(matchesMm);
    item.current = convert(currentMm);
    item.selected = convert(selectedMm);
    // Clearing the last marks of a page with no image removes its entry, as dropImages would.
    if (none && !item.hasImage())
        m_pages.erase(page);
    viewport()->update();
}

QVector<int> Ofd_ScrollArea::markedPages() const
{
    QVector<int> marked;
    // Ascending, since std::map keeps its keys in order.
    for (const auto& entry : m_pages)
        if (entry.second.hasMarks())
            marked.append(entry.first);
    return marked;
}

void Ofd_ScrollArea::setSelecting(bool selecting)
{
    m_selecting = selecting;
    // A drag in progress when the tool changes is forgotten.
    m_dragPage = -1;
    m_dragArea = QRectF();
    if (selecting)
        viewport()->setCursor(Qt::IBeamCursor);
    else
        viewport()->unsetCursor();
    viewport()->update();
}

// ---- painting ----

void Ofd_ScrollArea::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    const QPointF top = origin();
    const auto [first, last] = m_layout.pagesIn(top.y(), top.y() + viewport()->height());
    // Pages with nothing held are painted from an empty item.
    static const Ofd_PictureLable kBlank;
    for (int page = first; page <= last; ++page) {
        const QRectF target = pageOnView(page);
        const auto held = m_pages.find(page);
        const Ofd_PictureLable& item = held == m_pages.end() ? kBlank : held->second;
        item.paint(painter, target);
        for (const Seal_Info& seal : item.seals()) {
            const QRectF rect = QRectF(seal.rect()).translated(target.topLeft());
            if (seal.index == m_hoveredSeal) {
                painter.setPen(kSealFrame);
                painter.setBrush(Qt::NoBrush);
                // Shrunk by one so the 1 px pen stays inside the seal's rectangle.
                painter.drawRect(rect.adjusted(0, 0, -1, -1));
            }
            if (m_sealPainter)
                m_sealPainter(painter, rect, seal.index);
        }
        if (page == m_dragPage && !m_dragArea.isNull()) {
            painter.setPen(QPen(kDragFrame, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(m_dragArea.translated(target.topLeft()));
        }
    }
}

// ---- mouse ----

Ofd_ScrollArea::Hit Ofd_ScrollArea::hitAt(const QPointF& viewPoint) const
{
    Hit hit;
    if (m_layout.count() == 0)
        return hit;
    const QPointF point = origin() + viewPoint;
    const int page = m_layout.pageAt(point.y());
    const QRectF rect = m_layout.pageRect(page);
    // pageAt also counts the spacing under a page and the column's ends. This test rejects those
    // and the side margins of a page narrower than the column.
    if (rect.contains(point)) {
        hit.page = page;
        hit.pixel = point - rect.topLeft();
    }
    return hit;
}

const Seal_Info* Ofd_ScrollArea::sealAt(const QPointF& viewPoint) const
{
    const Hit hit = hitAt(viewPoint);
    const Ofd_PictureLable* item = hit.page < 0 ? nullptr : page(hit.page);
    return item ? item->sealAt(hit.pixel) : nullptr;
}

ofdRender::PageGeometry Ofd_ScrollArea::pageGeometry(int page) const
{
    return ofdRender::PageGeometry(m_layout.pageBox(page), m_layout.zoom(), m_layout.rotation());
}

// In stamping mode every press ends it and a left press stamps where it was. Otherwise a left
// press on a seal asks for its details; with the selection tool it begins a drag (with Alt a
// rectangle), or selects a line when it comes soon after a double click.
void Ofd_ScrollArea::mousePressEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->localPos());
    // Any button leaves stamping mode; only a left press on a page stamps.
    if (Ofd_StampCursor::IsActive()) {
        Ofd_StampCursor::End();
        if (event->button() == Qt::LeftButton && hit.page >= 0)
            emit stampClicked(hit.page, pageGeometry(hit.page).ToPage(hit.pixel));
        return;
    }
    // Qt event timestamps are in milliseconds.
    const bool tripleClick = m_doubleClickTime != 0
        && event->timestamp() - m_doubleClickTime < static_cast<ulong>(QApplication::doubleClickInterval());
    // Cleared on every press, so only the first press after a double click can be a triple click.
    m_doubleClickTime = 0;
    if (event->button() != Qt::LeftButton || hit.page < 0)
        return;
    if (m_selecting && tripleClick) {
        const QPointF at = pageGeometry(hit.page).ToPage(hit.pixel);
        emit textGesture(hit.page, TextGesture{TextGesture::Line, at, at});
    } else if (m_selecting) {
        m_dragPage = hit.page;
        m_dragStart = hit.pixel;
        m_dragKind = event->modifiers() & Qt::AltModifier ? TextGesture::Area : TextGesture::Flow;
        // Reports the press at once as a gesture from a point to itself.
        dragTo(event->localPos(), false);
    } else if (const Seal_Info* seal = sealAt(event->localPos())) {
        emit sealClicked(seal->index);
    }
}

// With the selection tool a double click selects the word under the pointer.
void Ofd_ScrollArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->localPos());
    // Qt delivers a double click in place of the second press. Where no word is selected it is
    // handled as a press.
    if (!m_selecting || Ofd_StampCursor::IsActive() || event->button() != Qt::LeftButton || hit.page < 0) {
        mousePressEvent(event);
        return;
    }
    // The drag begun by the first press of the double click is dropped.
    m_dragPage = -1;
    m_dragArea = QRectF();
    m_doubleClickTime = event->timestamp();
    const QPointF at = pageGeometry(hit.page).ToPage(hit.pixel);
    emit textGesture(hit.page, TextGesture{TextGesture::Word, at, at});
}

void Ofd_ScrollArea::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragPage >= 0) {
        dragTo(event->localPos(), false);
        return;
    }
    // Seals are not hovered while the selection tool is on; 0 stands for no seal.
    const Seal_Info* seal = m_selecting ? nullptr : sealAt(event->localPos());
    const int hovered = seal ? seal->index : 0;
    // Acts only on a change, so ordinary moves cause no repaint.
    if (hovered == m_hoveredSeal)
        return;
    m_hoveredSeal = hovered;
    if (hovered)
        viewport()->setCursor(Qt::PointingHandCursor);
    else if (!m_selecting)
        viewport()->unsetCursor();
    viewport()->setToolTip(hovered ? QString("第%1个签章").arg(hovered) : QString());
    viewport()->update();
}

void Ofd_ScrollArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragPage >= 0 && event->button() == Qt::LeftButton)
        dragTo(event->localPos(), true);
}

// The drag from where it began to `viewPoint`, kept inside the page, in page millimetres; a
// rectangle shows framed until the drag is `finished`.
void Ofd_ScrollArea::dragTo(const QPointF& viewPoint, bool finished)
{
    const int page = m_dragPage;
    const QRectF rect = m_layout.pageRect(page);
    const QPointF point = origin() + viewPoint - rect.topLeft();
    // Clamped to the page so the drag cannot leave it.
    const QPointF end(std::clamp(point.x(), 0.0, rect.width() - 1), std::clamp(point.y(), 0.0, rect.height() - 1));
    // A click, or a hand that shook, selects nothing.
    const bool moved = (end - m_dragStart).manhattanLength() >= QApplication::startDragDistance();
    const bool area = m_dragKind == TextGesture::Area;
    // The frame shows only while an area drag is under way and has moved.
    m_dragArea = area && moved && !finished ? QRectF(m_dragStart, end).normalized() : QRectF();
    if (finished)
        m_dragPage = -1;
    viewport()->update();
    const ofdRender::PageGeometry geometry = pageGeometry(page);
    const QPointF from = geometry.ToPage(m_dragStart);
    emit textGesture(page, TextGesture{m_dragKind, from, moved ? geometry.ToPage(end) : from});
}

void Ofd_ScrollArea::contextMenuEvent(QContextMenuEvent* event)
{
    if (Ofd_StampCursor::IsActive())
        return;
    // A seal takes the menu before the page under it.
    if (const Seal_Info* seal = sealAt(event->pos())) {
        showSealMenu(seal->index, event->globalPos());
        return;
    }
    const Hit hit = hitAt(event->pos());
    if (hit.page >= 0)
        emit pageMenuRequested(hit.page, event->globalPos());
}

void Ofd_ScrollArea::showSealMenu(int signatureNumber, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName("sealMenu");
    // Each request builds its own menu, which deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet("QMenu{background-color: white; border: 1px solid #C8C8C8;}"
                        "QMenu::item{color: rgb(0, 0, 0); padding: 4px 24px;}"
                        "QMenu::item:selected{color: rgb(100, 100, 100); background-color: rgb(235, 235, 235);}");
    menu->addAction("验章", this, [this, signatureNumber] { emit sealClicked(signatureNumber); });
    // popup() returns at once, without waiting for a choice.
    menu->popup(globalPos);
}

bool Ofd_ScrollArea::viewportEvent(QEvent* event)
{
    // The pointer left the viewport, so the hover frame is cleared.
    if (event->type() == QEvent::Leave && m_hoveredSeal) {
        m_hoveredSeal = 0;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}
