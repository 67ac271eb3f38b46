#include "Ofd_PictureLable.h"

#include "DocumentSession.h"
#include "Logger.h"
#include "Ofd_Global.h"
#include "Ofd_StampingState.h"
#include "Ofd_Messages.h"
#include "Ofd_SignatureVerificationinfo.h"
#include "Ofd_StampCursor.h"
#include "PageGeometry.h"
#include "Units.h"
#include "VerdictBadge.h"
#include "ViewRules.h"

#include <QApplication>
#include <QDebug>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kMatchColour(255, 226, 64);
const QColor kCurrentColour(255, 140, 0);
const QColor kSelectedColour(120, 170, 255);

}  // namespace

Ofd_PictureLable::Ofd_PictureLable(QWidget* parent)
    : QWidget(parent), m_picture(new QLabel(this)), m_marks(new Ofd_PageMarks(this))
{
    m_picture->setObjectName("picture");
}

Ofd_PictureLable::~Ofd_PictureLable()
{
    if (m_stampThread)
        m_stampThread->wait();
}

void Ofd_PictureLable::setPixmap(const QPixmap& pixmap) { m_picture->setPixmap(pixmap); }

QPixmap Ofd_PictureLable::pixmap() const { return m_picture->pixmap(Qt::ReturnByValue); }

bool Ofd_PictureLable::setPageImage(const QImage& image)
{
    if (image.cacheKey() == m_imageKey && !m_picture->pixmap(Qt::ReturnByValue).isNull())
        return false;
    m_imageKey = image.cacheKey();
    setPixmap(QPixmap::fromImage(image));
    return true;
}

void Ofd_PictureLable::clear()
{
    m_imageKey = 0;
    m_picture->clear();
    ClearSealInfos();
    updateSeals();
}

void Ofd_PictureLable::updateSeals()
{
    qDeleteAll(m_overlays);
    m_overlays.clear();
    for (const Seal_Info& seal : m_sealInfos) {
        auto* overlay = new Ofd_SealLab(this);
        overlay->setFixedSize(seal.width, seal.height);
        overlay->setObjectName(QString::number(seal.index));
        overlay->setToolTip(QString("第%1个签章").arg(seal.index));
        overlay->move(seal.x, seal.y);
        connect(overlay, &Ofd_SealLab::clicked, this, &Ofd_PictureLable::showVerifyCertificateInfo);
        overlay->setVerdict(verdictOf(seal.index));
        overlay->show();
        m_overlays.append(overlay);
    }
}

// The display window that holds the page: the dialog goes with it when its tab closes.
QWidget* Ofd_PictureLable::dialogParent()
{
    QWidget* ancestor = this;
    for (int i = 0; i < 4 && ancestor->parentWidget(); ++i)
        ancestor = ancestor->parentWidget();
    return ancestor;
}

void Ofd_PictureLable::showVerifyCertificateInfo(int ref)
{
    if (Ofd_StampCursor::IsActive())
        return;
    emit showCertificateBySealRef(ref);
    const Seal_Info* seal = nullptr;
    for (const Seal_Info& info : m_sealInfos)
        if (info.index == ref)
            seal = &info;
    if (!seal) {
        qDebug() << "can not find seal ref:" << ref;
        return;
    }

    Ofd_SignatureVerificationinfo::Open(dialogParent(), m_document.lock(), ref);
}

void Ofd_PictureLable::setVerdicts(const QHash<int, SignatureVerdict::Status>& verdicts)
{
    m_verdicts = verdicts;
    for (Ofd_SealLab* overlay : m_overlays)
        overlay->setVerdict(verdictOf(overlay->objectName().toInt()));
}

std::optional<SignatureVerdict::Status> Ofd_PictureLable::verdictOf(int signatureNumber) const
{
    const auto found = m_verdicts.constFind(signatureNumber);
    return found == m_verdicts.constEnd() ? std::nullopt : std::optional<SignatureVerdict::Status>(*found);
}

void Ofd_PictureLable::setPageView(std::weak_ptr<ofdSession::DocumentSession> document, float ratio, int angle)
{
    m_document = std::move(document);
    m_ratio = ratio;
    m_angle = angle;
}

ofdRender::PageGeometry Ofd_PictureLable::geometry() const
{
    const auto document = m_document.lock();
    return ofdRender::PageGeometry(document ? document->PageBox(objectName().toInt() - 1) : ofdBase::ST_Box(),
                                   m_ratio * ofdBase::kViewerZoomFactor, m_angle);
}

