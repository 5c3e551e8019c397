#pragma once

#include "Features/Shared/ConfirmationSheet.h"

namespace Corvelle {

// The confirmation of a trash run: "Mettre n message(s) à la corbeille ?", the selection's size and a
// reminder that the messages stay recoverable, then "Annuler" and the destructive "Mettre à la
// corbeille" (DS::ConfirmationSheet: no default button, the focus starts on "Annuler", so Return never
// trashes by accident). accepted() means the user confirmed.
class CleanupConfirmDialog : public DS::ConfirmationSheet
{
    Q_OBJECT
public:
    CleanupConfirmDialog(qint64 count, qint64 selectedBytes, QWidget* parent = nullptr);
};

} // namespace Corvelle
