/*
 * Exposes TreeItem trees to Qt views. TreeItemModel builds the tree from header labels and text,
 * then maps indexes to items through each index's internal pointer. TreeModel and
 * Ofd_SignatureTreeModel differ only in the headers they pass and in what data returns.
 */
#include "TreeModel.h"

#include "SignatureVerdict.h"

#include <QIcon>

TreeItemModel::TreeItemModel(const QStringList& headers, const QString& data, QObject* parent)
    : QAbstractItemModel(parent)
{
    // The header labels become the root's columns, which also sets columnCount for the top level.
    QList<QVariant> columns;
    for (const QString& header : headers)
        columns.append(header);
    m_rootItem = std::make_unique<TreeItem>(columns);
    TreeItem::AppendLines(m_rootItem.get(), data);
}

TreeItemModel::~TreeItemModel() = default;

QModelIndex TreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // Each index carries its item as the internal pointer, so Item() turns any valid index back
    // into its row.
    TreeItem* parentItem = parent.isValid() ? Item(parent) : m_rootItem.get();
    TreeItem* child = parentItem->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeItemModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeItem* parentItem = Item(index)->parentItem();
    // Top-level rows have the invisible root as parent, which Qt expects as an invalid index.
    if (!parentItem || parentItem == m_rootItem.get())
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeItemModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt's tree views require.
    if (parent.column() > 0)
        return 0;
    return parent.isValid() ? Item(parent)->childCount() : m_rootItem->childCount();
}

int TreeItemModel::columnCount(const QModelIndex& parent) const
{
    // A row's column count is the number of its own fields, which can differ from the header's.
    return parent.isValid() ? Item(parent)->columnCount() : m_rootItem->columnCount();
}

Qt::ItemFlags TreeItemModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

QVariant TreeItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->data(section);
    return QVariant();
}

TreeModel::TreeModel(const QString& data, QObject* parent)
    : TreeItemModel({"Title", "Type", "PageID"}, data, parent)
{
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // A column past a row's fields gives an invalid QVariant, which is shown empty.
    if (role == Qt::DisplayRole)
        return Item(index)->data(index.column());
    if (role == Qt::DecorationRole && index.column() == 0)
        return QIcon(":/images/res/bookmarks.png");
    return QVariant();
}

Ofd_SignatureTreeModel::Ofd_SignatureTreeModel(const QString& data, QObject* parent)
    : TreeItemModel({"Title", "Type", "PageID", "step"}, data, parent)
{
}

QVariant Ofd_SignatureTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const TreeItem* item = Item(index);
    // A row with children is taken as a seal row; the detail rows below it have none.
    const bool sealRow = item->childCount() > 0;
    const QString text = item->data(index.column()).toString();
    if (role == Qt::DisplayRole) {
        // The seal row's title goes through SignatureVerdict::WithoutMarker for display, while the
        // full text chooses the icon through StatusOfMarker and IconOf.
        if (sealRow && index.column() == 0)
            return SignatureVerdict::WithoutMarker(text);
        return item->data(index.column());
    }
    if (role == Qt::DecorationRole && index.column() == 0) {
        if (!sealRow)
            return QIcon(":/images/res/signature.png");
        return QIcon(SignatureVerdict::IconOf(SignatureVerdict::StatusOfMarker(text)));
    }
    return QVariant();
}