QVector<QRectF> Ofd_PictureLable::toLabel(const std::vector<QRectF>& boxesMm) const
{
    QVector<QRectF> boxes;
    if (boxesMm.empty())
        return boxes;
    const ofdRender::PageGeometry pageGeometry = geometry();
    for (const QRectF& box : boxesMm)
        boxes.append(pageGeometry.ToImage(box));
    return boxes;
}

void Ofd_PictureLable::setMarks(const std::vector<QRectF>& matchesMm, const std::vector<QRectF>& currentMm,
                                const std::vector<QRectF>& selectedMm)
{
    m_marks->matches = toLabel(matchesMm);
    m_marks->current = toLabel(currentMm);
    m_marks->selected = toLabel(selectedMm);
    m_marks->update();
}

QVector<QRectF> Ofd_PictureLable::matchMarks() const { return m_marks->matches; }

QVector<QRectF> Ofd_PictureLable::currentMarks() const { return m_marks->current; }

QVector<QRectF> Ofd_PictureLable::selectionMarks() const { return m_marks->selected; }

void Ofd_PictureLable::setSelecting(bool selecting)
{
    m_selecting = selecting;
    m_dragging = false;
    m_marks->dragArea = QRect();
    m_marks->update();
    if (selecting)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

// The drag from where it began to `to`, kept inside the page, in page millimetres; a
// rectangle shows framed until the drag is `finished`.
void Ofd_PictureLable::reportDrag(const QPoint& to, bool finished)
{
    const QPoint end(qBound(0, to.x(), width() - 1), qBound(0, to.y(), height() - 1));
    // A click, or a hand that shook, selects nothing.
    const bool moved = (end - m_dragStart).manhattanLength() >= QApplication::startDragDistance();
    const bool area = m_dragKind == TextGesture::Area;
    m_marks->dragArea = area && moved && !finished ? QRect(m_dragStart, end).normalized() : QRect();
    m_marks->update();
    const ofdRender::PageGeometry pageGeometry = geometry();
    const QPointF from = pageGeometry.ToPage(m_dragStart);
    emit textGesture(objectName().toInt(), TextGesture{m_dragKind, from, moved ? pageGeometry.ToPage(end) : from});
}

// With the selection tool a double click selects the word under the pointer.
void Ofd_PictureLable::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_selecting || Ofd_StampCursor::IsActive() || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_dragging = false;
    m_doubleClickTime = event->timestamp();
    const QPointF at = geometry().ToPage(event->pos());
    emit textGesture(objectName().toInt(), TextGesture{TextGesture::Word, at, at});
}

void Ofd_PictureLable::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        reportDrag(event->pos(), false);
    QWidget::mouseMoveEvent(event);
}

void Ofd_PictureLable::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        reportDrag(event->pos(), true);
    }
    QWidget::mouseReleaseEvent(event);
}

// In stamping mode every press ends it; a left press stamps where it was first. With the
// selection tool a left press begins a drag.
void Ofd_PictureLable::mousePressEvent(QMouseEvent* event)
{
    if (!Ofd_StampCursor::IsActive()) {
        const bool tripleClick = m_doubleClickTime != 0
            && event->timestamp() - m_doubleClickTime < static_cast<ulong>(QApplication::doubleClickInterval());
        m_doubleClickTime = 0;
        if (m_selecting && event->button() == Qt::LeftButton && tripleClick) {
            const QPointF at = geometry().ToPage(event->pos());
            emit textGesture(objectName().toInt(), TextGesture{TextGesture::Line, at, at});
        } else if (m_selecting && event->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragStart = event->pos();
            m_dragKind = event->modifiers() & Qt::AltModifier ? TextGesture::Area : TextGesture::Flow;
            reportDrag(event->pos(), false);
        }
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && m_stampThread)
        return;
    Ofd_StampCursor::End();
    const auto document = m_document.lock();
    if (event->button() == Qt::LeftButton && document && Ofd_StampingState::m_SelectedSeal && Ofd_StampingState::m_Ukey) {
        Ofd_StampJob job;
        job.document = document;
        job.sealIndex = Ofd_StampingState::m_SelectedSealIndex;
        job.pageIndex = objectName().toInt() - 1;
        job.centreMm = ViewRules::PagePointAt(document->PageBox(job.pageIndex), m_ratio, m_angle, event->localPos());
        job.widthMm = Ofd_StampingState::m_SealWidth;
        job.plan = Ofd_StampingState::m_StampPlan;
        ofdPublic::Logger::GetObj()->Info("签章");
        startStamp(job);
    }
    QWidget::mousePressEvent(event);
}

