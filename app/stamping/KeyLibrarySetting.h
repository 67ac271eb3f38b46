#pragma once

#include "KeyLibrary.h"

#include <QString>

// The viewer's choice of key library (设置 › UKey 驱动库) and the names of the key's files
// that hold seals; kept with the viewer's other settings.
namespace KeyLibrarySetting {

// Empty: the usual choice (the vendor's library through the system's search, else the
// software key).
QString Path();
void SetPath(const QString& path);
// What the viewer asks of the key library loader: the setting, and the seal file names
// ("UKey/SealFiles", shell patterns) when set.
ofdSign::KeyLibraryRequest Request();

}  // namespace KeyLibrarySetting
