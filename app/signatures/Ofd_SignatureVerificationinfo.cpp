/*
 * Builds and drives the dialog that shows one signature's verification result. Open() creates it,
 * fills the signing time and algorithms straight from the document, shows it and starts a
 * VerifyOne job. The job's report comes back through setReport, which sets the verdict icon, the
 * check lines, the reason and the signer certificate. The session is held only weakly. Each
 * trust-store change starts a new job with the same session and number, or marks the signature as
 * not verified once the document is gone.
 */
#include "Ofd_SignatureVerificationinfo.h"

#include "DocumentSession.h"
#include "Ofd_CertificationInfo.h"
#include "Ofd_Global.h"
#include "Ofd_SignThread.h"
#include "Ofd_TrustEvents.h"
#include "SignatureVerdict.h"
#include "TransformEntityMgr.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using SignatureVerdict::Outcome;
using SignatureVerdict::Status;

// The labels of the checks people knew from earlier versions keep their names.
QString LabelName(const QString& check)
{
    // Three checks keep fixed object names; any other check gets lab_check_ followed by its name.
    // So integrity gives lab_documentchanged, and a check named x gives lab_check_x.
    if (check == "signature")
        return "lab_signvalid";
    if (check == "integrity")
        return "lab_documentchanged";
    if (check == "certificatePeriod")
        return "lab_signervalid";
    return "lab_check_" + check;
}

