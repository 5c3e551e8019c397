/*
 * Builds the diagnostics pane section by section and keeps it in step with its model. The
 * constructor creates the widgets, connects the model's signals and then runs the refresh methods
 * once, an order that matters because the refreshes fill widgets the builders create. A click
 * calls the model directly, and the outcome comes back as signals whose handlers read the model
 * again. Account rows, message rows and the picker are rebuilt from scratch each time, while the
 * journal gains one row per entry.
 */
#include "Features/Settings/MailDiagnosticsView.h"

#include "Features/Shared/Box.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/GroupedForm.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Corvelle {

using DS::LabelTrait;
using DS::Palette::Token;

namespace {

DS::DSButton* button(const QString& title, const char* name)
{
    // Created without a parent; the layout the caller adds it to gives it one, and with it an
    // owner.
    auto* result = new DS::DSButton(title, DS::DSButtonStyle{DS::DSButtonKind::secondary});
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// A section of the grouped form holding one block of rows, laid out in the returned layout.
QVBoxLayout* section(DS::ScrollingPage* page, const QString& header, const char* name)
{
    auto* wrapper = new DS::FormSection(header);
    // The object name goes on the whole section, while callers only get the layout inside it.
    wrapper->setObjectName(QString::fromLatin1(name));
    page->addBlock(wrapper);
    return wrapper->addBlock();
}

// A label with its value on the right in the secondary style; the value is data, shown as it is.
QWidget* valueRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DS::Space::xl);
    auto* name = DS::label(label, Token::text, DS::Font::body());
    layout->addWidget(name);
    // Wrapping lets a long subject or folder path take several lines, and selectable text can be
    // copied out.
    auto* shown =
        DS::label(value, Token::textSecondary, DS::Font::body(), LabelTrait::wraps | LabelTrait::selectable);
    shown->setObjectName(QStringLiteral("value"));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch gives the value all the width the label leaves, which is what lets it sit at the
    // right edge and wrap late.
    layout->addWidget(shown, 1);
    return row;
}

// A symbol and wrapping text in one colour.
QWidget* symbolRow(const QString& symbol, Token symbolToken, DS::TokenLabel* text)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DS::Space::s);
    // Aligned to the top, so the symbol stays beside the first line when the text wraps.
    layout->addWidget(new DS::SymbolView(symbol, symbolToken, 14), 0, Qt::AlignTop);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

