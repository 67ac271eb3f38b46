#pragma once

#include <QFrame>

class QListWidget;
class QPushButton;

// The home page: "打开文件" and "最近访问" on the left, the recently opened files beside them.
class Ofd_MainPageFrame : public QFrame {
    Q_OBJECT
public:
    explicit Ofd_MainPageFrame(QWidget* parent = nullptr);

    QListWidget* recentList() const { return m_recent; }

public slots:
    // Re-reads the recent files from the settings.
    void refreshRecentFiles();

signals:
    void openFile();
    void openRecentFile(QString path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_recent;
};