QLabel* ValueLabel(const char* name, const QString& text, QWidget* parent)
{
    // Values can be selected with the mouse, so they can be copied.
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

Ofd_SignatureVerificationinfo::Ofd_SignatureVerificationinfo(QWidget* parent)
    : Ofd_DialogFrame("签名验证信息", QSize(600, 520), parent)
{
    setObjectName("Ofd_SignatureVerificationinfo");
    body()->setContentsMargins(20, 14, 20, 16);
    body()->setSpacing(6);
    buildResultArea(body());
    buildDetailsArea(body());
    // Created once as a hidden child; setReport refills it and the certificate button only shows
    // it.
    m_certificate = new Ofd_CertificationInfo(this);
}

void Ofd_SignatureVerificationinfo::buildResultArea(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    m_icon = new QLabel(this);
    m_icon->setObjectName("lab_tippic");
    m_icon->setFixedSize(32, 32);
    // Starts with the unknown verdict until a report arrives.
    m_icon->setPixmap(QPixmap(SignatureVerdict::LargeIconOf(Status::Unknown)));
    row->addWidget(m_icon, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    m_signer = ValueLabel("lab_certificatecn", "证书CN", this);
    QFont bold = m_signer->font();
    bold.setBold(true);
    m_signer->setFont(bold);
    lines->addWidget(m_signer);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // One line per check name, in the order CheckNames gives them.
    for (const QString& name : SignatureVerdict::CheckNames())
        addCheckLine(grid, name);
    grid->setColumnStretch(1, 1);
    lines->addLayout(grid);
    m_reason = ValueLabel("lab_reason", QString(), this);
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet("color: rgb(180, 40, 30);");
    m_reason->hide();
    lines->addWidget(m_reason);
    row->addLayout(lines, 1);
    column->addLayout(row);

    // Every check line starts hidden. Only the signature line shows, saying verification is
    // running, and setReport reveals the lines its report lists.
    for (auto check = m_checks.begin(); check != m_checks.end(); ++check) {
        check->first->hide();
        check->second->hide();
    }
    showCheck("signature", SignatureVerdict::IconOf(Outcome::NotMade), "-正在验证签名…");
}

void Ofd_SignatureVerificationinfo::addCheckLine(QGridLayout* grid, const QString& name)
{
    // Each new line goes below the lines already in the grid.
    const int row = grid->rowCount();
    auto* icon = new QLabel(this);
    icon->setObjectName("lab_checkicon_" + name);
    icon->setFixedSize(16, 16);
    auto* text = new QLabel(this);
    text->setObjectName(LabelName(name));
    grid->addWidget(icon, row, 0);
    grid->addWidget(text, row, 1);
    // Keyed by check name; showCheck and setReport find the labels here.
    m_checks.insert(name, {icon, text});
}

void Ofd_SignatureVerificationinfo::buildDetailsArea(QVBoxLayout* column)
{
    auto* box = new QGroupBox("详细信息", this);
    box->setObjectName("groupBox");
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 12);
    m_time = ValueLabel("lab_signtime", QString(), box);
    m_digest = ValueLabel("lab_checkmethod", QString(), box);
    m_method = ValueLabel("lab_signmethod", QString(), box);
    m_tool = ValueLabel("lab_signtool", "SolvaneOFD印章阅读器", box);
    // Captions and values are paired by position: row i holds caption i and value i.
    const std::pair<const char*, const char*> captions[] = {
        {"label_9", "签名时间:"}, {"label_6", "散列算法:"}, {"label_7", "签名算法:"}, {"label_8", "签名工具:"}};
    QLabel* values[] = {m_time, m_digest, m_method, m_tool};
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(captions[i].second, box);
        caption->setObjectName(captions[i].first);
        grid->addWidget(caption, i, 0);
        grid->addWidget(values[i], i, 1);
    }
    column->addWidget(box);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_showCertificate = new QPushButton("显示证书", this);
    m_showCertificate->setObjectName("btn_showcertificate");
    // Stays disabled until a report brings a signer certificate that can be read.
    m_showCertificate->setEnabled(false);
    auto* close = new QPushButton("关闭", this);
    close->setObjectName("btn_close");
    for (QPushButton* button : {m_showCertificate, close}) {
        button->setMinimumSize(100, 35);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    connect(m_showCertificate, &QPushButton::clicked, this, &Ofd_SignatureVerificationinfo::on_btn_showcertificate_clicked);
    connect(close, &QPushButton::clicked, this, &Ofd_SignatureVerificationinfo::on_btn_close_clicked);
}

void Ofd_SignatureVerificationinfo::showCheck(const QString& name, const QString& icon, const QString& text)
{
    // name must be one of the names added by addCheckLine; for any other name, value() returns a
    // pair of null pointers, which are then used.
    const auto labels = m_checks.value(name);
    labels.first->setPixmap(QPixmap(icon));
    labels.second->setText(text);
    labels.first->show();
    labels.second->show();
}

void Ofd_SignatureVerificationinfo::setDetails(const QString& time, const QString& digestName,
                                                const QString& signatureName, const QString& tool)
{
    m_time->setText(time);
    m_digest->setText(digestName);
    m_method->setText(signatureName);
    m_tool->setText(tool);
}

void Ofd_SignatureVerificationinfo::setReport(const ofdSession::SignatureReport& report)
{
    m_icon->setPixmap(QPixmap(SignatureVerdict::LargeIconOf(SignatureVerdict::StatusOf(report))));
    // Only the check lines the report lists are shown or updated, and each also gets its detail as
    // a tool tip.
    for (const SignatureVerdict::CheckLine& check : SignatureVerdict::CheckLines(report)) {
        showCheck(check.name, SignatureVerdict::IconOf(check.outcome), check.text);
        m_checks.value(check.name).second->setToolTip(check.detail);
    }
    const QString reason = SignatureVerdict::Reason(report);
    m_reason->setText("原因：" + reason);
    // The reason line is hidden when the verdict gives no reason.
    m_reason->setVisible(!reason.isEmpty());

    ofdAlg::Certificate certificate;
    // With no certificate bytes, or bytes that cannot be parsed, the signer shows as unknown, and
    // the certificate dialog and button keep whatever they held before.
    if (report.result.signerCertificate.empty()
        || !ofdAlg::TransformEntityMgr::transformCertDataWithBin(certificate, report.result.signerCertificate)) {
        m_signer->setText("（签名者未知）");
        return;
    }
    m_certificate->SetCertificate(certificate, report.result.signerCertificate);
    // The signer line uses the CN that the certificate dialog took from the certificate.
    m_signer->setText(m_certificate->GetCertificateName().trimmed());
    m_showCertificate->setEnabled(true);
}

Ofd_SignatureVerificationinfo* Ofd_SignatureVerificationinfo::Open(
    QWidget* parent, const std::shared_ptr<ofdSession::DocumentSession>& session, int number)
{
    auto* dialog = new Ofd_SignatureVerificationinfo(parent);
    const auto document = session ? session->Document() : nullptr;
    // Signature numbers count from 1, so number 1 reads the first entry of the signature list. An
    // out-of-range number or a missing document leaves the details empty.
    if (document && number >= 1 && number <= document->GetSignatureCount()) {
        const ofdBase::SignedInfo& info = document->GetSignatureList()[static_cast<size_t>(number) - 1].GetSignedInfo();
        const auto algorithm = [](const std::string& oid) {
            return Ofd_Global::GetCryptographicAlgorithmsNameFromOID(QString::fromStdString(oid));
        };
        dialog->setDetails(Ofd_Global::UTCTimeToDateString(QString::fromStdString(info.GetSignatureDateTime())),
                           algorithm(info.GetReferences().GetCheckMethod()), algorithm(info.GetSignatureMethod()),
                           Ofd_Global::SigningToolText(info.GetProvider()));
    }
    dialog->show();
    // The details above come straight from the document, while verification runs on its own job
    // and fills in the rest later.
    dialog->verify(session, number);
    // The dialog is the connection's context, so the connection ends with it. The session is taken
    // again from the weak pointer, which gives null once the document has been closed.
    connect(&Ofd_TrustEvents::instance(), &Ofd_TrustEvents::trustChanged, dialog,
            [dialog] { dialog->verify(dialog->m_session.lock(), dialog->m_number); });
    return dialog;
}

void Ofd_SignatureVerificationinfo::verify(const std::shared_ptr<ofdSession::DocumentSession>& session, int number)
{
    // Held weakly, so an open dialog does not keep a closed document alive.
    m_session = session;
    m_number = number;
    if (!session) {
        setNotVerified("文档已关闭");
        return;
    }
    // The job has no parent; Launch() makes it delete itself when done, and the queued setReport
    // connection ends if the dialog goes first.
    auto* job = new Ofd_SignThread(Ofd_SignThread::VerifyOne, session);
    job->setSignatureNumber(number);
    connect(job, &Ofd_SignThread::signatureVerified, this, &Ofd_SignatureVerificationinfo::setReport);
    job->Launch();
}

void Ofd_SignatureVerificationinfo::setNotVerified(const QString& why)
{
    m_icon->setPixmap(QPixmap(SignatureVerdict::LargeIconOf(Status::Unknown)));
    // Only the signature line changes; check lines shown by an earlier report stay as they were.
    showCheck("signature", SignatureVerdict::IconOf(Outcome::NotMade), "-未能验证签名");
    m_reason->setText("原因：" + why);
    m_reason->show();
}

void Ofd_SignatureVerificationinfo::on_btn_close_clicked() { close(); }

void Ofd_SignatureVerificationinfo::on_btn_showcertificate_clicked() { m_certificate->show(); }
