#pragma once

#include <QDialog>

class QProgressBar;

// The busy indicator: a frameless application-modal bar that advances on a timer while a
// document opens or a key operation runs. Each showProgress is matched by one hideProgress;
// the bar goes when the last work that showed it has ended.
class Ofd_ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit Ofd_ProgressDialog(QWidget* parent = nullptr);

    int value() const;
    bool timerRunning() const { return m_timerId != -1; }
    int users() const { return m_users; }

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
    int m_users = 0;
};