void Ofd_PictureLable::startStamp(const Ofd_StampJob& job)
{
    Ofd_Global::showProgressDlg();
    m_stampThread = new Ofd_SignThread(Ofd_SignThread::AddStamp, Ofd_StampingState::m_Ukey, this);
    connect(m_stampThread, &Ofd_SignThread::addStampFinished, this, &Ofd_PictureLable::addStampFinished);
    m_stampThread->setStampJob(job);
    m_stampThread->start(QThread::InheritPriority);
}

void Ofd_PictureLable::addStampFinished(int result, const QString& message)
{
    m_stampThread->wait();
    Ofd_StampJob job = m_stampThread->stampJob();
    delete m_stampThread;
    m_stampThread = nullptr;
    Ofd_Global::hideProgressDlg();
    if (result == Ofd_SignThread::WouldBreakSignatures) {
        if (Ofd_Messages::Question(this, message + "\n是否继续签章？", false) == Ofd_Messages::Yes) {
            job.force = true;
            startStamp(job);
        }
        return;
    }
    if (result != Ofd_SignThread::Stamped) {
        // The next stamp starts again with the PIN, as the key may have gone.
        Ofd_StampingState::m_SelectedSeal.reset();
        Ofd_Messages::Critical(this, "错误", "签章失败！\n" + message);
        return;
    }
    emit addSignature(objectName().toInt());
}

void Ofd_PictureLable::resizeEvent(QResizeEvent* event)
{
    m_picture->setMinimumSize(minimumSize());
    m_picture->setMaximumSize(maximumSize());
    m_picture->resize(size());
    m_marks->resize(size());
    QWidget::resizeEvent(event);
}

Ofd_PageMarks::Ofd_PageMarks(QWidget* parent) : QWidget(parent)
{
    setObjectName("marks");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Multiplying keeps the text beneath as dark as it was, as a highlighter does.
void Ofd_PageMarks::paintEvent(QPaintEvent*)
{
    if (matches.isEmpty() && current.isEmpty() && selected.isEmpty() && dragArea.isNull())
        return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const auto fill = [&painter](const QVector<QRectF>& boxes, const QColor& colour) {
        for (const QRectF& box : boxes)
            painter.fillRect(box, colour);
    };
    fill(matches, kMatchColour);
    fill(current, kCurrentColour);
    fill(selected, kSelectedColour);
    if (!dragArea.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(kSelectedColour.darker(130), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(dragArea);
    }
}

Ofd_SealLab::Ofd_SealLab(QWidget* parent) : QLabel(parent), m_menu(new QMenu(this))
{
    setStyleSheet("background:transparent");
    setCursor(Qt::PointingHandCursor);
    m_menu->setStyleSheet("QMenu{background-color: white; border: 1px solid #C8C8C8;}"
                          "QMenu::item{color: rgb(0, 0, 0); padding: 4px 24px;}"
                          "QMenu::item:selected{color: rgb(100, 100, 100); background-color: rgb(235, 235, 235);}");
    QAction* verify = m_menu->addAction("验章");
    connect(verify, &QAction::triggered, this, [this] { emit clicked(objectName().toInt()); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        qDebug() << "seal context menu at" << point;
        m_menu->popup(QCursor::pos());
    });
}

void Ofd_SealLab::enterEvent(QEvent* event)
{
    setStyleSheet("background:transparent;border: 1px solid #CCCCCC;");
    QLabel::enterEvent(event);
}

void Ofd_SealLab::leaveEvent(QEvent* event)
{
    setStyleSheet("background:transparent");
    QLabel::leaveEvent(event);
}

void Ofd_SealLab::setVerdict(std::optional<SignatureVerdict::Status> verdict)
{
    m_verdict = verdict;
    update();
}

void Ofd_SealLab::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!m_verdict)
        return;
    QPainter painter(this);
    PaintVerdictBadge(painter, QRectF(rect()), *m_verdict);
}

void Ofd_SealLab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(objectName().toInt());
    QLabel::mousePressEvent(event);
}
