#pragma once

#include "DocumentProperties.h"

#include <QDialog>

class QTableWidget;

// 文档属性: the file, its size, the pages and their size, the software that made it, the
// fonts it uses and whether each is embedded, and how many signatures it holds.
class Ofd_PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    Ofd_PropertiesDialog(const DocumentProperties& properties, QWidget* parent = nullptr);

    QTableWidget* generalTable() const { return m_general; }
    QTableWidget* fontTable() const { return m_fonts; }

private:
    QTableWidget* m_general;
    QTableWidget* m_fonts;
};
