#pragma once

#include "SignatureModel.h"

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QVector>

// One seal on one rendered page.
struct Seal_Info {
    int index = 0;  // position of the signature in the document's signature list, from 1
    QImage picture;  // not filled by the controller
    // The stamp annotation's boundary in pixels on the rotated page image.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    QString signedValuePath;
    ofdBase::SignedInfo signedInfo;
    bool verified = false;
};

// One rendered page, handed from the controller to the window by value.
class Ofd_page {
public:
    void SetPageContent(const QImage& image)
    {
        m_content = image;
        m_size = image.size();
    }
    QImage GetPageContent() const { return m_content; }
    QSize GetSize() const { return m_size; }
    QString GetLoc() const { return m_location; }
    const QVector<Seal_Info>& GetSealInfos() const { return m_seals; }
    void AddSealInfo(const Seal_Info& seal) { m_seals.append(seal); }

private:
    QImage m_content;
    QSize m_size{-1, -1};
    QString m_location;
    QVector<Seal_Info> m_seals;
};

Q_DECLARE_METATYPE(Ofd_page)
