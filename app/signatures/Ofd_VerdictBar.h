#pragma once

#include "SignatureReport.h"

#include <QFrame>

#include <vector>

class QLabel;

// The line above a document that says what verification found of its signatures, coloured
// by the worst verdict; a click asks for the signature list. Hidden while the document has
// no signatures.
class Ofd_VerdictBar : public QFrame {
    Q_OBJECT
public:
    explicit Ofd_VerdictBar(QWidget* parent = nullptr);

    // "本文档有 3 个签章：1 个有效，1 个身份无法确认，1 个无效"; empty without reports.
    static QString SummaryText(const std::vector<ofdSession::SignatureReport>& reports);

    // Verification of `count` signatures is under way (hidden for none).
    void setVerifying(int count);
    void setReports(const std::vector<ofdSession::SignatureReport>& reports);
    QString text() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showLine(const QString& text, const QString& icon, const QString& colours);

    QLabel* m_icon;
    QLabel* m_text;
};
