/*
 * Builds the viewer's home page. On the left is a 180 px column with two buttons, then a sunken
 * divider, then a stretching pane that lists recently opened files. The open button only re-emits
 * openFile. The history button, the constructor and every showEvent rebuild the list from
 * Ofd_Global::RecentFiles. Each list item stores its full path under Qt::UserRole, and clicking an
 * item emits openRecentFile with that stored path.
 */
#include "Ofd_MainPageFrame.h"

#include "Ofd_Global.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates one left-column button parented to `parent`, with a fixed 35 px height and no keyboard
// focus. Its accessible name is the visible text with leading and trailing whitespace trimmed, so
// the padding spaces are not read out.
QPushButton* MakeButton(const char* name, const QString& text, const char* icon, const QString& style, QWidget* parent)
{
    auto* button = new QPushButton(QIcon(icon), text, parent);
    button->setObjectName(name);
    button->setFixedHeight(35);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(style);
    button->setAccessibleName(text.trimmed());
    return button;
}

}  // namespace

Ofd_MainPageFrame::Ofd_MainPageFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName("Ofd_MainPageFrame");
    setWindowTitle("Frame");
    resize(811, 563);
    setStyleSheet("background-color: rgb(238, 238, 238);");
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    auto* row = new QHBoxLayout(this);
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    auto* buttons = new QWidget(this);
    buttons->setObjectName("widget");
    buttons->setFixedWidth(180);
    auto* column = new QVBoxLayout(buttons);
    column->setObjectName("verticalLayout");
    column->setSpacing(20);
    // The left and top margins change to 9 and 20, while the right and bottom margins keep the
    // layout's own defaults read here.
    const QMargins usual = column->contentsMargins();
    column->setContentsMargins(9, 20, usual.right(), usual.bottom());
    // Both texts start with an ideographic space and end in six spaces.
    QPushButton* history = MakeButton("btnOpenHistory", "\u3000最近访问      ", ":/images/res/time.png",
                                      "QPushButton{background-color: rgb(205, 205, 205); border-style: inset;}", buttons);
    QPushButton* open = MakeButton("btnOpenFile", "\u3000打开文件      ", ":/images/res/open_file.png",
                                   "QPushButton{border-style: inset;}"
                                   "QPushButton:hover{background-color: rgb(225, 225, 225); border-style: outset;}",
                                   buttons);
    history->setToolTip("最近打开的文件");
    open->setToolTip("打开OFD文件 (Ctrl+O)");
    column->addWidget(history);
    column->addWidget(open);
    // The stretch packs both buttons at the top of the column instead of spreading them over its
    // full height.
    column->addStretch(1);
    row->addWidget(buttons);

    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(line);

    auto* recentPane = new QWidget(this);
    recentPane->setObjectName("widget_2");
    auto* recentColumn = new QVBoxLayout(recentPane);
    recentColumn->setContentsMargins(24, 20, 24, 20);
    recentColumn->setSpacing(10);
    auto* title = new QLabel("最近访问", recentPane);
    title->setObjectName("labRecentTitle");
    title->setStyleSheet("font-size: 16px; color: rgb(60, 60, 60);");
    recentColumn->addWidget(title);
    m_recent = new QListWidget(recentPane);
    m_recent->setObjectName("listRecentFiles");
    m_recent->setAccessibleName("最近访问的文件");
    m_recent->setFrameShape(QFrame::NoFrame);
    m_recent->setIconSize(QSize(20, 20));
    m_recent->setStyleSheet("QListWidget{background-color: rgb(238, 238, 238);}"
                            "QListWidget::item{height: 44px; padding-left: 6px; color: rgb(40, 40, 40);}"
                            "QListWidget::item:hover{background-color: rgb(225, 225, 225);}"
                            "QListWidget::item:selected{background-color: rgb(215, 215, 215);}");
    recentColumn->addWidget(m_recent, 1);
    // Stretch factor 1 gives the recent-files pane all the width left after the 180 px button
    // column and the divider.
    row->addWidget(recentPane, 1);

    connect(open, &QPushButton::clicked, this, &Ofd_MainPageFrame::openFile);
    connect(history, &QPushButton::clicked, this, &Ofd_MainPageFrame::refreshRecentFiles);
    // Emits the path stored in the item's UserRole, not the two-line text it displays.
    connect(m_recent, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit openRecentFile(item->data(Qt::UserRole).toString()); });
    // The list is filled once here, since m_recent now exists; showEvent fills it again each time
    // the page is shown.
    refreshRecentFiles();
}

// Rebuilds the list from scratch, and clearing first keeps repeated calls from stacking
// duplicates. Each item shows the file name over its folder in native separators. For example,
// "C:/docs/a.ofd" shows "a.ofd" above "C:\docs" on Windows, and the untouched path goes into
// UserRole and the tooltip.
void Ofd_MainPageFrame::refreshRecentFiles()
{
    m_recent->clear();
    const QStringList files = Ofd_Global::RecentFiles();
    for (const QString& path : files) {
        const QFileInfo info(path);
        auto* item = new QListWidgetItem(QIcon(":/images/res/appLogo-32.png"),
                                         info.fileName() + "\n" + QDir::toNativeSeparators(info.absolutePath()));
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
        m_recent->addItem(item);
    }
    // With no recent files, one placeholder is added with every item flag cleared, so it cannot be
    // selected, focused or enabled.
    if (files.isEmpty()) {
        auto* item = new QListWidgetItem("暂无最近访问的文件");
        item->setFlags(Qt::NoItemFlags);
        m_recent->addItem(item);
    }
}

// Refreshes before the base handler runs, so the list reflects any change to the recent files made
// while the page was hidden.
void Ofd_MainPageFrame::showEvent(QShowEvent* event)
{
    refreshRecentFiles();
    QFrame::showEvent(event);
}
