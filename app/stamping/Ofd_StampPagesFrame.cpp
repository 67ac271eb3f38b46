/*
 * Dialog that builds an Ofd_StampPlan: a page list for a multi-page stamp, plus an edge for a seal
 * across pages. The constructor adds the edge box only for AcrossPages. OK checks the typed list
 * against the page count. A bad choice shows text in the error tip and keeps the dialog open; a
 * good one emits planChosen and closes.
 */
#include "Ofd_StampPagesFrame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Ofd_StampPagesFrame::Ofd_StampPagesFrame(Ofd_StampPlan::Kind kind, int pageCount, QWidget* parent)
    : Ofd_DialogFrame(kind == Ofd_StampPlan::AcrossPages ? "骑缝章" : "多页签章", QSize(500, 300), parent),
      m_kind(kind),
      m_pageCount(pageCount)
{
    setObjectName("Ofd_StampPagesFrame");
    const bool across = kind == Ofd_StampPlan::AcrossPages;
    auto* tip = new QLabel(across ? "印章等分到所选各页的同一边缘，各页并排时拼成完整印章。"
                                  : "在所选各页的同一位置各签一个章。",
                           this);
    tip->setObjectName("lab_tip");
    tip->setWordWrap(true);
    body()->addWidget(tip);

    auto* form = new QFormLayout;
    form->setVerticalSpacing(14);
    m_edtPages = new QLineEdit(this);
    m_edtPages->setObjectName("edt_pages");
    m_edtPages->setPlaceholderText(QString("如 1-3,5；留空为全部 %1 页").arg(pageCount));
    m_edtPages->setMinimumHeight(30);
    m_edtPages->setAccessibleName("页码范围");
    form->addRow("页码范围：", m_edtPages);
    if (across) {
        m_edge = new QComboBox(this);
        m_edge->setObjectName("cmb_edge");
        // Keep this order in step with the edges table in on_btn_ok_clicked, which maps index 0,
        // 1, 2 to Right, Left, Bottom.
        m_edge->addItems({"右边", "左边", "下边"});
        m_edge->setAccessibleName("骑缝位置");
        form->addRow("骑缝位置：", m_edge);
    }
    body()->addLayout(form);

    m_labTipError = addErrorTip();

    auto* ok = addOkCancel(body());
    connect(ok, &QPushButton::clicked, this, &Ofd_StampPagesFrame::on_btn_ok_clicked);
    m_edtPages->setFocus();
}

void Ofd_StampPagesFrame::on_btn_ok_clicked()
{
    const QString text = m_edtPages->text().trimmed();
    const auto pages = ofdSession::ParsePageList(text.toStdString(), m_pageCount);
    // Empty text is allowed and means every page, so only text that is typed but fails to parse
    // counts as an error.
    if (!text.isEmpty() && !pages) {
        m_labTipError->setText(QString("页码范围无效：%1（共 %2 页）").arg(text).arg(m_pageCount));
        return;
    }
    // With no parsed list, all m_pageCount pages count. A one-page document with an empty field is
    // therefore refused for a seal across pages.
    const size_t count = pages ? pages->size() : static_cast<size_t>(m_pageCount);
    if (m_kind == Ofd_StampPlan::AcrossPages && count < 2) {
        m_labTipError->setText("骑缝章至少需要两页");
        return;
    }
    Ofd_StampPlan plan;
    plan.kind = m_kind;
    // The plan keeps the trimmed text rather than the parsed list, so it is parsed again where the
    // plan is used. Empty text still means every page.
    plan.pages = text;
    // Only AcrossPages has an edge box; the other kinds keep the default Right edge.
    if (m_edge) {
        const ofdSession::RidingEdge edges[] = {ofdSession::RidingEdge::Right, ofdSession::RidingEdge::Left,
                                                ofdSession::RidingEdge::Bottom};
        // addItems selects the first item, so the index is always 0 to 2 and stays inside the
        // table.
        plan.edge = edges[m_edge->currentIndex()];
    }
    // Emitted before close, so receivers see the plan while the dialog still exists.
    emit planChosen(plan);
    close();
}
