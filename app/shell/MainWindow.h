#pragma once

#include <QMainWindow>
#include <QStringList>

class QMimeData;
class TabWidget;

// The application window: the tabs, opening files (command line, drop, dialogs), the
// keyboard commands, the log and the busy indicator; its size and place are kept.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens an .ofd file in a new tab, or shows its tab when it is open already; tells the
    // user why when it cannot.
    void openFile(const QString& path);
    void openFiles(const QStringList& paths);
    // Opens every local file of a drop, each in its own tab.
    void openDropped(const QMimeData* data);
    TabWidget* tabs() const { return m_tabs; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void placeWindow();
    void addCommands();

    TabWidget* m_tabs;
};
