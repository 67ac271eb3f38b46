#pragma once

#include "Attachments.h"
#include "Ofd_DialogFrame.h"

#include <QString>

class QTableWidget;

// The e-invoice data of an attachment: code, number, date, check code, buyer and seller
// with their tax IDs and totals in one table, every goods line in another. Selected cells
// copy with Ctrl+C, the whole invoice with "复制全部".
class Ofd_InvoiceInfo : public Ofd_DialogFrame {
    Q_OBJECT
public:
    explicit Ofd_InvoiceInfo(const ofdBase::OriginalInvoice& invoice, QWidget* parent = nullptr);

    QTableWidget* fieldTable() const { return m_fields; }
    QTableWidget* goodsTable() const { return m_goods; }
    // The whole invoice as tab-separated lines: a caption and its value per field, then the
    // goods table with its header.
    static QString InvoiceText(const ofdBase::OriginalInvoice& invoice);

private:
    void copySelection(QTableWidget* table) const;

    QTableWidget* m_fields;
    QTableWidget* m_goods;
};
