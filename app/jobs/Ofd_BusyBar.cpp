/*
 * Shows a label and an endless progress bar, but only when end does not follow begin within
 * kDelayMs. begin arms a single-shot timer whose timeout shows the bar. end stops the timer and
 * hides the bar, so a job done within 300 ms never shows it.
 */
#include "Ofd_BusyBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

Ofd_BusyBar::Ofd_BusyBar(QWidget* parent) : QFrame(parent), m_text(new QLabel(this)), m_bar(new QProgressBar(this))
{
    setObjectName("busyBar");
    setFixedHeight(30);
    setStyleSheet("QFrame#busyBar{background-color: rgb(240, 243, 246); border-bottom: 1px solid rgb(208, 216, 216);}");
    m_text->setObjectName("busyText");
    m_text->setTextFormat(Qt::PlainText);
    // A range of 0 to 0 makes the bar run as a busy indicator with no amount.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(160, 10);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    row->addWidget(m_text);
    row->addWidget(m_bar);
    row->addStretch(1);
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &QWidget::show);
    hide();
    ensurePolished();
}

void Ofd_BusyBar::begin(const QString& what)
{
    m_text->setText(what + "…");
    m_delay.start();
}

void Ofd_BusyBar::end()
{
    m_delay.stop();
    hide();
}

QString Ofd_BusyBar::text() const { return m_text->text(); }
