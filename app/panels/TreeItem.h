#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One row of the outline and signature trees: its column texts and its children.
class TreeItem {
public:
    explicit TreeItem(const QList<QVariant>& data, TreeItem* parentItem = nullptr);
    ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    // Takes ownership of `child`.
    void appendChild(TreeItem* child);
    // Null for a row out of range.
    TreeItem* child(int row) const;
    int childCount() const;
    int columnCount() const;
    // Invalid for a column out of range.
    QVariant data(int column) const;
    TreeItem* parentItem() const { return m_parentItem; }
    // The position among the parent's children; 0 for the root.
    int row() const;

    // Builds rows under `root` from lines of tab-separated fields: a line indented deeper
    // than the one before becomes its child, one at the same depth its sibling, and a line
    // indented less climbs back up. Only blanks count as indentation; blank lines are
    // skipped and empty fields dropped.
    static void AppendLines(TreeItem* root, const QString& text);

private:
    QList<TreeItem*> m_childItems;
    QList<QVariant> m_itemData;
    TreeItem* m_parentItem;
};
