#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;
class QProgressBar;

// The line above a document that says a change of its file is under way ("正在保存…"), with a
// running bar. It belongs to the window, so showing it costs no window of its own: the
// interface keeps answering while the job runs. It shows only when the job takes a while.
class Ofd_BusyBar : public QFrame {
    Q_OBJECT
public:
    explicit Ofd_BusyBar(QWidget* parent = nullptr);

    static constexpr int kDelayMs = 300;
    void begin(const QString& what);
    void end();
    QString text() const;

private:
    QLabel* m_text;
    QProgressBar* m_bar;
    QTimer m_delay;
};
