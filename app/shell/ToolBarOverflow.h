#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class QBoxLayout;
class QMenu;
class QWidget;
class Ofd_Lable;

// Keeps a toolbar row inside its width: when the row is too narrow for all its sections, whole
// sections are hidden in a fixed order, the "»" button appears and its menu offers the buttons
// of the hidden sections. At a width that holds everything the row is left as it is laid out.
class ToolBarOverflow : public QObject {
    Q_OBJECT
public:
    // Follows the width of the widget that owns row; more is the "»" button, already in row.
    ToolBarOverflow(QBoxLayout* row, Ofd_Lable* more);

    // A section, added in row order: the separator line before it (or none) and its widgets.
    // The separator shows only while a section to its left shows too.
    int addSection(QWidget* separator, const QList<QWidget*>& widgets);
    // The sections by index, the first to give way first.
    void setCollapseOrder(const QList<int>& order) { m_order = order; }
    // The row's width with every section in the collapse order hidden: the least it needs.
    int narrowestWidth() const;
    // Hides the sections that do not fit into width and shows the others.
    void fit(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Section {
        QWidget* separator;
        QList<QWidget*> widgets;
    };
    using Hidden = QSet<int>;
    // Whether each widget the overflow manages shows.
    using Visibility = QHash<QWidget*, bool>;

    Visibility visibilityFor(const Hidden& hidden) const;
    int rowWidth(const Visibility& visible) const;
    void showMenu();

    QBoxLayout* m_row;
    Ofd_Lable* m_more;
    QMenu* m_menu;
    QList<Section> m_sections;
    QList<int> m_order;
    Hidden m_hidden;
};
