#pragma once

#include "TreeItem.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <memory>

// A read-only tree over TreeItem rows built from lines of tab-separated fields; the header
// labels are the root's columns.
class TreeItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    TreeItemModel(const QStringList& headers, const QString& data, QObject* parent);
    ~TreeItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    static TreeItem* Item(const QModelIndex& index) { return static_cast<TreeItem*>(index.internalPointer()); }

private:
    std::unique_ptr<TreeItem> m_rootItem;
};

// The outline: title, destination type and page ID per row, every row with the bookmark icon.
class TreeModel : public TreeItemModel {
    Q_OBJECT
public:
    explicit TreeModel(const QString& data, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
};

// The signature list: a row per seal whose title ends in its validity marker, shown as the
// row's icon, and below it the verdict, type, time and page rows.
class Ofd_SignatureTreeModel : public TreeItemModel {
    Q_OBJECT
public:
    explicit Ofd_SignatureTreeModel(const QString& data, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
};
