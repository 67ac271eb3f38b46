/*
 * Keeps one tree row's column values and its owned children, and builds such trees from indented,
 * tab-separated text.
 */
#include "TreeItem.h"

#include <QStack>
#include <QStringList>

TreeItem::TreeItem(const QList<QVariant>& data, TreeItem* parentItem) : m_itemData(data), m_parentItem(parentItem) {}

// Each item deletes its children, so deleting the root frees the whole tree.
TreeItem::~TreeItem() { qDeleteAll(m_childItems); }

void TreeItem::appendChild(TreeItem* child) { m_childItems.append(child); }

TreeItem* TreeItem::child(int row) const { return m_childItems.value(row, nullptr); }

int TreeItem::childCount() const { return m_childItems.size(); }

int TreeItem::columnCount() const { return m_itemData.size(); }

QVariant TreeItem::data(int column) const { return m_itemData.value(column); }

int TreeItem::row() const
{
    // Found by a linear search of the parent's children.
    return m_parentItem ? m_parentItem->m_childItems.indexOf(const_cast<TreeItem*>(this)) : 0;
}

namespace {

int Indentation(const QString& line)
{
    int blanks = 0;
    // Only spaces are counted; a leading tab is not indentation.
    while (blanks < line.size() && line[blanks] == QLatin1Char(' '))
        ++blanks;
    return blanks;
}

}  // namespace

void TreeItem::AppendLines(TreeItem* root, const QString& text)
{
    QStack<TreeItem*> parents;
    QStack<int> indentations;
    // The two stacks move together: the item new lines go under, and the indentation that opened
    // that level.
    parents.push(root);
    indentations.push(0);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString data = line.trimmed();
        if (data.isEmpty())
            continue;
        QList<QVariant> columns;
        for (const QString& field : data.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
            columns.append(field);

        const int indentation = Indentation(line);
        // A deeper line descends into the last child appended; with no child yet, as for an
        // indented first line, it stays at the current level.
        if (indentation > indentations.top()) {
            TreeItem* top = parents.top();
            if (top->childCount() > 0) {
                parents.push(top->child(top->childCount() - 1));
                indentations.push(indentation);
            }
        } else {
            // Climbs until the level's indentation is no deeper; an indentation between two levels
            // joins the shallower one, so indents 0, 4, 2 make the third line a sibling of the
            // first.
            while (indentation < indentations.top() && parents.size() > 1) {
                parents.pop();
                indentations.pop();
            }
        }
        parents.top()->appendChild(new TreeItem(columns, parents.top()));
    }
}
