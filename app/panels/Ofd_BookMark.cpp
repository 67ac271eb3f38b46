/*
 * A side panel frame: a title bar with a close icon sits above a tree view, and a grey label
 * stands in for the tree when a model has no rows. SetModel hands the model to the view, replacing
 * and deleting the previous one, then sizes the panel to its columns. Row clicks, double clicks
 * and the context menu read roles off the clicked index: TargetRole drives jumpTo and
 * SignatureNumberRole drives detailsRequested. The view's signals are connected the first time a
 * model is shown, not in the constructor.
 */
#include "Ofd_BookMark.h"

#include "Ofd_Lable.h"
#include "PanelTarget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

Ofd_BookMark::Ofd_BookMark(QWidget* parent) : QFrame(parent)
{
    setObjectName("Ofd_BookMark");
    // This is the upper bound that widenToContents grows the panel to.
    setMaximumWidth(400);
    setStyleSheet("QFrame#Ofd_BookMark{background-color: white; border-left: 1px solid #D0D8D8;}");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName("widget");
    bar->setFixedHeight(30);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 4, 0);
    m_title = new QLabel("书签", bar);
    m_title->setObjectName("labTitle");
    m_close = new Ofd_Lable(bar);
    m_close->setObjectName("labTitleBarIcon");
    // The normal and hover pixmaps swap on hover; the pixmap set next is what shows first.
    m_close->setPixNomal(QPixmap(":/images/res/close_1_1.png"));
    m_close->setPixHover(QPixmap(":/images/res/close_1_3.png"));
    m_close->setPixmap(QPixmap(":/images/res/close_1_1.png"));
    m_close->setCanbeChecked(false);
    m_close->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The title takes eight parts of the bar's width, the close icon one.
    row->addWidget(m_title, 8);
    row->addWidget(m_close, 1);
    column->addWidget(bar);

    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    m_treeView = new QTreeView(this);
    m_treeView->setObjectName("treeView");
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView->setItemsExpandable(true);
    m_treeView->setWordWrap(false);
    m_treeView->header()->hide();
    m_treeView->setStyleSheet(
        "QTreeView{border: none; background-color: white;}"
        "QTreeView::item{height: 25px; margin: 2px; background-color: white;}"
        "QTreeView::item:hover, QTreeView::item:selected{background-color: rgb(156, 156, 156);}"
        "QTreeView::branch:selected{background-color: white;}"
        "QTreeView::branch:has-children:!has-siblings:closed, QTreeView::branch:closed:has-children:has-siblings"
        "{border-image: none; image: url(:/images/res/branch-closed.png);}"
        "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings"
        "{border-image: none; image: url(:/images/res/branch-open.png);}");
    // The tree and the empty label both stretch; showTreeModel shows only one of them at a time.
    column->addWidget(m_treeView, 1);
    m_empty = new QLabel(this);
    m_empty->setObjectName("labEmpty");
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(8, 24, 8, 8);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet("color: rgb(128, 128, 128);");
    m_empty->hide();
    column->addWidget(m_empty, 1);

    // A press on the close icon is passed on as wiggetClosed; qOverload picks the mousePressed
    // overload that carries a QString.
    connect(m_close, qOverload<QString>(&Ofd_Lable::mousePressed), this, &Ofd_BookMark::wiggetClosed);
}

void Ofd_BookMark::SetTitle(const QString& title) { m_title->setText(title); }

QString Ofd_BookMark::Title() const { return m_title->text(); }

void Ofd_BookMark::SetModel(QAbstractItemModel* model, bool expandAll, const QString& emptyText)
{
    showTreeModel(model, emptyText);
    if (expandAll)
        m_treeView->expandAll();
    // Only the first column is sized here; other columns keep their widths.
    m_treeView->resizeColumnToContents(0);
    widenToContents();
}

