#include "MainWindow.h"
#include "Ofd_Document.h"
#include "Ofd_SignThread.h"
#include "SingleInstance.h"
#include "TempRoot.h"
#include "Usage.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>
#include <iostream>

namespace {

// The interface names a Windows font; on Linux the usual Chinese sans-serif fonts stand in,
// and the interface uses one of them rather than whatever the font configuration falls to.
void UseChineseInterfaceFont()
{
    const QStringList sans{"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "Droid Sans Fallback"};
    QFont::insertSubstitutions("微软雅黑", sans);
    const QStringList installed = QFontDatabase().families();
    for (const QString& family : sans) {
        if (installed.contains(family)) {
            QFont font = QApplication::font();
            font.setFamily(family);
            QApplication::setFont(font);
            return;
        }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage::PrintUsage(usage::Viewer(), std::cout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            usage::PrintVersion(usage::Viewer(), std::cout);
            return 0;
        }
    }
    // Pages are drawn at the screen's own resolution.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Every document is extracted into this process's own private folder, removed at exit.
    ofdZlib::TempRoot::Create("SolvaneOFDReader-");

    QApplication application(argc, argv);
    UseChineseInterfaceFont();
    // The toolkit's own dialogs (printing, files) speak the interface's language.
    QTranslator toolkitTexts;
    if (toolkitTexts.load("qtbase_zh_CN", QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files.append(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());
    // A viewer already running on this display opens the files in its own window.
    if (SingleInstance::HandOver(files))
        return 0;
    int status = 0;
    {
        SingleInstance instance;
        instance.listen();
        MainWindow window;
        window.show();
        QObject::connect(&instance, &SingleInstance::filesReceived, &window, [&window](const QStringList& handed) {
            window.openFiles(handed);
            window.raise();
            window.activateWindow();
        });
        window.openFiles(files);
        status = application.exec();
    }
    Ofd_Document::WaitForRetired();
    Ofd_SignThread::WaitForAll();
    return status;
}
