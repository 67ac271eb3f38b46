#pragma once

#include <QObject>

// Tells every window of the viewer that the user's trust store changed, so that what they
// show of verification is verified again.
class Ofd_TrustEvents : public QObject {
    Q_OBJECT
public:
    static Ofd_TrustEvents& instance();

signals:
    void trustChanged();
};
