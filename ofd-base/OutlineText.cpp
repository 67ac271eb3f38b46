#include "OutlineText.h"

#include <stdexcept>

namespace ofdBase {

namespace {

const QString kIndentStep = QStringLiteral("    ");

// An action the model cannot follow to a destination (a URI action, a Goto without a
// destination) adds no fields, so the rest of the outline still shows.
QString ActionFields(const CT_Action& action)
{
    try {
        const CT_Dest dest = action.GetAction().GetTarget();
        return QLatin1Char('\t') + QString::fromStdString(dest.GetType().ToString()) + QLatin1Char('\t') +
               QString::fromStdString(dest.GetPageID().ToString());
    } catch (const std::logic_error&) {
        return QString();
    }
}

QString EntryFields(const CT_OutlineElem& entry)
{
    if (!entry.IsElementExist("Actions"))
        return QString();
    QString fields;
    for (const CT_Action& action : entry.GetActions().GetActions())
        fields += ActionFields(action);
    return fields;
}

}  // namespace

QString GetOutline(const CT_OutlineElem& entry, const QString& indentation)
{
    QString text = indentation + QString::fromStdString(entry.GetTitle()) + EntryFields(entry) + QLatin1Char('\n');
    const QString childIndentation = indentation + kIndentStep;
    for (const CT_OutlineElem& child : entry.GetOutlineElems())
        text += GetOutline(child, childIndentation);
    return text;
}

QString GetOutLines(const Outlines& outlines)
{
    QString text;
    for (const CT_OutlineElem& entry : outlines.GetOutlineElems())
        text += GetOutline(entry, QString());
    return text;
}

}  // namespace ofdBase
