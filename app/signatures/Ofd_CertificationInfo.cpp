/*
 * Shows one certificate: its common name at the top, a two-column table of fields, and the full
 * value of the clicked row below the table. SetCertificate fills the dialog and first clears
 * whatever was shown before. Because the dialog is not deleted on close, the same dialog can be
 * refilled. The trust button keeps the certificate's DER bytes. After the user confirms the
 * subject and a colon-separated SHA-256 fingerprint, it adds those bytes to the default trust
 * folder and emits the shared trustChanged signal.
 */
#include "Ofd_CertificationInfo.h"

#include <QStringList>

#include "CertificateText.h"
#include "Ofd_Global.h"
#include "Ofd_Messages.h"
#include "Ofd_TrustEvents.h"
#include "TrustFolder.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char* const kAuthorityKeyId = "2.5.29.35";
const char* const kSubjectKeyId = "2.5.29.14";

// A key identifier is the last 20 bytes of its extension (the SHA-1 of the key); a shorter
// value is shown whole.
QString KeyIdentifier(const std::string& extensionValue)
{
    // For example, a 24-byte value keeps bytes 4 to 23, and an 8-byte value is kept whole.
    const size_t length = std::min<size_t>(20, extensionValue.size());
    return Ofd_Global::byteArrayToHexString(extensionValue.substr(extensionValue.size() - length));
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

Ofd_CertificationInfo::Ofd_CertificationInfo(QWidget* parent) : Ofd_DialogFrame("证书信息", QSize(800, 500), parent)
{
    setObjectName("Ofd_CertificationInfo");
    // The dialog outlives a close, so SetCertificate can be called on it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QVBoxLayout* column = body();
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    m_name = new QTextEdit(this);
    m_name->setObjectName("txtb_certificatename");
    m_name->setLineWrapMode(QTextEdit::NoWrap);
    m_name->setReadOnly(true);
    m_name->setFixedHeight(32);
    m_name->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_name);

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName("tableWidget");
    m_table->setHorizontalHeaderLabels({"名称", "值"});
    m_table->setShowGrid(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAutoScroll(false);
    m_table->horizontalHeader()->setDefaultSectionSize(150);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    column->addWidget(m_table, 3);

    m_value = new QTextEdit(this);
    m_value->setObjectName("textEdit");
    m_value->setReadOnly(true);
    column->addWidget(m_value, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_trust = new QPushButton("信任此证书…", this);
    m_trust->setObjectName("btn_trust");
    m_trust->setMinimumSize(120, 35);
    m_trust->setEnabled(false);
    buttons->addWidget(m_trust);
    column->addLayout(buttons);

    connect(m_table, &QTableWidget::cellClicked, this, &Ofd_CertificationInfo::ItemSelected);
    connect(m_trust, &QPushButton::clicked, this, &Ofd_CertificationInfo::trustCertificate);
}

void Ofd_CertificationInfo::AddCertificateItem(const QString& name, const QString& value)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(name));
    m_table->setItem(row, 1, new QTableWidgetItem(value));
    // Keyed by name: a repeated name overwrites the earlier value here, while the table keeps both
    // rows. trustCertificate reads the subject from this map.
    m_items.insert(name, value);
}

void Ofd_CertificationInfo::SetCertificate(const ofdAlg::Certificate& certificate, const std::string& der)
{
    m_der.assign(der.begin(), der.end());
    // With no DER bytes there is nothing to add to the trust folder, so the button stays disabled.
    m_trust->setEnabled(!m_der.empty());
    // Clears the table, the map and the value pane so that nothing from an earlier certificate
    // remains.
    m_table->setRowCount(0);
    m_items.clear();
    m_value->clear();
    const ofdAlg::TBSCertificate& tbs = certificate.tbsCertificate;
    // The field stores the version less one: 2 is an X.509 version 3 certificate.
    AddCertificateItem("版本", QString("V%1").arg(tbs.version + 1));
    AddCertificateItem("签名算法", Text(certificate.signatureAlgorithm.algorithm.shortName));
    AddCertificateItem("主题", Text(ofdAlg::SubjectText(certificate)));
    AddCertificateItem("颁发者", Text(ofdAlg::IssuerText(certificate)));
    AddCertificateItem("序列号", Ofd_Global::byteArrayToHexString(tbs.serialNumber.data));
    AddCertificateItem("有效起始日期", Ofd_Global::UTCTimeToDateString(Text(tbs.validity.notBefore.data)));
    AddCertificateItem("有效截止日期", Ofd_Global::UTCTimeToDateString(Text(tbs.validity.notAfter.data)));
    AddCertificateItem("公钥", Ofd_Global::byteArrayToHexString(tbs.subjectPublicKeyInfo.subjectPublicKey.data));
    // Only the authority and subject key identifier extensions are listed; other extensions are
    // skipped.
    for (const ofdAlg::ExtData& extension : tbs.extensions) {
        if (extension.extnID.data == kAuthorityKeyId)
            AddCertificateItem("授权秘钥标识符", KeyIdentifier(extension.extnValue.data));
        else if (extension.extnID.data == kSubjectKeyId)
            AddCertificateItem("使用者秘钥标识符", KeyIdentifier(extension.extnValue.data));
    }
    SetCertificateNamn(Text(ofdAlg::CommonName(certificate)));
}

void Ofd_CertificationInfo::SetCertificateNamn(const QString& name)
{
    m_certificateName = " " + name;
    m_name->setPlainText(m_certificateName);
}

QString Ofd_CertificationInfo::Fingerprint() const
{
    // Upper-case pairs joined by colons, as people compare fingerprints read out to them.
    const QString hex = QString::fromStdString(ofdSession::CertificateFingerprint(m_der)).toUpper();
    QStringList pairs;
    // With hex "ab12cd", the result is "AB:12:CD"; a trailing odd digit would be dropped.
    for (int i = 0; i + 1 < hex.size(); i += 2)
        pairs << hex.mid(i, 2);
    return pairs.join(':');
}

void Ofd_CertificationInfo::trustCertificate()
{
    const QString question = QString("是否将此证书加入信任的证书？\n\n主题：%1\nSHA-256 指纹：%2\n\n"
                                      "信任后，链接到此证书的签名将被视为签名者身份可信。请只信任已核实指纹的证书。")
                                 .arg(m_items.value("主题").trimmed(), Fingerprint());
    // Nothing is written unless the user answers Yes.
    if (Ofd_Messages::Question(this, question, false) != Ofd_Messages::Yes)
        return;
    std::string error;
    // On failure, the error text from AddTrusted is shown and no signal is sent.
    if (!ofdSession::AddTrusted(ofdSession::DefaultTrustFolder(), m_der, &error)) {
        Ofd_Messages::Critical(this, "错误", "无法信任此证书：" + QString::fromStdString(error));
        return;
    }
    emit Ofd_TrustEvents::instance().trustChanged();
}

void Ofd_CertificationInfo::ItemSelected(int row, int)
{
    const QTableWidgetItem* value = m_table->item(row, 1);
    // Shows the full value of a field that the narrow table cell cuts off; a row without a value
    // item clears the pane.
    m_value->setPlainText(value ? value->text() : QString());
}
