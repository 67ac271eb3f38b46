#pragma once

#include <QWidget>

class QPushButton;

// The 工具 tab: the tools the viewer has, each a button that opens it on the current document.
class Ofd_ToolsPage : public QWidget {
    Q_OBJECT
public:
    enum Tool { VerifyAll, Stamp, MultiPageStamp, CrossPageStamp, ExportPdf, ExportImages, Print, Find, Properties };

    explicit Ofd_ToolsPage(QWidget* parent = nullptr);
    QPushButton* button(Tool tool) const;

signals:
    void toolChosen(Ofd_ToolsPage::Tool tool);

private:
    QList<QPushButton*> m_buttons;  // by Tool
};
