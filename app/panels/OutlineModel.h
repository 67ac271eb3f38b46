#pragma once

#include "OFDReader.h"
#include "PanelTarget.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

// The document's outline as a tree: an entry per outline element at its own level, titled as
// the document titles it ("（无标题）" for an entry without a title), leading to its own first
// destination.
class OutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit OutlineModel(const ofdBase::OFDReader& document, QObject* parent = nullptr);
    ~OutlineModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    struct Entry;

private:
    const Entry* entryOf(const QModelIndex& index) const;

    std::unique_ptr<Entry> m_root;
};
