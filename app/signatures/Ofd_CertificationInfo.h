#pragma once

#include "Ofd_DialogFrame.h"

#include <QMap>
#include <QString>

#include <string>
#include <vector>

class QPushButton;
class QTableWidget;
class QTextEdit;
namespace ofdAlg {
class Certificate;
}

// The signer certificate's fields in a two-column table; the value of the selected row
// shows whole below it, and the user may trust the certificate. Closing it hides it: its
// details dialog shows it again.
class Ofd_CertificationInfo : public Ofd_DialogFrame {
    Q_OBJECT
public:
    explicit Ofd_CertificationInfo(QWidget* parent = nullptr);

    void AddCertificateItem(const QString& name, const QString& value);
    // Replaces the rows by the certificate's version, algorithm, subject, issuer, serial
    // number, validity, public key and key identifiers, and names it by its CN; `der` is
    // what "信任此证书…" adds to the user's trust store.
    void SetCertificate(const ofdAlg::Certificate& certificate, const std::string& der);
    void SetCertificateNamn(const QString& name);
    QString GetCertificateName() const { return m_certificateName; }
    // Caption to value, as the table shows them.
    const QMap<QString, QString>& Items() const { return m_items; }

    // The SHA-256 fingerprint of the certificate shown.
    QString Fingerprint() const;

public slots:
    void ItemSelected(int row, int cloumn);
    // Shows the certificate's subject and fingerprint and, once the user agrees, adds it to
    // the user's trust store and has every signature verified again.
    void trustCertificate();

private:
    QMap<QString, QString> m_items;
    QString m_certificateName;
    QTextEdit* m_name;
    QTableWidget* m_table;
    QTextEdit* m_value;
    QPushButton* m_trust;
    std::vector<unsigned char> m_der;
};
