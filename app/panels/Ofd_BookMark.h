#pragma once

#include "PanelTarget.h"

#include <QFrame>
#include <QModelIndex>

class QAbstractItemModel;
class QLabel;
class QTreeView;
class Ofd_Lable;

// A list panel of the side panel: a title bar with a close button over a tree. A click on
// a row of the outline or signature tree asks to go where the row leads; a signature's row
// also opens its details.
class Ofd_BookMark : public QFrame {
    Q_OBJECT
public:
    explicit Ofd_BookMark(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    QString Title() const;
    // Shows `model` (which the panel takes over), replacing what it showed; every row
    // opened when `expandAll`.
    // `emptyText` is shown instead of the tree when the model has no rows.
    void SetModel(QAbstractItemModel* model, bool expandAll, const QString& emptyText);
    QTreeView* treeView() const { return m_treeView; }
    // Shown in place of the tree while it has no rows.
    QLabel* emptyLabel() const { return m_empty; }
    Ofd_Lable* closeLabel() const { return m_close; }

protected:
    void widenToContents();

signals:
    void wiggetClosed(QString name);
    // A row that leads somewhere was clicked.
    void jumpTo(PanelTarget target);
    // A row of a signature was double-clicked or its "验章" chosen.
    void detailsRequested(int signatureNumber);

public slots:
    void slotTreeviewItemEntered(QModelIndex modeIndex);
    void slotTreeviewPressed(QModelIndex modeIndex);
    void expandedAndcollapsed(QModelIndex);

private:
    void showTreeModel(QAbstractItemModel* model, const QString& emptyText);
    void askForDetails(const QModelIndex& index);
    void showRowMenu(const QPoint& at);

    QLabel* m_title;
    Ofd_Lable* m_close;
    QTreeView* m_treeView;
    QLabel* m_empty;
};
