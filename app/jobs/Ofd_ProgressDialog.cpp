/*
 * Shows a frameless, application-modal bar that suggests progress without knowing it. Callers are
 * counted: only the first showProgress resets the bar and shows the dialog, and only the
 * hideProgress that brings the count back to zero fills and hides it. Between the two, a single
 * timer moves the bar along a fixed 0–1000 scale in steps that shrink and slow down.
 */
#include "Ofd_ProgressDialog.h"

#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

Ofd_ProgressDialog::Ofd_ProgressDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("Ofd_ProgressDialog");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowModal, true);
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    setSizeGripEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowTitle(QString());
    resize(400, 20);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("progressBar");
    m_bar->setMinimumHeight(20);
    // The range is a fixed 0–1000 scale, with no text, so the bar shows motion rather than a real
    // fraction of work done.
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
}

int Ofd_ProgressDialog::value() const { return m_bar->value(); }

void Ofd_ProgressDialog::showProgress()
{
    // Only the first of several overlapping users starts the bar; later ones only raise the count.
    if (m_users++ > 0)
        return;
    stopTimer();
    // Starts halfway. From 500, four 50 ms ticks of 100 reach 900. Three 100 ms ticks of 10 then
    // reach 930, six 200 ms ticks of 5 reach 960, and five 500 ms ticks of 5 reach 985.
    m_bar->setValue(500);
    restartTimer(50);
    show();
}

void Ofd_ProgressDialog::hideProgress()
{
    // An unmatched hide while the count is already zero is ignored, so the count never goes below
    // zero.
    if (m_users == 0 || --m_users > 0)
        return;
    m_bar->setValue(1000);
    stopTimer();
    hide();
}

// The bar slows down as it nears the end and stops at 985 until the work is done.
void Ofd_ProgressDialog::timerEvent(QTimerEvent* event)
{
    // Ignores timer events that are not from the one timer this dialog keeps.
    if (event->timerId() != m_timerId)
        return;
    const int value = m_bar->value();
    const int next = value + (value < 900 ? 100 : value < 930 ? 10 : 5);
    m_bar->setValue(next);
    if (next == 900)
        restartTimer(100);
    else if (next == 930)
        restartTimer(200);
    else if (next == 960)
        restartTimer(500);
    else if (next >= 985)
        stopTimer();
}

void Ofd_ProgressDialog::restartTimer(int ms)
{
    // Stops the old timer first, so at most one timer id is ever live.
    stopTimer();
    m_timerId = startTimer(ms, Qt::CoarseTimer);
}

void Ofd_ProgressDialog::stopTimer()
{
    // A value of -1 means that no timer is running, which is what timerRunning() reports.
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
}
