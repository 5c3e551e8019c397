#pragma once

// What a person sees at once on a laid-out screen and no test of its model catches: a button lower
// than its size hint (its label spills over a sliver), two texts drawn over one another, a text lower
// than its lines, a control outside the part of the screen that shows it.

#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/TokenLabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

namespace LayoutFaults {

inline QString textOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* dotted = qobject_cast<const Corvelle::DS::DottedUnderlineLabel*>(w))
        return dotted->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    return {};
}

inline QString nameOf(const QWidget* w)
{
    const QString name =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QString text = textOf(w);
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text.left(40) + QStringLiteral("\"");
}

inline QRect rectIn(const QWidget* w, const QWidget* root)
{
    return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

inline QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The faults of every control shown inside `root`, as sentences (none: an empty list). `visible` is
// the part of `root` the user sees (all of it by default).
inline QStringList of(const QWidget* root, QRect visible = {})
{
    if (visible.isNull())
        visible = root->rect();
    QStringList faults;
    QList<const QWidget*> texts;
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    for (const QWidget* w : children) {
        if (!w->isVisibleTo(root))
            continue;
        const bool isButton = qobject_cast<const QAbstractButton*>(w) != nullptr;
        const bool isText = !textOf(w).isEmpty();
        if (!isButton && !isText)
            continue;
        const QRect r = rectIn(w, root);
        if (isButton && w->height() < w->sizeHint().height())
            faults << QStringLiteral("%1 is %2 px high, its size hint %3")
                          .arg(nameOf(w))
                          .arg(w->height())
                          .arg(w->sizeHint().height());
        if (isText && !isButton) {
            const int needed =
                w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->minimumSizeHint().height();
            if (w->height() < needed)
                faults << QStringLiteral("%1 is %2 px high, its lines need %3")
                              .arg(nameOf(w))
                              .arg(w->height())
                              .arg(needed);
        }
        if (!visible.contains(r))
            faults
                << QStringLiteral("%1 at %2 lies outside %3").arg(nameOf(w), describe(r), describe(visible));
        if (isText)
            texts << w;
    }
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = i + 1; j < texts.size(); ++j) {
            const QWidget* a = texts[i];
            const QWidget* b = texts[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect common = rectIn(a, root) & rectIn(b, root);
            if (!common.isEmpty())
                faults
                    << QStringLiteral("%1 and %2 overlap at %3").arg(nameOf(a), nameOf(b), describe(common));
        }
    }
    return faults;
}

// Wrapped French texts shown inside `root` whose lines, as laid out at the label's width, break where
// French typography forbids it: a line ending on "«", one starting with "»", a number cut inside
// ("1 | 000") or cut from its "$" ("10 | $"). One sentence per break.
inline QStringList badLineBreaks(const QWidget* root)
{
    static const QRegularExpression endsOnDigit(QStringLiteral("\\d$"));
    static const QRegularExpression startsWithThousands(QStringLiteral("^\\d{3}(?!\\d)"));
    QStringList faults;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || !label->wordWrap())
            continue;
        // As QLabel draws plain wrapped text: word wrapping inside its contents less its margin. A kit
        // label lays out its text as drawn.
        const auto* kit = qobject_cast<const Corvelle::DS::TokenLabel*>(label);
        const QString text = kit ? kit->shownText() : label->text();
        QTextLayout layout(text, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        const qreal width = label->contentsRect().width() - 2 * label->margin();
        QList<int> breaks;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (line.textStart() > 0)
                breaks << line.textStart();
        }
        layout.endLayout();
        for (int at : breaks) {
            const QString before = text.left(at).trimmed();
            const QString after = text.mid(at);
            const bool bad = before.endsWith(QStringLiteral("«")) || after.startsWith(QStringLiteral("»")) ||
                             (endsOnDigit.match(before).hasMatch() &&
                              (startsWithThousands.match(after).hasMatch() || after.startsWith(u'$')));
            if (bad)
                faults << QStringLiteral("%1 breaks at \"%2 | %3\"")
                              .arg(nameOf(label), before.right(8), after.left(8));
        }
    }
    return faults;
}

} // namespace LayoutFaults
