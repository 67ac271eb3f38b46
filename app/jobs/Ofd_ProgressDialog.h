#pragma once

#include <QDialog>

class QProgressBar;

// The busy indicator: a frameless application-modal bar that advances on a timer while a
// document opens or a key operation runs.
class Ofd_ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit Ofd_ProgressDialog(QWidget* parent = nullptr);

    int value() const;
    bool timerRunning() const { return m_timerId != -1; }

public slots:
    void showProgress();
    void hideProgress();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void restartTimer(int ms);
    void stopTimer();

    QProgressBar* m_bar;
    int m_timerId = -1;
};
