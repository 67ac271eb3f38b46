/*
 * Shows document properties in a dialog with two read-only tables. The general table gets one
 * label/value row per entry from DocumentProperties::Rows(), and the font table gets one row per
 * font with its embedded flag. Both tables are sized to their row counts up front and filled in
 * place. The dialog deletes itself on close.
 */
#include "Ofd_PropertiesDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* MakeTable(const QStringList& headers, int rows, QWidget* parent)
{
    auto* table = new QTableWidget(rows, headers.size(), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicking a cell selects its whole row.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Word wrap is off, so long values are cut off in their cells. SetRow also puts each value in
    // a tooltip, where it can be read in full.
    table->setWordWrap(false);
    return table;
}

void SetRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        item->setToolTip(cells[column]);
        table->setItem(row, column, item);
    }
}

}  // namespace

Ofd_PropertiesDialog::Ofd_PropertiesDialog(const DocumentProperties& properties, QWidget* parent) : QDialog(parent)
{
    setObjectName("Ofd_PropertiesDialog");
    setWindowTitle("文档属性");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 600);
    auto* column = new QVBoxLayout(this);

    const auto rows = properties.Rows();
    m_general = MakeTable({"属性", "值"}, static_cast<int>(rows.size()), this);
    // The label/value layout explains itself, so the header row is hidden.
    m_general->horizontalHeader()->hide();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        SetRow(m_general, row, {rows[row].first, rows[row].second});
    m_general->resizeColumnToContents(0);
    // Stretch factors 3 and 2 split the extra height 3:2 between the general table and the font
    // table.
    column->addWidget(m_general, 3);

    column->addWidget(new QLabel(QString("字体（%1）").arg(properties.fonts.size()), this));
    m_fonts = MakeTable({"名称", "字族", "嵌入"}, static_cast<int>(properties.fonts.size()), this);
    for (int row = 0; row < static_cast<int>(properties.fonts.size()); ++row) {
        const DocumentProperties::FontRow& font = properties.fonts[row];
        SetRow(m_fonts, row, {font.name, font.family, font.embedded ? "是" : "否"});
    }
    m_fonts->resizeColumnsToContents();
    column->addWidget(m_fonts, 2);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("关闭", QDialogButtonBox::RejectRole);
    // The only button has the reject role. Clicking it closes the dialog, which then deletes
    // itself.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}
