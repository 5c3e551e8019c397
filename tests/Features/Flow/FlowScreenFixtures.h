#pragma once

#include "Features/Flow/FlowModel.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/TokenLabel.h"
#include "FlowFixtures.h"
#include "support/NamedChild.h"

#include <QList>
#include <QString>
#include <QWidget>

// What the tests of the flow's sheets and of its status strip share: the items a flow starts from, one
// of them by its id, and the text a named label shows.
namespace Corvelle::FlowScreenFixtures {

// The text of the shown label named `name` under `parent`; empty when none is shown.
inline QString labelText(QWidget* parent, const char* name)
{
    const auto* shown = Testing::shownChild<QWidget>(parent, QString::fromLatin1(name));
    if (const auto* label = qobject_cast<const DS::TokenLabel*>(shown))
        return label->text();
    if (const auto* label = qobject_cast<const DS::DottedUnderlineLabel*>(shown))
        return label->text();
    return shown ? QStringLiteral("<not a label: %1>").arg(QLatin1String(name)) : QString();
}

// Demonstration items a and b asking for a reply; r1, r2 real ones; x a real one not analysed.
inline QList<WorkItem> reviewItems()
{
    using namespace FlowFixtures;
    WorkItem x = realItem(QStringLiteral("x"));
    x.processing = ProcessingStatus::notAnalysed();
    x.subject = QStringLiteral("Pas encore lu par l'IA");
    WorkItem r1 = realItem(QStringLiteral("r1"));
    r1.uncertainty = QStringLiteral("le client parle peut-être d'un autre chantier");
    return {item(QStringLiteral("a")), item(QStringLiteral("b")), r1, realItem(QStringLiteral("r2")), x};
}

inline const WorkItem* find(const FlowModel& flow, const char* id)
{
    for (const WorkItem& w : flow.items()) {
        if (w.id == QLatin1String(id))
            return &w;
    }
    return nullptr;
}

} // namespace Corvelle::FlowScreenFixtures
