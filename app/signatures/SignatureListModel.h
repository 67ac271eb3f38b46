#pragma once

#include "OFDReader.h"
#include "PanelTarget.h"
#include "SignatureReport.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <vector>

// The signature list: an entry per signature, named by its signer as the certificate names
// them and marked with its verdict, and below it its verdict, type, time and the pages its
// seal lies on (one entry, however many pages a cross-page seal covers). Every row leads to
// the signature's first seal and carries the signature's number.
class SignatureListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // `reports` are those of `document`'s signatures.
    SignatureListModel(const ofdBase::OFDReader& document, const std::vector<ofdSession::SignatureReport>& reports,
                       QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Entry {
        ofdSession::SignatureReport report;
        QString signer;
        QStringList lines;
        PanelTarget target;
    };
    static Entry EntryOf(const ofdBase::OFDReader& document, const ofdSession::SignatureReport& report);

    std::vector<Entry> m_entries;
};
