#pragma once

#include "SignatureReport.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the viewer shows of a verification report: its verdict, icons and texts of every check.
namespace SignatureVerdict {

enum class Status { Valid, Invalid, Unknown };
// NotApplicable: the check does not concern the signature (a seal check of a digital
// signature); NotMade: it does, but could not be made.
enum class Outcome { Passed, Failed, NotApplicable, NotMade };

struct CheckLine {
    QString name;  // the check's name in the report ("integrity", "signature", ...)
    Outcome outcome = Outcome::NotMade;
    // One line for people, starting with "-"; for a check that does not concern the signature,
    // what verification says of it ("数字签名不带印章").
    QString text;
    QString detail;  // what verification found, in its own words
};

Status StatusOf(const ofdSession::SignatureReport& report);
// The names of the checks, in the order CheckLines gives them.
QStringList CheckNames();
// Every check in the order people read them, each with the text of its outcome.
QVector<CheckLine> CheckLines(const ofdSession::SignatureReport& report);
// Why the signature is not valid, for people; empty when it is.
QString Reason(const ofdSession::SignatureReport& report);

// The 16-pixel icon of a status, and the 32-pixel one of the details dialog.
QString IconOf(Status status);
QString LargeIconOf(Status status);
QString IconOf(Outcome outcome);
// The verdict row of the signature list, worded to agree with the verdict.
QString ListText(const ofdSession::SignatureReport& report);
// Not valid, though every deciding check held: what is missing is trust in the signer.
bool IdentityUnconfirmed(const ofdSession::SignatureReport& report);

}  // namespace SignatureVerdict