// Wide enough for the columns shown, within the panel's widest.
void Ofd_BookMark::widenToContents()
{
    // Starts from both frame edges plus 4 pixels of room, then adds each visible column. With a
    // 1-pixel frame and columns of 120 and 80, wanted is 2 + 4 + 200 = 206.
    int wanted = 2 * m_treeView->frameWidth() + 4;
    for (int column = 0; column < m_treeView->model()->columnCount(); ++column)
        if (!m_treeView->isColumnHidden(column))
            wanted += m_treeView->columnWidth(column);
    // The current minimum is the lower bound, so the panel only ever widens here: a minimum of 250
    // stays 250, and 500 wanted stops at the 400 maximum.
    setMinimumWidth(qBound(minimumWidth(), wanted, maximumWidth()));
}

// The new model replaces the old one, which goes; the view's signals are connected once.
void Ofd_BookMark::showTreeModel(QAbstractItemModel* model, const QString& emptyText)
{
    m_empty->setText(emptyText);
    // The row count is taken before the model is set, and only top-level rows count.
    m_empty->setVisible(model->rowCount() == 0);
    m_treeView->setVisible(model->rowCount() > 0);
    QAbstractItemModel* previous = m_treeView->model();
    // Parenting to the view ties the model's life to the view.
    model->setParent(m_treeView);
    m_treeView->setModel(model);
    // The old model is deleted only after setModel, so the view never holds a deleted model.
    delete previous;
    // UniqueConnection keeps repeated SetModel calls from connecting each handler again.
    connect(m_treeView, &QTreeView::collapsed, this, &Ofd_BookMark::expandedAndcollapsed, Qt::UniqueConnection);
    connect(m_treeView, &QTreeView::expanded, this, &Ofd_BookMark::expandedAndcollapsed, Qt::UniqueConnection);
    connect(m_treeView, &QTreeView::clicked, this, &Ofd_BookMark::slotTreeviewPressed, Qt::UniqueConnection);
    connect(m_treeView, &QTreeView::entered, this, &Ofd_BookMark::slotTreeviewItemEntered, Qt::UniqueConnection);
    connect(m_treeView, &QTreeView::doubleClicked, this, &Ofd_BookMark::askForDetails, Qt::UniqueConnection);
    connect(m_treeView, &QWidget::customContextMenuRequested, this, &Ofd_BookMark::showRowMenu, Qt::UniqueConnection);
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse tracking makes the view emit entered while hovering, which feeds the tooltip.
    m_treeView->setMouseTracking(true);
}

// A row of a signature opens that signature's details; other rows have none.
void Ofd_BookMark::askForDetails(const QModelIndex& index)
{
    // Only signature rows carry this role; a row without it gives an invalid QVariant and no
    // signal.
    const QVariant number = index.data(SignatureNumberRole);
    if (number.isValid())
        emit detailsRequested(number.toInt());
}

void Ofd_BookMark::showRowMenu(const QPoint& at)
{
    const QModelIndex index = m_treeView->indexAt(at);
    // Rows without a signature number get no menu at all, and neither do clicks outside any row.
    if (!index.data(SignatureNumberRole).isValid())
        return;
    QMenu menu(this);
    // Choosing the action does what a double click on the row does.
    menu.addAction("验章", this, [this, index] { askForDetails(index); });
    menu.exec(m_treeView->viewport()->mapToGlobal(at));
}

// Keeps column 0 wide enough for the rows that expanding shows or collapsing hides.
void Ofd_BookMark::expandedAndcollapsed(QModelIndex) { m_treeView->resizeColumnToContents(0); }

void Ofd_BookMark::slotTreeviewItemEntered(QModelIndex modeIndex)
{
    // The whole view shares one tooltip, which is replaced with the hovered item's text each time
    // the mouse enters an item.
    m_treeView->setToolTip(modeIndex.data(Qt::DisplayRole).toString());
}

void Ofd_BookMark::slotTreeviewPressed(QModelIndex modeIndex)
{
    // Rows without a target role give a default PanelTarget; only a page index of 0 or more emits
    // jumpTo.
    const PanelTarget target = modeIndex.data(TargetRole).value<PanelTarget>();
    if (target.pageIndex >= 0)
        emit jumpTo(target);
}
