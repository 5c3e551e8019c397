#pragma once

#include <QDialog>

namespace Corvelle {

namespace DS {
class DSButton;
class TokenLabel;
} // namespace DS

// The confirmation of a trash run: "Mettre n message(s) à la corbeille ?", the selection's size and a
// reminder that the messages stay recoverable, then "Mettre à la corbeille" and "Annuler". Window-modal,
// opened with open(); no button is a default button and the focus starts on "Annuler", so Return never
// trashes by accident. accepted() means the user confirmed.
class CleanupConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    CleanupConfirmDialog(qint64 count, qint64 selectedBytes, QWidget* parent = nullptr);

    DS::TokenLabel* titleLabel() const { return m_title; }
    DS::TokenLabel* messageLabel() const { return m_message; }
    DS::DSButton* confirmButton() const { return m_confirm; }
    DS::DSButton* cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    DS::TokenLabel* m_title;
    DS::TokenLabel* m_message;
    DS::DSButton* m_confirm;
    DS::DSButton* m_cancel;
};

} // namespace Corvelle
