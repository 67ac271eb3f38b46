#pragma once

#include "DocumentSession.h"
#include "PackageBuilder.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

// Colours alike but for the smoothing of edges nearby.
inline bool SameColour(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green())
         + std::abs(qBlue(pixel) - colour.blue()) <= 12;
}

// An A4 document of `pages` blank pages written to `path`.
inline bool WriteDocument(const QString& path, int pages)
{
    ofdTest::PackageBuilder builder;
    builder.AddStandardDocument(std::vector<std::string>(pages, std::string()));
    return builder.WriteZip(path.toStdString());
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Marks the document changed, as a stamp does, without changing its files.
inline bool MarkChanged(ofdSession::DocumentSession& session)
{
    std::string error;
    return session.ChangeWorkingFolder([](const auto&, std::string&) { return true; }, error);
}

// Answers the message boxes the code under test opens, in order, by the texts of the
// buttons to press; remembers what each box said.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QStringList answers) : m_answers(std::move(answers))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { answer(); });
        m_poll.start(10);
    }
    QStringList texts() const { return m_texts; }
    int remaining() const { return m_answers.size(); }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || m_answers.isEmpty())
            return;
        const QString wanted = m_answers.takeFirst();
        m_texts.append(box->text());
        for (QAbstractButton* button : box->buttons())
            if (button->text() == wanted) {
                button->click();
                return;
            }
        box->reject();
    }

    QStringList m_answers;
    QStringList m_texts;
    QTimer m_poll;
};
