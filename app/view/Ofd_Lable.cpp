/*
 * An image label used as a button: it swaps pixmaps on hover and press, keeps a checked state, and
 * shares a static name-to-labels map through which checking one member of a group unchecks the
 * others.
 */
#include "Ofd_Lable.h"

#include <QMouseEvent>

QMap<QString, QList<Ofd_Lable*>> Ofd_Lable::m_GroupInfo;

Ofd_Lable::Ofd_Lable(QWidget* parent) : QLabel(parent) {}

Ofd_Lable::Ofd_Lable(const QString& groupName, QWidget* parent)
    : QLabel(parent), m_grouped(true), m_groupName(groupName)
{
    m_GroupInfo[groupName].append(this);
}

Ofd_Lable::~Ofd_Lable()
{
    if (!m_grouped)
        return;
    auto group = m_GroupInfo.find(m_groupName);
    if (group == m_GroupInfo.end())
        return;
    group->removeAll(this);
    // A group emptied by this label is erased, so GroupMembers() then gives an empty list for it.
    if (group->isEmpty())
        m_GroupInfo.erase(group);
}

void Ofd_Lable::setPixDisable(const QPixmap& pixmap)
{
    m_disabled = pixmap;
    setPixmap(pixmap);
}

void Ofd_Lable::setIsChecked(bool checked)
{
    m_checked = checked;
    if (!checked) {
        setPixmap(m_normal);
        return;
    }
    if (m_grouped) {
        // Checking a grouped label unchecks every other member and shows its normal image; the
        // checked label shows its hover image.
        for (Ofd_Lable* other : m_GroupInfo.value(m_groupName)) {
            if (other == this)
                continue;
            other->m_checked = false;
            other->setPixmap(other->m_normal);
        }
    }
    setPixmap(m_hover);
}

void Ofd_Lable::enterEvent(QEvent* event)
{
    if (m_enabled)
        setPixmap(m_hover);
    QLabel::enterEvent(event);
}

void Ofd_Lable::leaveEvent(QEvent* event)
{
    // A checked, checkable label keeps its hover image when the pointer leaves.
    if (m_enabled && !(m_checked && m_checkable))
        setPixmap(m_normal);
    QLabel::leaveEvent(event);
}

void Ofd_Lable::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_enabled)
        return;
    setIsChecked(!m_checked);
    emit mousePressed();
    emit mousePressed(objectName());
}
