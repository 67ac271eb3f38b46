/*
 * Builds the invoice dialog from an invoice object. The field caption table fills a two-column
 * table of caption and value; the goods caption table gives the second table's header, and each
 * goods line becomes one row of it. The on-screen tables and the plain-text copy both read these
 * same caption tables, so their order and wording always match. The "复制全部" text is built once,
 * when the dialog is made, while Ctrl+C reads whatever table items are selected at that moment.
 */
#include "Ofd_InvoiceInfo.h"


#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace {

using ofdBase::GoodsField;
using ofdBase::InvoiceField;

// Display order of the header fields: 11 rows, each a caption paired with the field read from the
// invoice.
const std::pair<InvoiceField, const char*> kFields[] = {
    {InvoiceField::InvoiceCode, "发票代码"},
    {InvoiceField::InvoiceNo, "发票号码"},
    {InvoiceField::IssueDate, "开票日期"},
    {InvoiceField::InvoiceCheckCode, "校验码"},
    {InvoiceField::BuyerName, "购买方名称"},
    {InvoiceField::BuyerTaxID, "购买方纳税人识别号"},
    {InvoiceField::SellerName, "销售方名称"},
    {InvoiceField::SellerTaxID, "销售方纳税人识别号"},
    {InvoiceField::TaxExclusiveTotalAmount, "合计金额（不含税）"},
    {InvoiceField::TaxTotalAmount, "合计税额"},
    {InvoiceField::TaxInclusiveTotalAmount, "价税合计（含税）"},
};

// Goods columns in display order. GoodsHeaders and GoodsCells both walk this table, so header and
// cell positions line up.
const std::pair<GoodsField, const char*> kGoods[] = {
    {GoodsField::Item, "项目名称"},     {GoodsField::ItemSpecification, "规格型号"},
    {GoodsField::MeasurementDimension, "单位"}, {GoodsField::Quantity, "数量"},
    {GoodsField::Price, "单价"},        {GoodsField::Amount, "金额"},
    {GoodsField::TaxScheme, "税率"},    {GoodsField::TaxAmount, "税额"},
};

QTableWidget* MakeTable(const char* name, const QStringList& headers, QWidget* parent)
{
    auto* table = new QTableWidget(0, headers.size(), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Appends a row at the bottom. When `cells` is shorter than the column count, the remaining cells
// stay without items.
void AddRow(QTableWidget* table, const QStringList& cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

QStringList GoodsCells(const ofdBase::FpGoodsInfo& goods)
{
    QStringList cells;
    for (const auto& [field, caption] : kGoods)
        cells.append(QString::fromStdString(goods.GetField(field)));
    return cells;
}

QStringList GoodsHeaders()
{
    QStringList headers;
    for (const auto& [field, caption] : kGoods)
        headers.append(caption);
    return headers;
}

}  // namespace

Ofd_InvoiceInfo::Ofd_InvoiceInfo(const ofdBase::OriginalInvoice& invoice, QWidget* parent)
    : Ofd_DialogFrame("发票信息", QSize(820, 700), parent)
{
    setObjectName("Ofd_InvoiceInfo");
    QVBoxLayout* column = body();
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(6);
    m_fields = MakeTable("table_invoice", {"项目", "内容"}, this);
    m_fields->horizontalHeader()->setDefaultSectionSize(180);
    // Each caption goes in column 0 and its value in column 1. A field the invoice leaves empty
    // still gets a row.
    for (const auto& [field, caption] : kFields)
        AddRow(m_fields, {caption, QString::fromStdString(invoice.GetField(field))});
    // Every field in view at once.
    m_fields->setFixedHeight(m_fields->verticalHeader()->length() + m_fields->horizontalHeader()->sizeHint().height()
                             + 2 * m_fields->frameWidth());
    column->addWidget(m_fields);
    column->addWidget(new QLabel("货物或应税劳务、服务", this));
    m_goods = MakeTable("table_goods", GoodsHeaders(), this);
    for (const ofdBase::FpGoodsInfo& goods : invoice.GetGoodsInfos())
        AddRow(m_goods, GoodsCells(goods));
    // Every goods column stretches evenly, except the item name, which keeps the width of its
    // longest text.
    m_goods->horizontalHeader()->setStretchLastSection(false);
    m_goods->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_goods->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    column->addWidget(m_goods, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* copyAll = new QPushButton("复制全部", this);
    copyAll->setObjectName("btn_copy");
    auto* close = new QPushButton("关闭", this);
    close->setObjectName("btn_close");
    for (QPushButton* button : {copyAll, close}) {
        button->setMinimumSize(100, 35);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    const QString text = InvoiceText(invoice);
    // The lambda holds its own copy of the text, so a click copies the invoice as it was when the
    // dialog was built.
    connect(copyAll, &QPushButton::clicked, this, [text] { QApplication::clipboard()->setText(text); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    for (QTableWidget* table : {m_fields, m_goods}) {
        auto* copy = new QAction(table);
        copy->setShortcut(QKeySequence::Copy);
        // With WidgetShortcut, Ctrl+C copies only from the table that has focus, and the two
        // tables do not compete for the key.
        copy->setShortcutContext(Qt::WidgetShortcut);
        connect(copy, &QAction::triggered, this, [this, table] { copySelection(table); });
        table->addAction(copy);
    }
}

// The selected cells as tab-separated rows, in their table order.
void Ofd_InvoiceInfo::copySelection(QTableWidget* table) const
{
    // The nested std::map sorts cells by row and then by column, whatever order the selection was
    // made in. Only selected cells are kept, and gaps are not padded: selecting (0,0), (0,1) and
    // (2,1) gives "a\tb\nc".
    std::map<int, std::map<int, QString>> cells;
    for (const QTableWidgetItem* item : table->selectedItems())
        cells[item->row()][item->column()] = item->text();
    QStringList lines;
    for (const auto& [row, columns] : cells) {
        QStringList line;
        for (const auto& [column, text] : columns)
            line.append(text);
        lines.append(line.join('\t'));
    }
    QApplication::clipboard()->setText(lines.join('\n'));
}

QString Ofd_InvoiceInfo::InvoiceText(const ofdBase::OriginalInvoice& invoice)
{
    QStringList lines;
    for (const auto& [field, caption] : kFields)
        lines.append(QString(caption) + '\t' + QString::fromStdString(invoice.GetField(field)));
    lines.append(GoodsHeaders().join('\t'));
    for (const ofdBase::FpGoodsInfo& goods : invoice.GetGoodsInfos())
        lines.append(GoodsCells(goods).join('\t'));
    // Every line, the last one included, ends in a newline.
    return lines.join('\n') + '\n';
}
