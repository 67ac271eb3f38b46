/*
 * Shows a one-line summary of a document's signature verdicts in a clickable, coloured bar.
 * Reports are counted by verdict, and unknown ones are split by whether only the signer's identity
 * is unconfirmed. The counts give both the summary text and the worst verdict, which picks the
 * icon and the colours. setVerifying shows a neutral line while verification runs, and both it and
 * setReports hide the bar when there is nothing to show.
 */
#include "Ofd_VerdictBar.h"

#include "SignatureVerdict.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>

namespace {

using SignatureVerdict::Status;

struct Counts {
    int valid = 0, invalid = 0, unconfirmed = 0, unknown = 0;
};

Counts CountOf(const std::vector<ofdSession::SignatureReport>& reports)
{
    Counts counts;
    for (const ofdSession::SignatureReport& report : reports) {
        switch (SignatureVerdict::StatusOf(report)) {
        case Status::Valid:
            ++counts.valid;
            break;
        case Status::Invalid:
            ++counts.invalid;
            break;
        case Status::Unknown:
            // Unknown verdicts are split in two: identity not confirmed, or otherwise unknown.
            ++(SignatureVerdict::IdentityUnconfirmed(report) ? counts.unconfirmed : counts.unknown);
            break;
        }
    }
    return counts;
}

// Background and border of the bar for the worst verdict.
QString Colours(Status worst)
{
    switch (worst) {
    case Status::Valid:
        return "background-color: rgb(232, 245, 233); border-bottom: 1px solid rgb(165, 214, 167);";
    case Status::Invalid:
        return "background-color: rgb(253, 236, 234); border-bottom: 1px solid rgb(239, 154, 154);";
    default:
        return "background-color: rgb(255, 248, 225); border-bottom: 1px solid rgb(255, 213, 79);";
    }
}

Status Worst(const Counts& counts)
{
    // Any invalid signature makes the whole bar invalid; otherwise any unconfirmed or unknown one
    // makes it unknown. For example, 3 valid and 1 unknown give Unknown.
    if (counts.invalid > 0)
        return Status::Invalid;
    return counts.unconfirmed + counts.unknown > 0 ? Status::Unknown : Status::Valid;
}

}  // namespace

Ofd_VerdictBar::Ofd_VerdictBar(QWidget* parent) : QFrame(parent), m_icon(new QLabel(this)), m_text(new QLabel(this))
{
    setObjectName("verdictBar");
    setFixedHeight(30);
    setCursor(Qt::PointingHandCursor);
    setToolTip("点击查看签章列表");
    m_icon->setObjectName("verdictIcon");
    m_icon->setFixedSize(16, 16);
    m_text->setObjectName("verdictText");
    // Plain text, so the line is never interpreted as rich text.
    m_text->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    // Hidden until setVerifying or setReports has something to show.
    hide();
}

QString Ofd_VerdictBar::SummaryText(const std::vector<ofdSession::SignatureReport>& reports)
{
    if (reports.empty())
        return QString();
    const Counts counts = CountOf(reports);
    QStringList parts;
    const std::pair<int, const char*> kinds[] = {{counts.valid, "有效"},
                                                 {counts.unconfirmed, "身份无法确认"},
                                                 {counts.unknown, "无法确认"},
                                                 {counts.invalid, "无效"}};
    // Kinds with no signatures are left out, and the rest keep the fixed order valid, unconfirmed,
    // unknown, invalid. For example, 2 valid and 1 invalid give 本文档有 3 个签章：2 个有效，1 个无效.
    for (const auto& [count, what] : kinds)
        if (count > 0)
            parts.append(QString("%1 个%2").arg(count).arg(QString::fromUtf8(what)));
    return QString("本文档有 %1 个签章：%2").arg(reports.size()).arg(parts.join("，"));
}

void Ofd_VerdictBar::setVerifying(int count)
{
    if (count <= 0) {
        hide();
        return;
    }
    // A neutral grey line with the unknown icon, different from every verdict colour.
    showLine(QString("正在验证本文档的 %1 个签章…").arg(count), SignatureVerdict::IconOf(Status::Unknown),
         "background-color: rgb(240, 243, 246); border-bottom: 1px solid rgb(208, 216, 216);");
}

void Ofd_VerdictBar::setReports(const std::vector<ofdSession::SignatureReport>& reports)
{
    if (reports.empty()) {
        hide();
        return;
    }
    const Status worst = Worst(CountOf(reports));
    showLine(SummaryText(reports), SignatureVerdict::IconOf(worst), Colours(worst));
}

QString Ofd_VerdictBar::text() const { return m_text->text(); }

void Ofd_VerdictBar::showLine(const QString& text, const QString& icon, const QString& colours)
{
    m_text->setText(text);
    m_icon->setPixmap(QPixmap(icon));
    // The colours apply only to the frame named verdictBar; the labels are made transparent and
    // borderless so the frame's style does not repeat on them.
    setStyleSheet("QFrame#verdictBar{" + colours + "} QLabel{background: transparent; border: none;}");
    QFrame::show();
}

void Ofd_VerdictBar::mousePressEvent(QMouseEvent* event)
{
    // Only a left press asks for the list, but every press still reaches QFrame.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QFrame::mousePressEvent(event);
}
