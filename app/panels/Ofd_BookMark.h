#pragma once

#include <QFrame>
#include <QModelIndex>

class QLabel;
class QTreeView;
class Ofd_Lable;

// A list panel of the side panel: a title bar with a close button over a tree. A click on
// a row of the outline or signature tree asks to jump to the row's page.
class Ofd_BookMark : public QFrame {
    Q_OBJECT
public:
    explicit Ofd_BookMark(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    QString Title() const;
    // Shows the outline text as a tree, replacing what the panel showed.
    void SetOutlines(const QString& text);
    // Shows the signature list text as a tree, every seal opened.
    void SetSignatureOutlines(const QString& text);
    QTreeView* treeView() const { return m_treeView; }
    // Shown in place of the tree while it has no rows.
    QLabel* emptyLabel() const { return m_empty; }
    Ofd_Lable* closeLabel() const { return m_close; }

protected:
    void widenToContents();

signals:
    void wiggetClosed(QString name);
    void jumpToPage(int pageId, QString type, int step);

public slots:
    void slotTreeviewItemEntered(QModelIndex modeIndex);
    void slotTreeviewPressed(QModelIndex modeIndex);
    void expandedAndcollapsed(QModelIndex);

private:
    void showTreeModel(class QAbstractItemModel* model, const QString& emptyText);

    QLabel* m_title;
    Ofd_Lable* m_close;
    QTreeView* m_treeView;
    QLabel* m_empty;
};
