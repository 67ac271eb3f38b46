/*
 * Turns a signature report into what the interface shows: an overall status, one line per check in
 * a fixed order, the reason for a failure, icon paths and a three-character status marker. The
 * list text appends the marker to a row title, and StatusOfMarker reads it back from the title's
 * last three characters. Marker and StatusOfMarker therefore have to use the same three strings.
 */
#include "SignatureVerdict.h"

namespace SignatureVerdict {

namespace {

// The three texts of one check, chosen by its outcome. The name is the key OutcomeOf compares
// against.
struct CheckTexts {
    const char* name;
    const char* passed;
    const char* failed;
    const char* notMade;
};

// In the order people read them: the signature, the document, the seal, the signer.
const CheckTexts kChecks[] = {
    {"signature", "-签名有效", "-签名无效", "-未能验证签名值"},
    {"integrity", "-自应用本签名以来，“文档”未被修改", "-“文档”已被更改或损坏", "-未能检查“文档”是否被修改"},
    {"seal", "-印章由其制章者签发，未被篡改", "-印章并非由其制章者签发，或已被篡改", "-未检查印章的制章者签名"},
    {"sealPeriod", "-签章时印章在有效期内", "-签章时印章已过有效期", "-未检查印章有效期"},
    {"certificatePeriod", "-签名时签名证书在有效期内", "-签名时签名证书不在有效期内", "-未检查签名证书有效期"},
    {"binding", "-签名者是印章的持有者", "-签名者不是印章的持有者", "-未检查签名者是否为印章持有者"},
    {"trust", "-签名证书链可信", "-签名证书链不可信", "-签名证书未经任何受信任的根证书验证"},
    {"timestamp", "-时间戳有效", "-时间戳无效", "-签名不含可验证的时间戳"},
    {"coverage", "-签名后文档未添加其他内容", "-签名后文档又添加了内容（如其他签章）", "-未检查签名后添加的内容"},
};

// What the report says of one check.
Outcome OutcomeOf(const ofdSession::SignatureReport& report, const QString& name)
{
    // The report tells a valid signature and an intact document apart from everything else.
    if (report.result.valid && (name == "signature" || name == "integrity"))
        return Outcome::Passed;
    // Every check other than those two, and both of them when the report is not valid, come out as
    // not made.
    return Outcome::NotMade;
}

}  // namespace

Status StatusOf(const ofdSession::SignatureReport& report)
{
    return report.result.valid ? Status::Valid : Status::Invalid;
}

QStringList CheckNames()
{
    QStringList names;
    for (const CheckTexts& check : kChecks)
        names.append(check.name);
    return names;
}

QVector<CheckLine> CheckLines(const ofdSession::SignatureReport& report)
{
    QVector<CheckLine> lines;
    for (const CheckTexts& check : kChecks) {
        CheckLine line;
        line.name = check.name;
        line.outcome = OutcomeOf(report, line.name);
        // On a valid report the first two of the nine lines take their passed text and the other
        // seven their not-made text. On an invalid report all nine take the not-made text.
        line.text = QString::fromUtf8(line.outcome == Outcome::Passed   ? check.passed
                                      : line.outcome == Outcome::Failed ? check.failed
                                                                        : check.notMade);
        lines.append(line);
    }
    return lines;
}

QString Reason(const ofdSession::SignatureReport& report)
{
    // A valid report gives an empty reason even if it carries one.
    return report.result.valid ? QString() : QString::fromStdString(report.result.reason);
}

QString Marker(Status status)
{
    switch (status) {
    case Status::Valid:
        return "*t*";
    case Status::Invalid:
        return "*f*";
    default:
        return "*u*";
    }
}

Status StatusOfMarker(const QString& title)
{
    // A title ending in anything but "*t*" or "*u*" counts as invalid. This includes titles
    // shorter than three characters, which right(3) returns whole.
    const QString marker = title.right(3);
    if (marker == "*t*")
        return Status::Valid;
    if (marker == "*u*")
        return Status::Unknown;
    return Status::Invalid;
}

// Cuts the last three characters without checking them: "Signer*t*" gives "Signer".
QString WithoutMarker(const QString& title) { return title.left(title.size() - 3); }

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

QString ListText(Status status)
{
    switch (status) {
    case Status::Valid:
        return "签名有效：验证成功，签名有效";
    case Status::Invalid:
        return "签名有效：验证失败，签名已失效";
    default:
        return "签名有效：无法确定，签名有效性未知";
    }
}

}  // namespace SignatureVerdict
