#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The find bar under the toolbar: the text to find, previous and next, match case, the
// number of matches and a close button. Typing searches after a short pause; Enter goes to
// the next match (searching first when the text changed), Shift+Enter to the previous one,
// Escape closes the bar.
class Ofd_FindBar : public QWidget {
    Q_OBJECT
public:
    explicit Ofd_FindBar(QWidget* parent = nullptr);

    // Shows the bar with its text selected, ready for typing.
    void open();
    QString query() const;
    bool matchCase() const;
    QLineEdit* queryField() const { return m_edit; }
    QString countText() const;

    // The text of the count label: match `current` (from 1) of `total`, "…" while the search
    // goes on.
    static QString CountText(int current, int total, bool searching);

public slots:
    void setCount(int current, int total, bool searching);

signals:
    // An empty query asks to clear the matches.
    void findRequested(const QString& query, bool matchCase);
    void nextRequested();
    void previousRequested();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void findNow();
    void step(bool forward);
    void dismiss();

    QLineEdit* m_edit;
    QToolButton* m_previous;
    QToolButton* m_next;
    QCheckBox* m_matchCase;
    QLabel* m_count;
    int m_typingTimer = -1;
    // What the matches shown were found for; Enter searches again when the text differs.
    QString m_searched;
    bool m_searchedCase = false;
};
