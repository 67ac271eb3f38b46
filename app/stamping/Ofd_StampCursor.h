#pragma once

#include <QObject>
#include <QPixmap>

namespace ofdSession {
struct KeySeal;
}

// Stamping mode: the application's override cursor shows the chosen seal at the size it will
// have on the page, its hot spot in the middle. Escape, or any mouse press on a page label,
// ends it; a left click on a page label stamps there first.
class Ofd_StampCursor : public QObject {
    Q_OBJECT
public:
    // Turns stamping mode on (or resizes the cursor) for a seal `widthMm` wide on pages shown
    // at `ratio`.
    static void Begin(const ofdSession::KeySeal& seal, double widthMm, float ratio);
    static void End();
    static bool IsActive();
    // The seal picture scaled smoothly to `width` pixels at its proportions.
    static QPixmap SealPixmap(const ofdSession::KeySeal& seal, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Ofd_StampCursor& Instance();
    bool m_active = false;
};
