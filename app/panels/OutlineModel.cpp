/*
 * Builds an item model over the document's outline. The constructor copies the whole outline once
 * into a tree of Entry nodes, keeping each node's title, its resolved jump target, a pointer to
 * its parent and its index among its siblings. index() stores the child Entry's address in a
 * QModelIndex, and parent() and data() read it back, so the tree must not change once it is built.
 */
#include "OutlineModel.h"

#include <QIcon>

#include <stdexcept>

struct OutlineModel::Entry {
    QString title;
    PanelTarget target;
    const Entry* parent = nullptr;
    int row = 0;
    // Each child is held through a unique_ptr, so its address stays the same when the vector
    // grows. Its children's parent pointers therefore remain valid.
    std::vector<std::unique_ptr<Entry>> children;
};

namespace {

// Outlines nested deeper than this are cut there; a tree view cannot show them anyway.
constexpr int kMaxDepth = 64;

// The first action that leads to a destination; an action without one (a URI, a Goto
// without a destination) is passed over.
PanelTarget TargetOf(const ofdBase::CT_OutlineElem& element, const ofdBase::OFDReader& document)
{
    PanelTarget target;
    if (!element.IsElementExist("Actions"))
        return target;
    // An action whose parts are missing throws std::logic_error and is skipped. A destination
    // whose page is not found gives a negative index, and the next action is tried.
    for (const ofdBase::CT_Action& action : element.GetActions().GetActions()) {
        try {
            const ofdBase::CT_Dest dest = action.GetAction().GetTarget();
            target.pageIndex = document.FindPage(dest.GetPageID().ToString());
            // Type value 1 is recorded as fitPage.
            target.fitPage = dest.GetType().GetValue() == 1;
            if (target.pageIndex >= 0)
                return target;
        } catch (const std::logic_error&) {
        }
    }
    return PanelTarget();
}

void AddEntries(OutlineModel::Entry& parent, const std::vector<ofdBase::CT_OutlineElem>& elements,
                const ofdBase::OFDReader& document, int depth)
{
    // The top level is at depth 0, so levels 0 to 64 are kept and anything deeper is dropped.
    if (depth > kMaxDepth)
        return;
    for (const ofdBase::CT_OutlineElem& element : elements) {
        auto entry = std::make_unique<OutlineModel::Entry>();
        entry->title = QString::fromStdString(element.GetTitle());
        entry->target = TargetOf(element, document);
        entry->parent = &parent;
        // The row is taken before push_back, so it equals the entry's final index among its
        // siblings.
        entry->row = static_cast<int>(parent.children.size());
        AddEntries(*entry, element.GetOutlineElems(), document, depth + 1);
        parent.children.push_back(std::move(entry));
    }
}

}  // namespace

OutlineModel::OutlineModel(const ofdBase::OFDReader& document, QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Entry>())
{
    AddEntries(*m_root, document.GetDocument().GetOutlines().GetOutlineElems(), document, 0);
}

OutlineModel::~OutlineModel() = default;

const OutlineModel::Entry* OutlineModel::entryOf(const QModelIndex& index) const
{
    // An invalid index stands for the hidden root, whose children are the top-level rows.
    return index.isValid() ? static_cast<const Entry*>(index.internalPointer()) : m_root.get();
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, const_cast<Entry*>(entryOf(parent)->children[static_cast<size_t>(row)].get()));
}

QModelIndex OutlineModel::parent(const QModelIndex& index) const
{
    const Entry* parent = index.isValid() ? entryOf(index)->parent : nullptr;
    // Top-level entries have the root as parent and report an invalid parent index, as Qt
    // requires.
    if (!parent || parent == m_root.get())
        return QModelIndex();
    return createIndex(parent->row, 0, const_cast<Entry*>(parent));
}

int OutlineModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children.
    return parent.column() > 0 ? 0 : static_cast<int>(entryOf(parent)->children.size());
}

int OutlineModel::columnCount(const QModelIndex&) const { return 1; }

QVariant OutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Entry* entry = entryOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // A title that is blank after trimming is shown as "（无标题）", so the row is never empty.
        return entry->title.trimmed().isEmpty() ? QString("（无标题）") : entry->title;
    case Qt::DecorationRole:
        return QIcon(":/images/res/bookmarks.png");
    case TargetRole:
        return QVariant::fromValue(entry->target);
    default:
        return QVariant();
    }
}
