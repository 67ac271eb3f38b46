#pragma once

#include <QLabel>
#include <QList>
#include <QMap>
#include <QPixmap>

// An image label used as a button: it shows its normal, hover or disabled image by the
// pointer and its checked state, may belong to an exclusive group, and reports presses.
class Ofd_Lable : public QLabel {
    Q_OBJECT
public:
    explicit Ofd_Lable(QWidget* parent = nullptr);
    Ofd_Lable(const QString& groupName, QWidget* parent);
    ~Ofd_Lable() override;

    void setPixNomal(const QPixmap& pixmap) { m_normal = pixmap; }
    QPixmap pixNomal() const { return m_normal; }
    void setPixSelect(const QPixmap& pixmap) { m_selected = pixmap; }
    void setPixHover(const QPixmap& pixmap) { m_hover = pixmap; }
    void setPixDisable(const QPixmap& pixmap);
    QPixmap pixDisable() const { return m_disabled; }

    void setIsChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setCanbeChecked(bool checkable) { m_checkable = checkable; }
    bool canbeChecked() const { return m_checkable; }
    void setIsDisable(bool enabled) { m_enabled = enabled; }
    bool isDisable() const { return m_enabled; }

    // The labels of a group, in creation order (empty for an unknown group).
    static QList<Ofd_Lable*> GroupMembers(const QString& groupName) { return m_GroupInfo.value(groupName); }

signals:
    void mousePressed();
    void mousePressed(QString name);
    void widgetClosed(QString name);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_hover;
    QPixmap m_selected;
    QPixmap m_normal;
    QPixmap m_disabled;
    bool m_checked = false;
    bool m_checkable = true;
    bool m_enabled = true;
    bool m_grouped = false;
    QString m_groupName;

    // Group name to its labels; a label leaves its group when it is destroyed.
    static QMap<QString, QList<Ofd_Lable*>> m_GroupInfo;
};
