/*
 * Fills the shared confirmation sheet with the clean-up texts, the message count going into the
 * title and the selected size into the message below it.
 */
#include "Features/Cleanup/CleanupConfirmDialog.h"

#include "Features/Cleanup/CleanupPresentation.h"

namespace Corvelle {

CleanupConfirmDialog::CleanupConfirmDialog(qint64 count, qint64 selectedBytes, QWidget* parent)
    : DS::ConfirmationSheet(CleanupPresentation::confirmationTitle(count),
                            CleanupPresentation::confirmationMessage(selectedBytes),
                            tr("Mettre à la corbeille"), Action::destructive, parent)
{
    setObjectName(QStringLiteral("cleanupConfirmDialog"));
}

} // namespace Corvelle
