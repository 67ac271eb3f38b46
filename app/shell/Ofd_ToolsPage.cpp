/*
 * Lays out one button per kTools entry in a three-column grid under a heading. Each button emits
 * toolChosen with its index cast to Ofd_ToolsPage::Tool, so the table order must match the enum.
 * button(tool) reads m_buttons with the same index.
 */
#include "Ofd_ToolsPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

struct ToolText {
    const char* name;
    const char* description;
};

// In the order of Ofd_ToolsPage::Tool.
const ToolText kTools[] = {
    {"验证所有签章", "逐一验证文档中的全部签章，并在侧栏列出结果"},
    {"签章", "用USB Key中的印章在页面上盖章"},
    {"多页签章", "在所选各页的同一位置盖章"},
    {"骑缝章", "沿所选各页的边缘盖骑缝章"},
    {"导出PDF", "将文档另存为可检索文字的PDF文件"},
    {"导出图片", "将各页导出为PNG图片"},
    {"打印", "打印文档或打印到PDF文件"},
    {"查找", "在文档中查找文字"},
    {"文档属性", "文件、页面、生成软件、字体和签章数量"},
};

}  // namespace

Ofd_ToolsPage::Ofd_ToolsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("Ofd_ToolsPage");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(40, 30, 40, 30);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
    auto* heading = new QLabel("以下工具作用于当前打开的文档", this);
    heading->setStyleSheet("color: rgb(96, 96, 96);");
    grid->addWidget(heading, 0, 0, 1, 3);
    int index = 0;
    // Entry i goes to row 1 + i/3, column i%3, since row 0 holds the heading. For example, the
    // ninth entry, index 8, lands in row 3, column 2.
    for (const ToolText& tool : kTools) {
        auto* button = new QPushButton(tool.name, this);
        button->setObjectName(QString("tool%1").arg(index));
        button->setToolTip(tool.description);
        button->setMinimumSize(180, 64);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet("QPushButton{background-color: white; border: 1px solid #D0D8D8; border-radius: 4px;"
                              " font-size: 15px;} QPushButton:hover{border-color: rgb(199, 52, 41);}");
        connect(button, &QPushButton::clicked, this, [this, index] { emit toolChosen(static_cast<Tool>(index)); });
        grid->addWidget(button, 1 + index / 3, index % 3);
        m_buttons.append(button);
        ++index;
    }
    // Stretches the row below the last button row. With 9 tools, (9 + 2) / 3 = 3 gives row 4, so
    // the buttons stay at the top. The empty column 3 takes the spare width, keeping the buttons
    // packed to the left.
    grid->setRowStretch(1 + (index + 2) / 3, 1);
    grid->setColumnStretch(3, 1);
}

// QList::value returns nullptr for an index outside the list.
QPushButton* Ofd_ToolsPage::button(Tool tool) const { return m_buttons.value(tool); }
