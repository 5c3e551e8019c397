#pragma once

#include "Features/Shared/ScrollingPage.h"

#include <QWidget>

class QVBoxLayout;

namespace Corvelle {

namespace DS {
class TokenLabel;
}

// The four pieces every settings page is built from. They hold no state and run no action: the
// controls a page puts into its rows do the work. Texts arrive already translated, but for the page's
// title, a key of the "Localizable" table looked up when the page is built. Each text is a label of its
// own, named for what it shows: settingsPageTitle, settingsGroupTitle and settingsGroupNote,
// settingsRowTitle and settingsRowNote, settingsNoteText.

// A whole page: a scrolling page (thin scroll bar) holding the title (medium 17, text colour, 12 px
// below it) over the page's content, with 28 px left and right and 24 px above and below, at the full
// width offered and aligned to the leading edge.
class SettingsPage : public DS::ScrollingPage
{
    Q_OBJECT
public:
    SettingsPage(const QString& titleKey, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content = nullptr;
};

// Opens a group of settings: the title in medium 15, then the note (regular 13, secondary colour,
// wrapped) when there is one, 4 px apart; 28 px above and 4 px below. A header for accessibility.
class SettingsGroupTitle : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsGroupTitle(const QString& title, const QString& note = {}, QWidget* parent = nullptr);
};

// One setting: its title (regular 14) and optional note (regular 13, secondary colour, wrapped to its
// full height) on the left, at least 16 px of space, and the control at the trailing edge, both
// centred vertically; 14 px above and below, and a 1-px line of the line colour along the bottom
// edge over the full width.
class SettingsRow : public QWidget
{
    Q_OBJECT
public:
    SettingsRow(const QString& title, const QString& note, QWidget* control, QWidget* parent = nullptr);
    SettingsRow(const QString& title, QWidget* control, QWidget* parent = nullptr);

    // Replaces the note; an empty text hides it.
    void setNote(const QString& note);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DS::TokenLabel* m_title = nullptr;
    DS::TokenLabel* m_note = nullptr;
    QVBoxLayout* m_texts = nullptr;
    QWidget* m_control = nullptr;
};

// A short explanatory text: regular 12, secondary colour, wrapped to its full height, 12 px above.
class SettingsNote : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsNote(const QString& text, QWidget* parent = nullptr);
};

} // namespace Corvelle
