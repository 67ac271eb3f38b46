/*
 * Turns a verification report into what the viewer shows: a three-way status, one line per check
 * in a fixed reading order, icon resource paths and the wording of the list's verdict row. The
 * kChecks table drives both CheckNames and CheckLines, so the two always list the checks in the
 * same order, and a row added to the table appears in both. Outcomes from the verifier are mapped
 * onto the viewer's Outcome. IdentityUnconfirmed splits the Unknown status into two wordings: the
 * signer is not confirmed, or some checks did not finish.
 */
#include "SignatureVerdict.h"

namespace SignatureVerdict {

namespace {

using ofdBase::Check;

// One row of kChecks: a check and its texts as UTF-8 literals, chosen by outcome. There is no text
// for NotApplicable, because that line takes its words from verification's detail.
struct CheckTexts {
    Check check;
    const char* passed;
    const char* failed;
    const char* notMade;
};

// In the order people read them: the signature, the document, the seal, the signer.
const CheckTexts kChecks[] = {
    {Check::Signature, "-签名有效", "-签名无效", "-未能验证签名值"},
    {Check::Integrity, "-自应用本签名以来，“文档”未被修改", "-“文档”已被更改或损坏", "-未能检查“文档”是否被修改"},
    {Check::Seal, "-印章由其制章者签发，未被篡改", "-印章并非由其制章者签发，或已被篡改", "-未能检查印章的制章者签名"},
    {Check::SealPeriod, "-签章时印章在有效期内", "-签章时印章已过有效期或尚未生效", "-未能检查签章时印章是否在有效期内"},
    {Check::CertificatePeriod, "-签名时签名证书在有效期内", "-签名时签名证书不在有效期内", "-未能检查签名时签名证书是否有效"},
    {Check::Binding, "-签名者是印章的持有者", "-签名者不是印章的持有者", "-未能检查签名者是否为印章持有者"},
    {Check::Trust, "-签名证书链可信", "-签名证书链不可信", "-签名证书未经任何受信任的根证书验证"},
    {Check::Timestamp, "-时间戳有效，证明签名时间", "-时间戳无效", "-签名不含可验证的时间戳"},
    {Check::Algorithm, "-签名与摘要算法足够安全且与签名者的密钥相符", "-签名或摘要算法不安全，或与签名者的密钥不符", "-摘要算法已不够安全（如 SHA-1）"},
    {Check::Coverage, "-签名后文档未添加其他内容", "-签名后文档又添加了内容（如其他签章）", "-未能检查签名后添加的内容"},
};

// Any outcome not named below becomes NotMade, so its line falls back to the "could not check"
// text.
Outcome OutcomeOf(ofdAlg::CheckOutcome outcome)
{
    switch (outcome) {
    case ofdAlg::CheckOutcome::Passed:
        return Outcome::Passed;
    case ofdAlg::CheckOutcome::Failed:
        return Outcome::Failed;
    case ofdAlg::CheckOutcome::NotApplicable:
        return Outcome::NotApplicable;
    default:
        return Outcome::NotMade;
    }
}

}  // namespace

// Only Valid and Invalid carry over; every other verification status reads as Unknown.
Status StatusOf(const ofdSession::SignatureReport& report)
{
    switch (report.result.status) {
    case ofdBase::VerifyStatus::Valid:
        return Status::Valid;
    case ofdBase::VerifyStatus::Invalid:
        return Status::Invalid;
    default:
        return Status::Unknown;
    }
}

QStringList CheckNames()
{
    QStringList names;
    for (const CheckTexts& check : kChecks)
        names.append(ofdBase::CheckName(check.check));
    return names;
}

QVector<CheckLine> CheckLines(const ofdSession::SignatureReport& report)
{
    QVector<CheckLine> lines;
    for (const CheckTexts& check : kChecks) {
        const ofdAlg::CheckResult& result = report.result.Get(check.check);
        CheckLine line;
        line.name = ofdBase::CheckName(check.check);
        line.outcome = OutcomeOf(result.outcome);
        line.detail = QString::fromStdString(result.detail);
        // For NotApplicable the text is the detail after "-", or "-不适用" when the detail is empty.
        // Every other outcome takes the fixed text from its kChecks row.
        if (line.outcome == Outcome::NotApplicable)
            line.text = "-" + (line.detail.isEmpty() ? QString("不适用") : line.detail);
        else
            line.text = QString::fromUtf8(line.outcome == Outcome::Passed   ? check.passed
                                          : line.outcome == Outcome::Failed ? check.failed
                                                                            : check.notMade);
        lines.append(line);
    }
    return lines;
}

QString Reason(const ofdSession::SignatureReport& report)
{
    // A valid report gives an empty string, even when it carries a reason.
    return StatusOf(report) == Status::Valid ? QString() : QString::fromStdString(report.result.reason);
}

QString IconOf(Status status)
{
    switch (status) {
    case Status::Valid:
        return ":/images/res/sign_valid.png";
    case Status::Invalid:
        return ":/images/res/sign_invalid.png";
    default:
        return ":/images/res/sign_unknown.png";
    }
}

QString LargeIconOf(Status status)
{
    switch (status) {
    case Status::Valid:
        return ":/images/res/signValid.ico";
    case Status::Invalid:
        return ":/images/res/signInvalid.ico";
    default:
        return ":/images/res/signUnknown.ico";
    }
}

QString IconOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Passed:
        return ":/images/res/check_passed.png";
    case Outcome::Failed:
        return ":/images/res/check_failed.png";
    default:
        return ":/images/res/check_not_made.png";
    }
}

QString ListText(const ofdSession::SignatureReport& report)
{
    switch (StatusOf(report)) {
    case Status::Valid:
        return "签名有效：验证成功";
    case Status::Invalid:
        return "签名无效：验证失败";
    default:
        // An Unknown verdict is worded by what is missing: only trust in the signer, or something
        // more.
        return IdentityUnconfirmed(report) ? "有效性无法确认：签名者身份无法确认"
                                           : "有效性无法确认：部分检查未能完成";
    }
}

bool IdentityUnconfirmed(const ofdSession::SignatureReport& report)
{
    // A valid signature is never reported as having an unconfirmed identity.
    if (StatusOf(report) == Status::Valid)
        return false;
    // Trust is skipped. Any other deciding check whose outcome is Failed or NotMade makes the
    // answer false. When all the others passed or did not apply, the answer is true, whatever
    // Trust's own outcome.
    for (Check check : ofdBase::kDecidingChecks)
        if (check != Check::Trust && report.result.Get(check).outcome != ofdAlg::CheckOutcome::Passed
            && report.result.Get(check).outcome != ofdAlg::CheckOutcome::NotApplicable)
            return false;
    return true;
}

}  // namespace SignatureVerdict
