#pragma once

#include <QString>

namespace Corvelle::DS {

// Menu entries, buttons and check boxes take a lone "&" as a mnemonic: "R&D" would show as "RD" and
// bind Alt+D. A text built from user data (a folder path, an account, a category or dossier name)
// goes through actionText() before it becomes such a text, so that every "&" is shown as written.
QString actionText(const QString& userText);

// What a mnemonic-aware text shows: "&&" as "&", a lone "&" dropped. For controls that paint their
// own text() (the check box of the assistant, for one).
QString shownActionText(const QString& text);

} // namespace Corvelle::DS
