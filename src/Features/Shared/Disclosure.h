#pragma once

#include "Features/Shared/DSButton.h"

namespace Corvelle::DS {

// The control that shows or hides what follows it: a small ghost button with a chevron pointing
// right while closed and down while open, then its title (none for a bare 24 × 24 chevron). It is
// checkable: checked means open, and toggled(bool) tells the section to show or hide its content.
class Disclosure : public DSButton
{
    Q_OBJECT
public:
    explicit Disclosure(const QString& title = {}, QWidget* parent = nullptr);

    // Opens or closes without a click, e.g. from a model's state; emits toggled() on a change.
    void setOpen(bool open) { setChecked(open); }
};

} // namespace Corvelle::DS
