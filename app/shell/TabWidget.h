#pragma once

#include "Ofd_ToolsPage.h"

#include <QPointer>
#include <QTabWidget>

class Ofd_MainPageFrame;
class ofd_filedisplaywindow;

// The main window's tabs: home, tools, one tab per open document, and the add tab that
// opens a file chooser (always last; never stays selected).
class TabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr);

    // Opens `path` in a new document tab in front of the add tab.
    void openFile(const QString& path);
    // Switches to the tab of `path` when it is open; false when it is not.
    bool showOpenFile(const QString& path);
    // 0 when the tab was closed, −1 when the user cancelled its save prompt.
    int closeTab(int index);
    // Asks about every changed document before anything closes, then saves those the user
    // wants saved; false when the user cancelled or a save failed (every tab stays open).
    bool askToSaveAll();
    // Closes every document tab without asking, its jobs ended first.
    void closeAllDocuments();
    ofd_filedisplaywindow* documentAt(int index) const;
    ofd_filedisplaywindow* currentDocument() const { return documentAt(currentIndex()); }
    // Selects the next (or previous) of the home tab and the document tabs.
    void cycleTabs(int direction);

public slots:
    void on_TabWidget_tabBarClicked(int index);
    void on_CloseRequested(int index);
    void setTabTitle(QString title);
    void addTabWidget();
    int closeTab();
    void on_TabWidget_currentChanged(int index);

private:
    void initUI();
    ofd_filedisplaywindow* makeWindow(const QString& path);
    void insertDocument(int index, const QString& path);
    // Ends the tab's jobs, then removes and deletes it.
    void discardTab(int index);
    // The tab texts ("*" before the name of a changed document) and the window title, which
    // names the document in front.
    void updateTitles();
    // Opens a tool of the 工具 tab on the document shown last.
    void runTool(Ofd_ToolsPage::Tool tool);

    int m_lastSelectedIndex = 0;
    Ofd_MainPageFrame* m_mainPage = nullptr;
    QPointer<ofd_filedisplaywindow> m_lastDocument;
};
