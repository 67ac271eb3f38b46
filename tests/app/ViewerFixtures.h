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

// A document of `pages` pages whose first `large` are large-format drawings of 4500 × 4500 mm
// (a diagonal line across each), the rest A4 and blank.
inline bool WriteLargeFormatDocument(const QString& path, int pages, int large)
{
    ofdTest::PackageBuilder builder;
    builder.AddStandardDocument(std::vector<std::string>(pages, std::string()));
    for (int i = 0; i < large; ++i) {
        const std::string name = "Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml";
        builder.Remove(name).Add(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                                       "<ofd:Area><ofd:PhysicalBox>0 0 4500 4500</ofd:PhysicalBox></ofd:Area>"
                                       "<ofd:Content><ofd:Layer ID=\"900\">"
                                       "<ofd:PathObject ID=\"901\" Boundary=\"0 0 4500 4500\" LineWidth=\"20\">"
                                       "<ofd:AbbreviatedData>M 0 0 L 4500 4500</ofd:AbbreviatedData></ofd:PathObject>"
                                       "</ofd:Layer></ofd:Content></ofd:Page>");
    }
    return builder.WriteZip(path.toStdString());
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
