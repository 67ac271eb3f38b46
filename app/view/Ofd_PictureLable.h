#pragma once

#include "Ofd_Page.h"
#include "Ofd_SignThread.h"
#include "SignatureVerdict.h"
#include "TextSelection.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <optional>

class Ofd_PageMarks;
class QMenu;
class Ofd_SealLab;
namespace ofdRender {
class PageGeometry;
}

// One page of the display window: the rendered page image and a clickable overlay over
// every seal on it. Its object name is its page number. In stamping mode a left click
// stamps the selected seal centred where it was clicked, on a stamp job of its own.
class Ofd_PictureLable : public QWidget {
    Q_OBJECT
public:
    explicit Ofd_PictureLable(QWidget* parent = nullptr);
    ~Ofd_PictureLable() override;

    void setPixmap(const QPixmap& pixmap);
    // Shows the page's image; false, changing nothing, when it shows that very image already
    // (a page the controller hands over again from its cache).
    bool setPageImage(const QImage& image);
    QPixmap pixmap() const;
    void clear();

    void AddSealInfo(const Seal_Info& seal) { m_sealInfos.append(seal); }
    void ClearSealInfos() { m_sealInfos.clear(); }
    QVector<Seal_Info> Seals() const { return m_sealInfos; }
    // Replaces the seal overlays by one per seal record.
    void updateSeals();
    QList<Ofd_SealLab*> sealOverlays() const { return m_overlays; }
    // The verdict of every signature verified so far, by number: shown as a badge on its seals.
    void setVerdicts(const QHash<int, SignatureVerdict::Status>& verdicts);

    // The document and how its page is shown: what a click is turned into page millimetres with.
    void setPageView(std::weak_ptr<ofdSession::DocumentSession> document, float ratio, int angle);
    bool isStamping() const { return m_stampThread != nullptr; }

    // Marks over the page, given in page millimetres: every match found, the match the user
    // is at, and the text selected.
    void setMarks(const std::vector<QRectF>& matchesMm, const std::vector<QRectF>& currentMm,
                  const std::vector<QRectF>& selectedMm);
    // The marks as drawn, in this label's pixels.
    QVector<QRectF> matchMarks() const;
    QVector<QRectF> currentMarks() const;
    QVector<QRectF> selectionMarks() const;
    // The text-selection tool: an I-beam pointer; drags, double and triple clicks reported as
    // text gestures.
    void setSelecting(bool selecting);

signals:
    // A stamp on this page (its number) or starting from it succeeded.
    void addSignature(int index);
    // The text-selection tool chose text on this page (its number): a drag from a point to
    // another (the same point for a click), with Alt a rectangle, a word or a line.
    void textGesture(int page, TextGesture gesture);
    void showCertificateBySealRef(int ref);

public slots:
    void addStampFinished(int result, const QString& message);
    // Opens the details dialog of signature `ref` and verifies it on a job of its own;
    // nothing while stamping.
    void showVerifyCertificateInfo(int ref);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void startStamp(const Ofd_StampJob& job);
    ofdRender::PageGeometry geometry() const;
    QVector<QRectF> toLabel(const std::vector<QRectF>& boxesMm) const;
    void reportDrag(const QPoint& to, bool finished);
    QWidget* dialogParent();
    std::optional<SignatureVerdict::Status> verdictOf(int signatureNumber) const;

    std::weak_ptr<ofdSession::DocumentSession> m_document;
    float m_ratio = 1.0f;
    int m_angle = 0;
    Ofd_SignThread* m_stampThread = nullptr;
    QVector<Seal_Info> m_sealInfos;
    QLabel* m_picture;
    qint64 m_imageKey = 0;  // of the image shown
    Ofd_PageMarks* m_marks;
    QList<Ofd_SealLab*> m_overlays;
    QHash<int, SignatureVerdict::Status> m_verdicts;
    bool m_selecting = false;
    // A drag of the selection tool under way, and where it began.
    bool m_dragging = false;
    QPoint m_dragStart;
    TextGesture::Kind m_dragKind = TextGesture::Flow;
    // When the last double click was: a press soon after it is a triple click.
    ulong m_doubleClickTime = 0;
};

// What lies marked over a page: matches found, the current match and the selected text,
// painted like a highlighter over the page image, and the area being dragged over. Lets
// every mouse event through.
class Ofd_PageMarks : public QWidget {
    Q_OBJECT
public:
    explicit Ofd_PageMarks(QWidget* parent);

    QVector<QRectF> matches;
    QVector<QRectF> current;
    QVector<QRectF> selected;
    QRect dragArea;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A transparent label over a seal on a page, with the badge of its signature's verdict;
// framed while the pointer is over it. A click or its context menu's "验章" asks for the
// signature's details. Its object name is the
// signature's number.
class Ofd_SealLab : public QLabel {
    Q_OBJECT
public:
    explicit Ofd_SealLab(QWidget* parent = nullptr);
    QMenu* contextMenu() const { return m_menu; }
    // The verdict badge it shows; none until the signature has been verified.
    void setVerdict(std::optional<SignatureVerdict::Status> verdict);
    std::optional<SignatureVerdict::Status> verdict() const { return m_verdict; }

signals:
    void clicked(int ref);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMenu* m_menu;
    std::optional<SignatureVerdict::Status> m_verdict;
};