// Empties a layout whose entries are plain widgets. It does not descend into nested layouts, so
// rows must each be added as one widget, as valueRow() returns them.
void clear(QVBoxLayout* layout)
{
    // takeAt() only detaches the item, so the widget and the item are deleted separately. An item
    // without a widget gives null, which delete accepts.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

MailDiagnosticsView::MailDiagnosticsView(MailDiagnosticsModel* model, QWidget* parent)
    : DS::ScrollingPage(QMargins(DS::Space::page, DS::Space::xxl, DS::Space::page, DS::Space::page), parent),
      m_model(model)
{
    setObjectName(QStringLiteral("mailDiagnostics"));
    // Each builder appends its section to the page, so the order of these calls is the order on
    // screen.
    buildWarning();
    buildAccounts();
    buildTiming();
    buildReading();
    buildMove();
    buildDraft();
    buildJournal();
    connectModel();
    // The model outlives the pane and may already hold accounts, a message or a running timing,
    // none of which would be signalled again.
    refreshAccounts();
    refreshMessage();
    refreshDestinations();
    refreshMeasure();
}

// The warning: every button acts on Mail for real.
void MailDiagnosticsView::buildWarning()
{
    section(this, {}, "warningSection")
        ->addWidget(
            symbolRow(QStringLiteral("exclamationmark.triangle"), Token::medium,
                      DS::label(tr("Outil de test : chaque bouton agit réellement dans Mail (lecture, "
                                   "déplacement, brouillon). Utilisez un message et un dossier de test."),
                                Token::medium, DS::Font::body(), LabelTrait::wraps)));
}

// Listing the accounts and their folders.
void MailDiagnosticsView::buildAccounts()
{
    QVBoxLayout* accounts = section(this, tr("1 · Comptes et dossiers"), "accountsSection");
    auto* list = button(tr("Lister les comptes de Mail"), "listAccountsButton");
    accounts->addWidget(list, 0, Qt::AlignLeft);
    // The rows get a layout of their own, so that clear() can empty it without touching the button
    // above.
    m_accountRows = new QVBoxLayout;
    m_accountRows->setSpacing(DS::Space::s);
    accounts->addLayout(m_accountRows);
    connect(list, &QAbstractButton::clicked, m_model, &MailDiagnosticsModel::loadAccounts);
}

// The timing of the folder listings, old and new way.
void MailDiagnosticsView::buildTiming()
{
    QVBoxLayout* timing = section(this, tr("Chargement de la liste des dossiers"), "timingSection");
    // The title is left blank because refreshMeasure() sets one of two texts, depending on whether
    // a timing is running.
    m_measure = button(QString(), "measureButton");
    timing->addWidget(m_measure, 0, Qt::AlignLeft);
    m_benchmark =
        DS::label(QString(), Token::text, DS::Font::body(), LabelTrait::wraps | LabelTrait::selectable);
    m_benchmark->setObjectName(QStringLiteral("benchmarkText"));
    timing->addWidget(m_benchmark);
    timing->addWidget(
        DS::label(tr("Lit uniquement les noms des comptes et des dossiers, deux fois de suite."),
                  Token::textSecondary, DS::Font::meta(), LabelTrait::wraps));
    connect(m_measure, &QAbstractButton::clicked, m_model, &MailDiagnosticsModel::measureFolders);
}

// Reading the message selected in Mail.
void MailDiagnosticsView::buildReading()
{
    QVBoxLayout* reading = section(this, tr("2 · Lecture du message sélectionné"), "readingSection");
    auto* read = button(tr("Lire le message sélectionné dans Mail"), "readButton");
    reading->addWidget(read, 0, Qt::AlignLeft);
    // Separate from the section's layout for the same reason as the account rows: it is emptied
    // and refilled on every message change.
    m_messageRows = new QVBoxLayout;
    m_messageRows->setSpacing(DS::Space::s);
    reading->addLayout(m_messageRows);
    connect(read, &QAbstractButton::clicked, m_model, &MailDiagnosticsModel::readSelection);
}

// Moving it to a folder of the same account.
void MailDiagnosticsView::buildMove()
{
    QVBoxLayout* moving = section(this, tr("3 · Déplacement vers un dossier du même compte"), "moveSection");
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(DS::label(tr("Destination"), Token::text, DS::Font::body()));
    m_destination = new QComboBox;
    m_destination->setObjectName(QStringLiteral("destinationPicker"));
    m_destination->setAccessibleName(tr("Destination"));
    // Keeps the picker a usable width while it holds nothing but its short prompt.
    m_destination->setMinimumWidth(220);
    pickerRow->addStretch(1);
    pickerRow->addWidget(m_destination);
    moving->addLayout(pickerRow);
    m_move = button(tr("Déplacer le message"), "moveButton");
    moving->addWidget(m_move, 0, Qt::AlignLeft);
    moving->addWidget(
        DS::label(tr("Utilisez un message et un dossier de test. Corbeille et Indésirables sont exclus."),
                  Token::textSecondary, DS::Font::meta(), LabelTrait::wraps));
    connect(m_move, &QAbstractButton::clicked, m_model, &MailDiagnosticsModel::move);
    // `activated` is emitted for the user's own choice only, so refilling the picker in
    // refreshDestinations() never sets a destination.
    connect(m_destination, &QComboBox::activated, m_model, [this](int index) {
        // The prompt at index 0 carries no data, so its variant is invalid and choosing it clears
        // the destination. The other entries carry their folder path.
        const QVariant path = m_destination->itemData(index);
        m_model->setDestination(path.isValid() ? std::optional<QString>(path.toString()) : std::nullopt);
    });
}

// A test reply draft.
void MailDiagnosticsView::buildDraft()
{
    QVBoxLayout* draft = section(this, tr("4 · Brouillon de réponse"), "draftSection");
    auto* editorBox = DS::Box::field();
    auto* editorLayout = new QVBoxLayout(editorBox);
    editorLayout->setContentsMargins(DS::Space::xs, DS::Space::xs, DS::Space::xs, DS::Space::xs);
    // Starts from the model's text, so what was typed in an earlier pane on the same model comes
    // back.
    m_reply = new QPlainTextEdit(m_model->replyText());
    m_reply->setObjectName(QStringLiteral("replyEditor"));
    m_reply->setAccessibleName(tr("Texte du brouillon de test"));
    m_reply->setFont(DS::Font::body());
    m_reply->setFrameShape(QFrame::NoFrame);
    // Without its own background the editor lets the surrounding field box show through.
    m_reply->viewport()->setAutoFillBackground(false);
    m_reply->setMinimumHeight(90);
    m_reply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Fixes the height at 110 px, so a longer text scrolls inside the editor instead of stretching
    // the section.
    m_reply->setFixedHeight(110);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the editor.
    m_reply->setTabChangesFocus(true);
    editorLayout->addWidget(m_reply);
    draft->addWidget(editorBox);
    m_replyAll = new QCheckBox(tr("Répondre à tous"));
    m_replyAll->setObjectName(QStringLiteral("replyAllToggle"));
    m_replyAll->setFont(DS::Font::body());
    draft->addWidget(m_replyAll);
    m_draft = button(tr("Créer le brouillon dans Mail"), "draftButton");
    draft->addWidget(m_draft, 0, Qt::AlignLeft);
    draft->addWidget(
        DS::label(tr("Le brouillon s'ouvre dans Mail. Rien n'est envoyé : l'envoi reste votre décision."),
                  Token::textSecondary, DS::Font::meta(), LabelTrait::wraps));
    // Nothing in this view writes the model's reply text back into the editor, so passing on each
    // change cannot loop.
    connect(m_reply, &QPlainTextEdit::textChanged, m_model,
            [this] { m_model->setReplyText(m_reply->toPlainText()); });
    connect(m_replyAll, &QCheckBox::toggled, m_model, &MailDiagnosticsModel::setReplyAll);
    connect(m_draft, &QAbstractButton::clicked, m_model, &MailDiagnosticsModel::createDraft);
}

// The journal, shown once it has an entry.
void MailDiagnosticsView::buildJournal()
{
    // Built here rather than with section(), because the section itself is kept in order to be
    // shown later.
    auto* journal = new DS::FormSection(tr("Journal"));
    journal->setObjectName(QStringLiteral("journalSection"));
    m_journal = journal;
    m_journalRows = journal->addBlock();
    m_journalRows->setSpacing(DS::Space::s);
    // Hidden so that no empty journal appears; addJournalLine() shows it with the first entry.
    m_journal->setVisible(false);
    addBlock(m_journal);
}

// The page follows the model.
void MailDiagnosticsView::connectModel()
{
    // The possible destinations come from the accounts and the message together, so a change of
    // either one refreshes the picker as well.
    connect(m_model, &MailDiagnosticsModel::accountsChanged, this, [this] {
        refreshAccounts();
        refreshDestinations();
    });
    connect(m_model, &MailDiagnosticsModel::messageChanged, this, [this] {
        refreshMessage();
        refreshDestinations();
    });
    connect(m_model, &MailDiagnosticsModel::destinationChanged, this,
            &MailDiagnosticsView::refreshDestinations);
    // One handler serves both signals, since the button and the result text are refreshed
    // together.
    connect(m_model, &MailDiagnosticsModel::benchmarkChanged, this, &MailDiagnosticsView::refreshMeasure);
    connect(m_model, &MailDiagnosticsModel::measuringChanged, this, &MailDiagnosticsView::refreshMeasure);
    connect(m_model, &MailDiagnosticsModel::logInserted, this, &MailDiagnosticsView::addJournalLine);
}

void MailDiagnosticsView::refreshAccounts()
{
    clear(m_accountRows);
    for (const MailAccountInfo& account : m_model->accounts())
        m_accountRows->addWidget(valueRow(MailDiagnosticsModel::accountLabel(account.name),
                                          MailDiagnosticsModel::accountValue(account)));
}

void MailDiagnosticsView::refreshMessage()
{
    clear(m_messageRows);
    const std::optional<MailMessageSnapshot>& message = m_model->message();
    // With no message the rows simply stay cleared, as after a move or a failed read.
    if (!message)
        return;
    m_messageRows->addWidget(valueRow(tr("Objet"), message->subject));
    m_messageRows->addWidget(valueRow(tr("Expéditeur"), message->sender));
    m_messageRows->addWidget(valueRow(tr("Compte / dossier"), MailDiagnosticsModel::placeValue(*message)));
    m_messageRows->addWidget(valueRow(tr("Corps lu"), MailDiagnosticsModel::bodyValue(*message)));
}

void MailDiagnosticsView::refreshDestinations()
{
    // Clearing and refilling changes the current index several times; the blocker keeps these
    // steps from anyone listening to the picker.
    const QSignalBlocker blocker(m_destination);
    m_destination->clear();
    // Added without data, which marks it as "no destination" for the `activated` handler.
    m_destination->addItem(tr("Choisir…"));
    const QStringList destinations = m_model->destinations();
    for (const QString& path : destinations)
        m_destination->addItem(path, path);
    const std::optional<QString>& chosen = m_model->destination();
    // The prompt shifts the folders by one: with folders A, B and C and B chosen, indexOf() gives
    // 1 and the picker goes to 2. A path not in the list gives -1, hence 0, the prompt.
    m_destination->setCurrentIndex(chosen ? std::max(0, int(destinations.indexOf(*chosen)) + 1) : 0);
    // Both buttons are set here because message and destination changes all lead to this method.
    m_move->setEnabled(m_model->canMove());
    m_draft->setEnabled(m_model->canDraft());
}

void MailDiagnosticsView::refreshMeasure()
{
    const bool measuring = m_model->isMeasuring();
    m_measure->setText(measuring ? tr("Mesure en cours…") : tr("Mesurer (ancienne et nouvelle méthode)"));
    m_measure->setEnabled(!measuring);
    // The two titles differ in width, so the layout is told to ask for the button's size again.
    m_measure->updateGeometry();
    const std::optional<QString>& benchmark = m_model->benchmark();
    // Shown as soon as there is a result. Starting another timing does not clear the old text,
    // which stays visible until the new one replaces it.
    m_benchmark->setVisible(benchmark.has_value());
    m_benchmark->setText(benchmark.value_or(QString()));
}

void MailDiagnosticsView::addJournalLine()
{
    // Relies on logInserted being emitted after the entry was prepended: the list is then not
    // empty and its first entry is the new one.
    const MailDiagnosticsModel::LogLine& line = m_model->log().constFirst();
    auto* text = DS::label(line.text, Token::text, DS::Font::body(),
                           LabelTrait::wraps | LabelTrait::keyboardSelectable);
    // The outcome shows in the symbol as well as in the colour, so it does not depend on colour
    // alone.
    QWidget* row = symbolRow(line.ok ? QStringLiteral("checkmark.circle") : QStringLiteral("xmark.octagon"),
                             line.ok ? Token::text : Token::critical, text);
    row->setObjectName(line.ok ? QStringLiteral("journalOk") : QStringLiteral("journalFailed"));
    // Inserted at the top to match the log's order, newest first.
    m_journalRows->insertWidget(0, row);
    m_journal->setVisible(true);
}

} // namespace Corvelle
