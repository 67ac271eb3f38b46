#pragma once

#include "Ofd_Page.h"
#include "Ofd_SignThread.h"

#include <QLabel>
#include <QList>
#include <QRect>
#include <QVector>
#include <QWidget>

class QMenu;
class Ofd_SealLab;

// One page of the display window: the rendered page image and a clickable overlay over
// every seal on it. Its object name is its page number. In stamping mode a left click
// stamps the selected seal centred where it was clicked, on a stamp job of its own.
class Ofd_PictureLable : public QWidget {
    Q_OBJECT
public:
    explicit Ofd_PictureLable(QWidget* parent = nullptr);
    ~Ofd_PictureLable() override;

    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const;
    void clear();

    void AddSealInfo(const Seal_Info& seal) { m_sealInfos.append(seal); }
    void ClearSealInfos() { m_sealInfos.clear(); }
    QVector<Seal_Info> Seals() const { return m_sealInfos; }
    // Replaces the seal overlays by one per seal record.
    void updateSeals();
    QList<Ofd_SealLab*> sealOverlays() const { return m_overlays; }

    // The document and how its page is shown: what a click is turned into page millimetres with.
    void setPageView(std::weak_ptr<ofdSession::DocumentSession> document, float ratio, int angle);
    bool isStamping() const { return m_stampThread != nullptr; }

signals:
    // A stamp on this page (its number) or starting from it succeeded.
    void addSignature(int index);
    void showCertificateBySealRef(int ref);

public slots:
    void addStampFinished(int result, const QString& message);
    // Opens the details dialog of signature `ref` and verifies it on a job of its own;
    // nothing while stamping.
    void showVerifyCertificateInfo(int ref);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void startStamp(const Ofd_StampJob& job);
    QWidget* dialogParent();

    std::weak_ptr<ofdSession::DocumentSession> m_document;
    float m_ratio = 1.0f;
    int m_angle = 0;
    Ofd_SignThread* m_stampThread = nullptr;
    QVector<Seal_Info> m_sealInfos;
    QLabel* m_picture;
    QList<Ofd_SealLab*> m_overlays;
};

// A transparent label over a seal on a page; framed while the pointer is over it. A click
// or its context menu's "验章" asks for the signature's details. Its object name is the
// signature's number.
class Ofd_SealLab : public QLabel {
    Q_OBJECT
public:
    explicit Ofd_SealLab(QWidget* parent = nullptr);
    QMenu* contextMenu() const { return m_menu; }

signals:
    void clicked(int ref);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMenu* m_menu;
};
