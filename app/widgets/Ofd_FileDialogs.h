#pragma once

#include <QString>

class QWidget;

// The viewer's file choosers: large enough that the name, size, type and date columns show
// whole (the toolkit's own start at 603 × 424 and cut them). Each returns the chosen path,
// empty when cancelled.
namespace Ofd_FileDialogs {

QString OpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
// `filters` separated by ";;"; `chosenFilter`, when given, gets the one chosen.
QString SaveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filters = QString(),
                 QString* chosenFilter = nullptr);
QString Folder(QWidget* parent, const QString& title, const QString& folder);

}  // namespace Ofd_FileDialogs
