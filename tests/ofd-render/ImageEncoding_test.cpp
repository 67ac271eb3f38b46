/*
 * Checks ofdRender's PNG and JPEG encoders on a synthetic page. PNG must give back exactly what
 * each premultiplied pixel holds and pick the colour type, read from its header, that the picture
 * needs: grey, RGB or RGBA. JPEG only needs to come back close at three probes. An empty image
 * encodes to empty bytes in both.
 */
#include "ImageEncoding.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>

namespace {

// A page-like picture: white, a black bar, rows like a line of text (a few short marks on
// white, placed differently from row to row), a gradient and noise, so that every row filter,
// and none, has rows it suits.
QImage Sample(QImage::Format format)
{
    QImage image(173, 91, format);
    image.fill(Qt::white);
    // A fixed seed keeps the noise rows the same on every run, so a failure repeats.
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (y > 10 && y < 20)
                image.setPixelColor(x, y, Qt::black);
            else if (y >= 25 && y < 35 && (x + 3 * y) % 23 < 3)
                image.setPixelColor(x, y, QColor(40, 40, 40));
            else if (y >= 40 && y < 60)
                image.setPixelColor(x, y, QColor(x, y * 2, 255 - x));
            else if (y >= 70)
                image.setPixelColor(x, y, QColor::fromRgb(static_cast<QRgb>(random())));
        }
    }
    return image;
}

TEST(ImageEncodingTest, PngKeepsEveryPixelAndItsTransparency)
{
    // PNG's colour types: grey, RGB, RGBA.
    enum ColourType : char { kGray = 0, kRgb = 2, kRgba = 6 };
    const struct {
        const char* name;
        QImage image;
        ColourType type;
    } cases[] = {
        {"opaque page", Sample(QImage::Format_ARGB32_Premultiplied), kRgb},
        {"no alpha channel", Sample(QImage::Format_RGB32), kRgb},
        {"grey page",
         Sample(QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8).convertToFormat(
             QImage::Format_ARGB32_Premultiplied),
         kGray},
        {"grey but one pixel", [] {
             QImage image = Sample(QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8).convertToFormat(
                 QImage::Format_RGB32);
             // One blue component off by one makes the picture no longer grey, so RGB is expected.
             image.setPixelColor(172, 90, QColor(100, 100, 101));
             return image;
         }(), kRgb},
        {"transparent pixels", [] {
             QImage image = Sample(QImage::Format_ARGB32);
             image.setPixelColor(5, 5, QColor(10, 20, 30, 0));
             image.setPixelColor(6, 5, QColor(200, 100, 50, 128));
             return image;
         }(), kRgba},
        {"grey with a transparent pixel", [] {
             QImage image = Sample(QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8).convertToFormat(
                 QImage::Format_ARGB32);
             // One grey pixel at alpha 254 is enough for RGBA (type 6), though every colour is
             // grey.
             image.setPixelColor(0, 0, QColor(255, 255, 255, 254));
             return image;
         }(), kRgba},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = ofdRender::EncodePng(c.image);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
        ASSERT_GT(png.size(), 25);
        // Offset 25 is the IHDR colour-type byte: 8 signature bytes, then 4 of length, 4 of type,
        // 4 of width, 4 of height and 1 of bit depth.
        EXPECT_EQ(c.type, png[25]) << "colour type in the header";
        ASSERT_EQ(c.image.size(), decoded.size());
        // Pages are drawn premultiplied: what a premultiplied pixel holds must come back exactly
        // (a wholly transparent pixel has no colour left to keep).
        const QImage expected =
            c.image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
        const QImage actual = decoded.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                // The first differing pixel returns from the whole test, so later cases and the
                // empty-image check are not reached after a failure.
                if (expected.pixel(x, y) != actual.pixel(x, y)) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                    return;
                }
            }
        }
    }
    EXPECT_TRUE(ofdRender::EncodePng(QImage()).isEmpty());
}

TEST(ImageEncodingTest, JpegDecodesCloseToThePicture)
{
    const QImage picture = Sample(QImage::Format_ARGB32_Premultiplied);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(ofdRender::EncodeJpeg(picture, 92), "JPEG"));
    ASSERT_EQ(picture.size(), decoded.size());
    // (80, 15) lies in the black bar, (80, 30) on white between the text marks since (80 + 90) %
    // 23 = 9, and (80, 50) in the gradient.
    for (const QPoint p : {QPoint(80, 15), QPoint(80, 30), QPoint(80, 50)}) {
        const QColor a = picture.pixelColor(p);
        const QColor b = decoded.pixelColor(p);
        EXPECT_NEAR(a.red(), b.red(), 12) << p.x() << "," << p.y();
        EXPECT_NEAR(a.green(), b.green(), 12) << p.x() << "," << p.y();
        EXPECT_NEAR(a.blue(), b.blue(), 12) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(ofdRender::EncodeJpeg(QImage(), 92).isEmpty());
}

}  // namespace
