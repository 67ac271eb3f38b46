#pragma once

#include "SignatureModel.h"
#include "ST_Box.h"

#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QVector>

// What the view asks its controller to draw: a page, or one tile of it, at the view's zoom,
// rotation and device pixel ratio. Requests with lower priority values are drawn first.
struct Ofd_PageRequest {
    int page = 0;    // counted from 0
    float zoom = 1.0f;  // as the renderer takes it
    int rotation = 0;
    double devicePixelRatio = 1.0;
    QRect tile;  // device pixels of the page image; empty for the whole page
    int priority = 0;
    int generation = 0;  // of the view it was made for: results of an earlier view are dropped

    bool SameImage(const Ofd_PageRequest& other) const
    {
        return page == other.page && tile == other.tile && generation == other.generation;
    }
};

// One seal on one page: the item the view paints over the seal and hit-tests clicks with.
struct Seal_Info {
    int index = 0;  // position of the signature in the document's signature list, from 1
    // The stamp annotation's boundary in pixels on the turned page image.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    QString signedValuePath;
    ofdBase::SignedInfo signedInfo;
    QRect rect() const { return QRect(x, y, width, height); }
};

// One drawn page or tile, handed from the controller to the view by value.
class Ofd_page {
public:
    Ofd_page() = default;
    explicit Ofd_page(const Ofd_PageRequest& request) : m_request(request) {}

    const Ofd_PageRequest& Request() const { return m_request; }
    void SetPageContent(const QImage& image) { m_content = image; }
    // Null when the page could not be drawn (broken, or too large to draw whole).
    QImage GetPageContent() const { return m_content; }
    // The page's box in millimetres as measured while drawing it.
    const ofdBase::ST_Box& Box() const { return m_box; }
    void SetBox(const ofdBase::ST_Box& box) { m_box = box; }
    const QVector<Seal_Info>& GetSealInfos() const { return m_seals; }
    void AddSealInfo(const Seal_Info& seal) { m_seals.append(seal); }

private:
    Ofd_PageRequest m_request;
    QImage m_content;
    ofdBase::ST_Box m_box;
    QVector<Seal_Info> m_seals;
};

Q_DECLARE_METATYPE(Ofd_page)
Q_DECLARE_METATYPE(ofdBase::ST_Box)
