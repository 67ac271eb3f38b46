/*
 * Reads and writes the key library path and the seal file names in the application's QSettings,
 * and puts them together into the loader's request.
 */
#include "KeyLibrarySetting.h"

#include <QSettings>
#include <QStringList>

namespace KeyLibrarySetting {

namespace {

QSettings Settings() { return QSettings("QVRA", "SolvaneOFDReader"); }

constexpr char kPathKey[] = "UKey/Library";
constexpr char kSealFilesKey[] = "UKey/SealFiles";

}  // namespace

QString Path()
{
    return Settings().value(kPathKey).toString();
}

void SetPath(const QString& path)
{
    QSettings settings = Settings();
    // An empty path removes the key rather than storing an empty value, so Path() reads empty
    // again afterwards.
    if (path.isEmpty())
        settings.remove(kPathKey);
    else
        settings.setValue(kPathKey, path);
}

ofdSign::KeyLibraryRequest Request()
{
    ofdSign::KeyLibraryRequest request;
    request.setting = Path().toStdString();
    for (const QString& name : Settings().value(kSealFilesKey).toStringList())
        request.sealFiles.push_back(name.toStdString());
    return request;
}

}  // namespace KeyLibrarySetting
