/*
 * Find bar that turns typing, buttons, the match-case box and keys into search signals. Each edit
 * restarts one timer, and when it fires findNow runs. findNow records the text and case searched,
 * then emits findRequested. step compares the field with that record to pick a new search or a
 * move to the next or previous match. The controller reports back through setCount. dismiss hides
 * the bar, forgets the record and emits closed.
 */
#include "Ofd_FindBar.h"

#include "Ofd_Lable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimerEvent>
#include <QToolButton>

namespace {

// Typing searches once the user pauses this long.
constexpr int kTypingPauseMs = 300;

QToolButton* MakeButton(const char* name, QStyle::StandardPixmap icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    // Drops the shortcut part, so "上一个 (Shift+Enter)" is announced as "上一个".
    button->setAccessibleName(tip.section(" (", 0, 0));
    button->setAutoRaise(true);
    // Clicking a button leaves focus in the field, so Enter keeps working.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

Ofd_FindBar::Ofd_FindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName("Ofd_FindBar");
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("QWidget#Ofd_FindBar{background-color: rgb(248, 248, 248); border-bottom: 1px solid #D5D5D5;}");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);

    row->addWidget(new QLabel("查找", this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("edtFind");
    m_edit->setPlaceholderText("输入要查找的文字");
    m_edit->setAccessibleName("查找内容");
    m_edit->setClearButtonEnabled(true);
    m_edit->setFixedWidth(260);
    // The filter sees Enter and Escape before the field handles them.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit);

    m_previous = MakeButton("btnFindPrevious", QStyle::SP_ArrowUp, "上一个 (Shift+Enter)", this);
    m_next = MakeButton("btnFindNext", QStyle::SP_ArrowDown, "下一个 (Enter)", this);
    row->addWidget(m_previous);
    row->addWidget(m_next);

    m_matchCase = new QCheckBox("区分大小写", this);
    m_matchCase->setObjectName("chkMatchCase");
    m_matchCase->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_matchCase);

    m_count = new QLabel(this);
    m_count->setObjectName("labFindCount");
    m_count->setAccessibleDescription("查找结果");
    m_count->setMinimumWidth(120);
    row->addWidget(m_count);
    row->addStretch(1);

    auto* close = new Ofd_Lable(this);
    close->setObjectName("labFindClose");
    close->setPixNomal(QPixmap(":/images/res/my_close_btn_1.png"));
    close->setPixHover(QPixmap(":/images/res/my_close_btn_3.png"));
    close->setPixmap(QPixmap(":/images/res/my_close_btn_1.png"));
    close->setCanbeChecked(false);
    close->setToolTip("关闭 (Esc)");
    close->setAccessibleName("关闭查找");
    row->addWidget(close);

    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        // Each edit cancels the pending search. Typing three letters 100 ms apart searches once,
        // 300 ms after the last one.
        if (m_typingTimer != -1)
            killTimer(m_typingTimer);
        m_typingTimer = startTimer(kTypingPauseMs);
    });
    // The clear button empties the field without an edit.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only an empty text searches at once, sending an empty query that clears the matches.
        if (text.isEmpty())
            findNow();
    });
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { findNow(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { step(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { step(true); });
    connect(close, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_FindBar::dismiss);
    // Starts hidden; open shows the bar.
    hide();
}

void Ofd_FindBar::open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets a fresh query replace it as the user types.
    m_edit->selectAll();
}

QString Ofd_FindBar::query() const { return m_edit->text(); }

bool Ofd_FindBar::matchCase() const { return m_matchCase->isChecked(); }

QString Ofd_FindBar::countText() const { return m_count->text(); }

QString Ofd_FindBar::CountText(int current, int total, bool searching)
{
    if (total == 0)
        return searching ? "正在查找…" : "未找到";
    // Current 2 of 7 while still searching reads "第 2 / 7 处…".
    return QString("第 %1 / %2 处").arg(current).arg(total) + (searching ? "…" : "");
}

void Ofd_FindBar::setCount(int current, int total, bool searching)
{
    // The label stays blank when nothing was searched, as after dismiss or an empty query.
    m_count->setText(m_searched.isEmpty() ? QString() : CountText(current, total, searching));
}

void Ofd_FindBar::findNow()
{
    // startTimer repeats, so the timer is killed here to make each pause search once. Setting it
    // to -1 tells step that no edit is pending.
    if (m_typingTimer != -1) {
        killTimer(m_typingTimer);
        m_typingTimer = -1;
    }
    m_searched = query();
    m_searchedCase = matchCase();
    emit findRequested(m_searched, m_searchedCase);
}

void Ofd_FindBar::dismiss()
{
    hide();
    // Clearing the record blanks later counts. It also makes the next Enter search again whenever
    // the field holds text.
    m_searched.clear();
    m_count->clear();
    emit closed();
}

void Ofd_FindBar::timerEvent(QTimerEvent* event)
{
    // Any other timer is ignored.
    if (event->timerId() == m_typingTimer)
        findNow();
}

// The next or previous match of what was searched; a text changed since is searched first.
void Ofd_FindBar::step(bool forward)
{
    // A pending timer means the field was edited but not yet searched.
    if (query() != m_searched || matchCase() != m_searchedCase || m_typingTimer != -1)
        findNow();
    else if (forward)
        emit nextRequested();
    else
        emit previousRequested();
}

bool Ofd_FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    // Returning false lets the field handle every other key as usual.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Shift makes Enter go backwards.
    step(!(key->modifiers() & Qt::ShiftModifier));
    return true;
}
