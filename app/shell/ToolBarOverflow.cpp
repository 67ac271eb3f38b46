#include "ToolBarOverflow.h"

#include "Ofd_Lable.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>

#include <algorithm>

namespace {

// The width the layout gives a widget when there is room: its hint within its limits.
int HintWidth(const QWidget* widget)
{
    return widget->sizeHint()
        .expandedTo(widget->minimumSizeHint())
        .boundedTo(widget->maximumSize())
        .expandedTo(widget->minimumSize())
        .width();
}

// A menu entry does what a press on its button does, checked state and all.
void Press(Ofd_Lable* button)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(button->rect().center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
}

// The buttons' images leave a wide margin round their glyphs: menu icons are drawn larger.
class MenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return metric == PM_SmallIconSize ? 24 : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

ToolBarOverflow::ToolBarOverflow(QBoxLayout* row, Ofd_Lable* more)
    : QObject(row->parentWidget()), m_row(row), m_more(more), m_menu(new QMenu(row->parentWidget()))
{
    m_menu->setObjectName("menuMore");
    m_menu->setToolTipsVisible(true);
    auto* style = new MenuStyle;
    style->setParent(m_menu);
    m_menu->setStyle(style);
    m_more->hide();
    row->parentWidget()->installEventFilter(this);
    connect(m_more, qOverload<>(&Ofd_Lable::mousePressed), this, &ToolBarOverflow::showMenu);
}

int ToolBarOverflow::addSection(QWidget* separator, const QList<QWidget*>& widgets)
{
    m_sections.append({separator, widgets});
    return m_sections.size() - 1;
}

int ToolBarOverflow::narrowestWidth() const { return rowWidth(visibilityFor(Hidden(m_order.begin(), m_order.end()))); }

void ToolBarOverflow::fit(int width)
{
    Hidden hidden;
    for (int section : m_order) {
        if (rowWidth(visibilityFor(hidden)) <= width)
            break;
        hidden.insert(section);
    }
    m_hidden = hidden;
    const Visibility visible = visibilityFor(hidden);
    for (auto it = visible.begin(); it != visible.end(); ++it)
        if (it.key()->isHidden() == it.value())
            it.key()->setVisible(it.value());
}

bool ToolBarOverflow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_row->parentWidget())
        fit(m_row->parentWidget()->width());
    return QObject::eventFilter(watched, event);
}

ToolBarOverflow::Visibility ToolBarOverflow::visibilityFor(const Hidden& hidden) const
{
    Visibility visible;
    bool shownToTheLeft = false;
    for (int i = 0; i < m_sections.size(); ++i) {
        const bool shown = !hidden.contains(i);
        if (m_sections[i].separator)
            visible.insert(m_sections[i].separator, shown && shownToTheLeft);
        for (QWidget* widget : m_sections[i].widgets)
            visible.insert(widget, shown);
        shownToTheLeft = shownToTheLeft || shown;
    }
    visible.insert(m_more, !hidden.isEmpty());
    return visible;
}

// The width the row asks for with these widgets shown: as the box layout adds it up, spacing
// between shown widgets only, fixed spacings and the stretch by their own hints.
int ToolBarOverflow::rowWidth(const Visibility& visible) const
{
    const QMargins margins = m_row->contentsMargins();
    int width = margins.left() + margins.right();
    int widgets = 0;
    for (int i = 0; i < m_row->count(); ++i) {
        QLayoutItem* item = m_row->itemAt(i);
        QWidget* widget = item->widget();
        if (!widget) {
            width += item->sizeHint().width();
        } else if (visible.value(widget, !widget->isHidden())) {
            width += HintWidth(widget);
            ++widgets;
        }
    }
    return width + m_row->spacing() * std::max(0, widgets - 1);
}

void ToolBarOverflow::showMenu()
{
    m_menu->clear();
    for (int i = 0; i < m_sections.size(); ++i) {
        if (!m_hidden.contains(i))
            continue;
        m_menu->addSeparator();
        for (QWidget* widget : m_sections[i].widgets) {
            auto* button = qobject_cast<Ofd_Lable*>(widget);
            if (!button)
                continue;
            QAction* entry = m_menu->addAction(QIcon(button->pixNomal()), button->accessibleName());
            entry->setToolTip(button->toolTip());
            entry->setEnabled(button->isDisable());  // isDisable() tells whether it takes presses
            entry->setCheckable(button->canbeChecked());
            entry->setChecked(button->canbeChecked() && button->isChecked());
            connect(entry, &QAction::triggered, button, [button] { Press(button); });
        }
    }
    // Under "»", right edges aligned: the button sits at the right end of the row.
    m_menu->popup(m_more->mapToGlobal(QPoint(m_more->width() - m_menu->sizeHint().width(), m_more->height())));
}
