#include "MainWindow.h"
#include "Ofd_Document.h"
#include "TempRoot.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Pages are drawn at the screen's own resolution.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Every document is extracted into this process's own private folder, removed at exit.
    ofdZlib::TempRoot::Create("SolvaneOFDReader-");

    QApplication application(argc, argv);
    int status = 0;
    {
        MainWindow window;
        window.show();
        for (int i = 1; i < argc; ++i)
            window.openFile(QString::fromLocal8Bit(argv[i]));
        status = application.exec();
    }
    Ofd_Document::WaitForRetired();
    return status;
}
