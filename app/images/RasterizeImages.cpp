// Build tool: rasterises the viewer's SVG sources into the PNG (and ICO) files a manifest
// names, in the three button states where asked. Usage: rasterize-images MANIFEST SVGDIR OUTDIR
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// One state of a button image. The placeholder colours in the SVG source are swapped for this
// state's colours before rendering.
struct StateLook {
    const char* suffix;  // appended to the name of a button image
    const char* line;    // replaces #123456
    const char* accent;  // replaces #654321
    QColor background;   // rounded backdrop, transparent for none
};

const StateLook kNormal{"_1_1", "#4b5563", "#c73429", Qt::transparent};
const StateLook kHover{"_1_3", "#c73429", "#c73429", QColor(243, 220, 217)};
const StateLook kDisabled{"_1_2", "#b6bcc4", "#b6bcc4", Qt::transparent};

// Renders the SVG into a transparent image of `size`. With no look, as for plain images, the
// placeholder colours stay as written and no backdrop is drawn. An SVG that cannot be parsed gives
// a null image, which Write then reports.
QImage Draw(QByteArray svg, const QSize& size, const StateLook* look)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look) {
        svg.replace("#123456", look->line).replace("#654321", look->accent);
        if (look->background.alpha() > 0) {
            QPainterPath backdrop;
            // The backdrop is inset 1 pixel on every side with 5-pixel corners, so a 32 × 32
            // button gets a 30 × 30 rounded square.
            backdrop.addRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 5, 5);
            painter.fillPath(backdrop, look->background);
        }
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    // The drawing keeps its proportions and is centred; glyphs take 60 % of a button and
    // 85 % of a small icon.
    QSizeF drawn = renderer.viewBoxF().size();
    // Only square view boxes of at most 24 units, drawn with a look, count as glyphs. A 24 × 24
    // glyph on a 32 × 32 button is scaled to 19.2 and placed at 6.4; on a 16 × 16 icon it becomes
    // 13.6 at 1.2.
    const bool glyph = look && drawn.width() == drawn.height() && drawn.width() <= 24;
    QSizeF box = glyph ? QSizeF(size) * (size.width() >= 32 ? 0.6 : 0.85) : QSizeF(size);
    drawn.scale(box, Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn));
    return image;
}

bool Write(const QImage& image, const QString& path)
{
    // Creates any folders in the name before saving. The file format follows from the path's
    // suffix.
    QDir().mkpath(QFileInfo(path).path());
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Handles one manifest line of four fields: output name, SVG file in svgDir, size as WIDTHxHEIGHT,
// and state. A size that does not parse gives 0, and the empty image then fails to write.
bool Produce(const QStringList& fields, const QString& svgDir, const QString& outDir)
{
    QFile source(svgDir + "/" + fields[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(source.fileName()));
        return false;
    }
    const QByteArray svg = source.readAll();
    const QStringList wh = fields[2].split('x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
    const QString& name = fields[0];
    const QString& state = fields[3];
    const QString file = outDir + "/" + name + (QFileInfo(name).suffix().isEmpty() ? ".png" : "");
    // A button yields three files: close gives close_1_1.png, close_1_3.png and close_1_2.png.
    if (state == "button") {
        for (const StateLook* look : {&kNormal, &kHover, &kDisabled})
            if (!Write(Draw(svg, size, look), outDir + "/" + name + look->suffix + ".png"))
                return false;
        return true;
    }
    if (state == "plain")
        return Write(Draw(svg, size, nullptr), file);
    // Any state other than those named falls back to the normal look.
    const StateLook* look = state == "hover" ? &kHover : state == "disabled" ? &kDisabled : &kNormal;
    return Write(Draw(svg, size, look), file);
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before the application object is made, so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: rasterize-images MANIFEST SVGDIR OUTDIR\n");
        return 64;
    }
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextStream lines(&manifest);
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Fields are split on spaces, so names and paths cannot contain them. The first bad line
        // stops the run with status 1.
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        if (fields.size() != 4 || !Produce(fields, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))) {
            std::fprintf(stderr, "bad manifest line: %s\n", qPrintable(line));
            return 1;
        }
    }
    return 0;
}
