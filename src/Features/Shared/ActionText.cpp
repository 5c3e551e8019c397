#include "Features/Shared/ActionText.h"

namespace Corvelle::DS {

QString actionText(const QString& userText)
{
    QString text = userText;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

QString shownActionText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            // "&&" is one ampersand; a lone one marks the next letter and is not drawn.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                shown.append(QLatin1Char('&'));
                ++i;
            }
            continue;
        }
        shown.append(text.at(i));
    }
    return shown;
}

} // namespace Corvelle::DS
