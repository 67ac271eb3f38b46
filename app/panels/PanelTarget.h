#pragma once

#include <QMetaType>
#include <QRectF>
#include <Qt>

// Where a row of the outline or the signature list leads.
struct PanelTarget {
    int pageIndex = -1;  // from 0; −1 when the row leads nowhere
    bool fitPage = false;  // the page is fitted to the view ("Fit" destinations)
    QRectF sealBoxMm;      // the seal on that page, in page millimetres; null for none
};
Q_DECLARE_METATYPE(PanelTarget)

// Data roles of the side panel's models beyond Qt's own.
enum PanelRole {
    TargetRole = Qt::UserRole + 1,  // PanelTarget
    SignatureNumberRole,            // int, from 1, on every row of a signature
};
