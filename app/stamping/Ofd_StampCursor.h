#pragma once

#include <QObject>
#include <QPixmap>

namespace ofdSession {
struct KeySeal;
}

// Stamping mode: the application's override cursor shows the chosen seal as it will lie on the
// page, at its size and turned with the page, its hot spot in the middle. Escape, or any mouse
// press on the pages, ends it; a left click on a page stamps there first.
class Ofd_StampCursor : public QObject {
    Q_OBJECT
public:
    // Turns stamping mode on (or renews the cursor) for a seal `widthMm` wide on pages shown at
    // `ratio`, turned clockwise by `angle` degrees, on a screen of `devicePixelRatio`.
    static void Begin(const ofdSession::KeySeal& seal, double widthMm, float ratio, int angle = 0,
                      double devicePixelRatio = 1.0);
    static void End();
    static bool IsActive();
    // The seal picture scaled smoothly to `width` pixels at its proportions.
    static QPixmap SealPixmap(const ofdSession::KeySeal& seal, int width);
    // The cursor's picture: the seal `width` device-independent pixels wide, turned by `angle`,
    // drawn at the device pixel ratio (a seal without a picture shows as a tinted box).
    static QPixmap CursorPixmap(const ofdSession::KeySeal& seal, int width, int angle, double devicePixelRatio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Ofd_StampCursor& Instance();
    bool m_active = false;
};
