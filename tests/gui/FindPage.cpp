// find-page SCREENSHOT PAGE.png: where the page image shows in the screenshot, pixel for
// pixel, from its top down to wherever the screenshot cuts it off; a twentieth of a row may
// differ, for the verdict badges the viewer draws over seals. Prints "X Y ROWS" and
// exits 0 when at least 400 rows (or the whole page) match; exits 1 otherwise. Pages that
// differ only below their first 400 rows are not told apart.
#include <QImage>

#include <cstdio>

namespace {

// Rows of `page` that match `shot` at (x, y), counted from the top, stopping at the first
// row that differs in more pixels than a badge covers, or at the bottom of either image.
int MatchingRows(const QImage& shot, const QImage& page, int x, int y)
{
    const int allowed = page.width() / 20;
    int rows = 0;
    for (int j = 0; j < page.height() && y + j < shot.height(); ++j, ++rows) {
        const QRgb* s = reinterpret_cast<const QRgb*>(shot.constScanLine(y + j)) + x;
        const QRgb* p = reinterpret_cast<const QRgb*>(page.constScanLine(j));
        int differing = 0;
        for (int i = 0; i < page.width(); ++i)
            if ((s[i] & 0xffffff) != (p[i] & 0xffffff) && ++differing > allowed)
                return rows;
    }
    return rows;
}

// The first row that is not of one colour: it pins the page's place down.
int DistinctRow(const QImage& page)
{
    for (int j = 0; j < page.height(); ++j) {
        const QRgb* p = reinterpret_cast<const QRgb*>(page.constScanLine(j));
        for (int i = 1; i < page.width(); ++i)
            if (p[i] != p[0])
                return j;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: find-page SCREENSHOT PAGE.png\n");
        return 64;
    }
    const QImage shot = QImage(argv[1]).convertToFormat(QImage::Format_RGB32);
    const QImage page = QImage(argv[2]).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull() || page.isNull() || page.width() > shot.width()) {
        std::fprintf(stderr, "cannot compare %s with %s\n", argv[1], argv[2]);
        return 2;
    }
    const int needed = page.height() < 400 ? page.height() : 400;
    const int pin = DistinctRow(page);
    const QRgb* pinRow = reinterpret_cast<const QRgb*>(page.constScanLine(pin));
    int best = 0;
    for (int y = 0; y + pin < shot.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(shot.constScanLine(y + pin));
        for (int x = 0; x + page.width() <= shot.width(); ++x) {
            if ((s[x] & 0xffffff) != (pinRow[0] & 0xffffff))
                continue;
            const int rows = MatchingRows(shot, page, x, y);
            best = rows > best ? rows : best;
            if (rows >= needed) {
                std::printf("%d %d %d\n", x, y, rows);
                return 0;
            }
        }
    }
    std::fprintf(stderr, "page not found (best run of rows: %d)\n", best);
    return 1;
}
