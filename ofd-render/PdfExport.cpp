#include "PdfExport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <iterator>

namespace ofdRender {

namespace {

// Device units per inch of the PDF writer: fine enough that positions keep their precision.
constexpr int kPdfResolution = 1200;

QPageLayout LayoutFor(const ofdBase::ST_Box& box)
{
    const QPageSize size(QSizeF(box.GetRawWidth(), box.GetRawHeight()), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

struct Equivalent {
    uint radical;
    uint ideograph;
};

// Radicals and strokes paired with the ideograph they look like, by code point.
constexpr Equivalent kEquivalents[] = {
#include "EquivalentIdeographs.inc"
};

// The ideograph a radical or stroke stands for; 0 for any other character.
uint EquivalentIdeograph(uint code)
{
    const auto found = std::lower_bound(std::begin(kEquivalents), std::end(kEquivalents), code,
                                        [](const Equivalent& e, uint c) { return e.radical < c; });
    return found != std::end(kEquivalents) && found->radical == code ? found->ideograph : 0;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Rewrites the four-digit destinations inside [ ] arrays of one bfrange table: only there
// each destination stands for one glyph alone.
void MapTable(char* begin, char* end)
{
    bool inArray = false;
    for (char* p = begin; p < end; ++p) {
        if (*p == '[' || *p == ']') {
            inArray = *p == '[';
            continue;
        }
        if (!inArray || *p != '<' || end - p < 6 || p[5] != '>')
            continue;
        uint code = 0;
        bool hex = true;
        for (int i = 1; i <= 4; ++i) {
            const int v = HexValue(p[i]);
            hex = hex && v >= 0;
            code = code * 16 + static_cast<uint>(std::max(v, 0));
        }
        const uint ideograph = hex ? EquivalentIdeograph(code) : 0;
        // Four digits in place name a character of the basic plane only; a radical whose
        // ideograph lies beyond it keeps its own code rather than break the table.
        if (ideograph == 0 || ideograph > 0xFFFF)
            continue;
        const QByteArray digits = QByteArray::number(ideograph, 16).toUpper().rightJustified(4, '0');
        std::copy(digits.begin(), digits.end(), p + 1);
        p += 5;
    }
}

// Passes a PDF on to another device as it is written, holding back only a text-lookup table
// until its end, so that its radicals can be mapped with the table whole.
class RadicalMappingDevice : public QIODevice {
public:
    explicit RadicalMappingDevice(QIODevice& target) : m_target(target) { open(QIODevice::WriteOnly); }

    // Passes on what is still held; false when any write to the target failed.
    bool Finish()
    {
        Pass(m_held.constData(), m_held.size());
        m_held.clear();
        return !m_failed;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_held.append(data, static_cast<int>(size));
        while (PassHeld()) {
        }
        return m_failed ? -1 : size;
    }

private:
    static constexpr const char* kBegin = "beginbfrange";
    static constexpr const char* kEnd = "endbfrange";

    // Passes on what needs no later bytes to be decided; true when more may follow at once.
    bool PassHeld()
    {
        if (!m_inTable) {
            const int at = m_held.indexOf(kBegin);
            // The first letters of a table's keyword may end this write.
            const int free = at >= 0 ? at : std::max(0, m_held.size() - static_cast<int>(qstrlen(kBegin)) + 1);
            Pass(m_held.constData(), free);
            m_held.remove(0, free);
            m_inTable = at >= 0;
            return m_inTable;
        }
        const int end = m_held.indexOf(kEnd);
        if (end < 0)
            return false;
        QByteArray table = m_held.left(end + static_cast<int>(qstrlen(kEnd)));
        m_held.remove(0, table.size());
        PdfExport::MapRadicalsToIdeographs(table);
        Pass(table.constData(), table.size());
        m_inTable = false;
        return true;
    }

    void Pass(const char* bytes, int size)
    {
        if (size > 0 && m_target.write(bytes, size) != size)
            m_failed = true;
    }

    QIODevice& m_target;
    QByteArray m_held;
    bool m_inTable = false;
    bool m_failed = false;
};

}  // namespace

void PdfExport::MapRadicalsToIdeographs(QByteArray& pdf)
{
    static const QByteArray kBegin = "beginbfrange";
    static const QByteArray kEnd = "endbfrange";
    for (int at = pdf.indexOf(kBegin); at >= 0; at = pdf.indexOf(kBegin, at)) {
        const int end = pdf.indexOf(kEnd, at);
        if (end < 0)
            return;
        MapTable(pdf.data() + at, pdf.data() + end);
        at = end;
    }
}

bool PdfExport::Write(OFDRender& render, const Options& options, QIODevice& out, std::string& error, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    std::vector<int> pages = options.pages;
    if (pages.empty())
        for (int i = 0; i < render.GetPageCount(); ++i)
            pages.push_back(i);
    if (pages.empty()) {
        error = "文档没有页面";
        return false;
    }
    RadicalMappingDevice mapped(out);
    QPdfWriter writer(&mapped);
    writer.setResolution(kPdfResolution);
    writer.setCreator("SolvaneOFD");
    writer.setTitle(QString::fromStdString(options.title));
    writer.setPageLayout(LayoutFor(render.GetPageSize(pages.front())));
    QPainter painter(&writer);
    for (size_t i = 0; i < pages.size(); ++i) {
        const ofdBase::ST_Box box = render.GetPageSize(pages[i]);
        if (i > 0) {
            writer.setPageLayout(LayoutFor(box));
            writer.newPage();
        }
        const QRectF target(0, 0, box.GetRawWidth() / 25.4 * kPdfResolution, box.GetRawHeight() / 25.4 * kPdfResolution);
        if (!render.DrawPage(painter, pages[i], target, options.cancel)) {
            const bool stopped = options.cancel && options.cancel->load();
            if (cancelled)
                *cancelled = stopped;
            error = stopped ? "已取消" : "第 " + std::to_string(pages[i] + 1) + " 页无法绘制（页码无效或页面为空）";
            painter.end();
            return false;
        }
        // The PDF holds the page's pictures now; keeping them decoded would grow with the document.
        render.DropPictures();
        if (options.progress)
            options.progress(static_cast<int>(i) + 1, static_cast<int>(pages.size()));
    }
    if (!painter.end() || !mapped.Finish()) {
        error = "无法生成PDF";
        return false;
    }
    return true;
}

}  // namespace ofdRender
