/*
 * Opens a file, save or folder chooser at 960 × 600 and returns one chosen path. Each of the three
 * entry points sets its mode and then shares the same `Run`.
 */
#include "Ofd_FileDialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace Ofd_FileDialogs {

namespace {

const QSize kSize(960, 600);

QString Run(QFileDialog& dialog, QString* chosenFilter = nullptr)
{
    dialog.resize(kSize);
    // The name column takes what the others leave.
    if (auto* details = dialog.findChild<QTreeView*>("treeView"))
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A cancelled dialog, or one with no selection, returns an empty string and leaves
    // `chosenFilter` untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

}  // namespace

QString OpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly);
    return Run(dialog);
}

QString SaveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filters,
                 QString* chosenFilter)
{
    QFileDialog dialog(parent, title, suggested, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return Run(dialog, chosenFilter);
}

QString Folder(QWidget* parent, const QString& title, const QString& folder)
{
    QFileDialog dialog(parent, title, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return Run(dialog);
}

}  // namespace Ofd_FileDialogs
