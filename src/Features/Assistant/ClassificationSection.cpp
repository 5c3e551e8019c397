/*
 * Shows the classification of the message and lets the user file it into a folder. The constructor
 * builds the widgets, connects them, then fills them; the builders must come first because the
 * connections use the members they set. User actions go to the model, and its signals come back to
 * the refresh methods: refreshResult rebuilds the grid, refreshPicker synchronises the folder
 * list, and refreshState sets what is visible, enabled and checked. Signals are blocked where a
 * refresh writes into a control, so that displaying a value is not taken for a user's choice.
 */
#include "Features/Assistant/ClassificationSection.h"

#include "Core/Models/CategoryStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantPresentation.h"
#include "Features/Assistant/AssistantViews.h"
#include "Features/Shared/ActionText.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

namespace {

// The width of the keys' column, shared by the result's rows and the destination row so that their
// values line up.
constexpr int kKeyWidth = 84;

// The 7-px dot before the priority's name.
class PriorityDot : public QWidget
{
public:
    PriorityDot(Token token, QWidget* parent) : QWidget(parent), m_token(token) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::Palette::color(m_token));
        p.drawEllipse(QRectF(rect()));
    }

private:
    Token m_token;
};

// Makes a row without margins of its own; callers add widgets through its layout, then call endRow
// once.
QWidget* hbox(QWidget* parent, int spacing)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return row;
}

// Ends a row of hbox(): what it holds stays on its leading side.
void endRow(QWidget* row)
{
    // The cast is valid only for a widget made by hbox(), which installs a QHBoxLayout.
    static_cast<QHBoxLayout*>(row->layout())->addStretch(1);
}

// A key of the result's rows and of the destination row, in the keys' column.
DS::TokenLabel* keyCell(const QString& text, QWidget* parent)
{
    auto* key = DS::label(text, Token::textTertiary, DS::Font::body(), {}, parent);
    key->setFixedWidth(kKeyWidth);
    // Top alignment keeps the key beside the first line of a value that wraps.
    key->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return key;
}

} // namespace

// Low and normal share one colour, so the name written beside the dot is what tells them apart.
DS::Palette::Token priorityDotToken(MailPriority priority)
{
    switch (priority) {
    case MailPriority::low:
    case MailPriority::normal:
        return Token::low;
    case MailPriority::high:
        return Token::medium;
    case MailPriority::urgent:
        return Token::critical;
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new priority is not handled.
    return Token::low;
}

ClassificationSection::ClassificationSection(AssistantModel* model, AssistantContext context, QWidget* parent)
    : QWidget(parent), m_model(model), m_context(std::move(context))
{
    setObjectName(QStringLiteral("classificationSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, DS::Space::xxl, 0, DS::Space::xxl);
    layout->setSpacing(DS::Space::l);
    buildHeader(layout);
    // The hint, or the result once there is one.
    m_hint = DS::label(
        tr("L'IA propose une catégorie, un résumé et une priorité. Vous décidez ensuite du rangement."),
        Token::textTertiary, DS::Font::secondary(), DS::LabelTrait::wraps, this);
    m_hint->setObjectName(QStringLiteral("classificationHint"));
    layout->addWidget(m_hint);
    layout->addWidget(buildResult());
    // `context` has been moved from by now, so the handlers use m_context.
    connectControls();
    connectModel();
    refreshPicker();
    refreshResult();
    refresh();
}

// The header row: the title, the busy row and the buttons that start the classification.
void ClassificationSection::buildHeader(QVBoxLayout* layout)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(DS::Space::m);
    header->addWidget(DS::label(tr("Classement"), Token::text, DS::Font::listTitle(), {}, this));
    header->addStretch(1);
    // busyRow also sets m_cancel, which must therefore not be used before this call.
    m_busy = AssistantViews::busyRow(tr("Analyse en cours"), &m_cancel, this);
    m_busy->setObjectName(QStringLiteral("classificationBusy"));
    m_cancel->setObjectName(QStringLiteral("cancelClassification"));
    auto* analyse = new DS::DSButton(tr("Analyser"), DS::DSButtonStyle{DS::DSButtonKind::primary}, this);
    analyse->setSymbol(QStringLiteral("sparkles"));
    analyse->setObjectName(QStringLiteral("analyse"));
    m_analyse = analyse;
    m_reanalyse = new DS::DSButton(tr("Réanalyser"), DS::DSButtonStyle{DS::DSButtonKind::ghost, true}, this);
    m_reanalyse->setObjectName(QStringLiteral("reanalyse"));
    // These three share the end of the row, and refreshState shows exactly one of them at a time:
    // the busy row while classifying, otherwise one of the buttons depending on whether a result
    // exists.
    header->addWidget(m_busy);
    header->addWidget(m_analyse);
    header->addWidget(m_reanalyse);
    layout->addLayout(header);
}

// The result: the grid of the classification's rows, the destination row and the Gmail note.
QWidget* ClassificationSection::buildResult()
{
    m_result = new QWidget(this);
    m_result->setObjectName(QStringLiteral("classificationResult"));
    auto* result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(DS::Space::l);
    // The grid has a widget of its own so that refreshResult can empty it without touching the
    // destination row below.
    m_grid = new QWidget(m_result);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(DS::Space::l);
    m_gridLayout->setVerticalSpacing(DS::Space::m);
    // The values' column takes the spare width, which gives the wrapping texts room.
    m_gridLayout->setColumnStretch(1, 1);
    result->addWidget(m_grid);
    result->addLayout(buildDestinationRow());
    m_gmail = DS::dsWarning(tr("Compte Gmail : le message recevra le libellé choisi mais restera aussi dans "
                               "la boîte de réception."),
                            QStringLiteral("exclamationmark.triangle"), DS::Font::secondary(), m_result);
    m_gmail->setObjectName(QStringLiteral("gmailNote"));
    result->addWidget(m_gmail);
    return m_result;
}

// "Ranger dans": the folder picker, the box that remembers the choice and "Ranger".
QHBoxLayout* ClassificationSection::buildDestinationRow()
{
    auto* destination = new QHBoxLayout;
    destination->setContentsMargins(0, DS::Space::m, 0, 0);
    destination->setSpacing(DS::Space::l);
    destination->addWidget(keyCell(tr("Ranger dans"), m_result), 0, Qt::AlignVCenter);
    m_picker = new QComboBox(m_result);
    m_picker->setAccessibleName(tr("Ranger dans"));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_picker->setObjectName(QStringLiteral("folderPicker"));
    destination->addWidget(m_picker, 0, Qt::AlignVCenter);
    // Created without a text: refreshResult writes the category's name into it with each new
    // result.
    m_remember = AssistantViews::checkBox(QString(), m_result);
    m_remember->setObjectName(QStringLiteral("rememberDestination"));
    destination->addWidget(m_remember, 0, Qt::AlignVCenter);
    // The stretch pushes the button to the trailing edge; the spacing after it keeps a gap when
    // the row is too narrow for the stretch to have any width.
    destination->addStretch(1);
    destination->addSpacing(DS::Space::m);
    auto* move = new DS::DSButton(tr("Ranger"), DS::DSButtonStyle{DS::DSButtonKind::primary}, m_result);
    move->setSymbol(QStringLiteral("folder"));
    move->setObjectName(QStringLiteral("move"));
    m_move = move;
    destination->addWidget(m_move, 0, Qt::AlignVCenter);
    return destination;
}

// The buttons, the picker and the box act on the model.
void ClassificationSection::connectControls()
{
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->cancel();
    });
    // Both buttons start the same operation; they differ in look and in when they are shown.
    for (QAbstractButton* start : {m_analyse, m_reanalyse}) {
        connect(start, &QAbstractButton::clicked, this, [this] {
            if (m_model)
                m_model->classify(m_context);
        });
    }
    connect(m_move, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->moveToDestination(m_context);
    });
    // `activated` is sent for a user's choice and not for setCurrentIndex, so refreshPicker can
    // select an entry without writing back to the model.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (!m_model)
            return;
        // The first entry stands for no folder.
        m_model->setDestination(index <= 0 ? std::nullopt
                                           : std::optional(m_picker->itemData(index).toString()));
    });
    // Unlike `activated`, `toggled` also follows setChecked, which is why refreshState blocks the
    // box's signals before it copies the model's value.
    connect(m_remember, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->setRememberDestination(on);
    });
}

// The section follows the model.
void ClassificationSection::connectModel()
{
    if (!m_model)
        return;
    // Only a new classification rebuilds the grid. The signals below leave its widgets alone, so a
    // selection made in the summary survives them.
    connect(m_model, &AssistantModel::classificationChanged, this, &ClassificationSection::refresh);
    connect(m_model, &AssistantModel::activityChanged, this, &ClassificationSection::refreshState);
    connect(m_model, &AssistantModel::mailboxesChanged, this, &ClassificationSection::refreshPicker);
    // The selected entry depends on both the list and the destination, so either change goes
    // through refreshPicker, which ends with refreshState.
    connect(m_model, &AssistantModel::destinationChanged, this, &ClassificationSection::refreshPicker);
    connect(m_model, &AssistantModel::rememberDestinationChanged, this, &ClassificationSection::refreshState);
    connect(m_model, &AssistantModel::isGmailAccountChanged, this, &ClassificationSection::refreshState);
}

void ClassificationSection::addRow(const QString& key, QWidget* value)
{
    // The row number comes from the items already placed, two per row: four items mean the next
    // row is 2. Each row must therefore add exactly one key and one value, and the grid must be
    // emptied completely before a rebuild.
    const int row = m_gridLayout->count() / 2;
    m_gridLayout->addWidget(keyCell(key, m_grid), row, 0, Qt::AlignLeading | Qt::AlignTop);
    m_gridLayout->addWidget(value, row, 1);
}

void ClassificationSection::refresh()
{
    refreshResult();
    refreshState();
}

void ClassificationSection::refreshResult()
{
    // takeAt hands over the layout item but deleting that item leaves its widget alive, so both
    // are deleted. The loop ends when takeAt returns null on the empty grid.
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without a classification the grid stays empty and the box keeps its former text;
    // refreshState hides them both with m_result.
    if (!m_model || !m_model->classification())
        return;
    const MailClassification& c = *m_model->classification();

    QWidget* category = hbox(m_grid, DS::Space::s);
    // When the context is no longer alive its preferences are not touched; the empty list makes
    // categorySymbol fall back to "tray".
    const QList<MailCategory> categories =
        m_context.isAlive() ? m_context.preferences->categories()->categories() : QList<MailCategory>();
    category->layout()->addWidget(new DS::SymbolView(
        AssistantPresentation::categorySymbol(categories, c.category), Token::text, 14, category));
    category->layout()->addWidget(DS::label(c.category, Token::text, DS::Font::strong(), {}, category));
    // The stretch has to come after the symbol and the name, or it would push them to the trailing
    // side.
    endRow(category);
    addRow(tr("Catégorie"), category);

    auto* summary = DS::label(c.summary, Token::text, DS::Font::body(),
                              DS::LabelTrait::wraps | DS::LabelTrait::keyboardSelectable, m_grid);
    addRow(tr("Résumé"), summary);

    QWidget* priority = hbox(m_grid, DS::Space::s);
    priority->layout()->addWidget(new PriorityDot(priorityDotToken(c.priority), priority));
    priority->layout()->addWidget(
        DS::label(MailPriorities::displayName(c.priority), Token::text, DS::Font::body(), {}, priority));
    endRow(priority);
    // The dot carries its meaning by colour alone, so the row as a whole is given the priority's
    // name for assistive tools.
    priority->setAccessibleName(MailPriorities::displayName(c.priority));
    addRow(tr("Priorité"), priority);

    // Both conditions count: a suggestion that comes with actionRequired false is not shown, and a
    // required action without a text adds no empty row.
    if (c.actionRequired && !c.suggestedAction.isEmpty()) {
        auto* action =
            DS::label(c.suggestedAction, Token::text, DS::Font::body(), DS::LabelTrait::wraps, m_grid);
        action->setObjectName(QStringLiteral("resultAction"));
        addRow(tr("Action"), action);
    }

    auto* confidence = DS::label(AssistantPresentation::confidenceText(c.confidence), Token::textSecondary,
                                 DS::Font::body(), {}, m_grid);
    confidence->setObjectName(QStringLiteral("resultConfidence"));
    confidence->setToolTip(tr("Estimation donnée par le modèle, pas une mesure de fiabilité."));
    addRow(tr("Confiance"), confidence);

    // The box passes its text through shownActionText to measure and draw it, so the title goes
    // through actionText here.
    m_remember->setText(DS::actionText(AssistantPresentation::rememberTitle(c.category)));
}

void ClassificationSection::refreshPicker()
{
    if (!m_model)
        return;
    // Clearing, filling and selecting all change the current index; none of this should leave the
    // picker as a signal.
    const QSignalBlocker block(m_picker);
    const QStringList& mailboxes = m_model->mailboxes();
    // Entry 0 is the prompt, so three folders need a count of 4 and folder i sits at entry i + 1.
    // A new picker holds 0 entries and never matches, which gets the prompt added even when there
    // are no folders. An unchanged list is left as it is, since a mere change of destination comes
    // here too.
    bool same = m_picker->count() == mailboxes.size() + 1;
    for (int i = 0; same && i < mailboxes.size(); ++i)
        same = m_picker->itemData(i + 1).toString() == mailboxes.at(i);
    if (!same) {
        m_picker->clear();
        m_picker->addItem(tr("Choisir un dossier…"));
        for (const QString& path : mailboxes)
            m_picker->addItem(path, path);
    }
    const std::optional<QString>& destination = m_model->destination();
    // findData gives -1 for a destination missing from the list; the max below turns it into 0,
    // the prompt, without altering the model's destination.
    const int index = destination ? m_picker->findData(*destination) : 0;
    m_picker->setCurrentIndex(std::max(0, index));
    // A change of destination can also change whether the move button may act.
    refreshState();
}

void ClassificationSection::refreshState()
{
    if (!m_model)
        return;
    const AssistantPresentation::Controls controls = m_model->controls();
    const bool classifying = m_model->activity() == AssistantActivity::classifying;
    const bool hasResult = m_model->classification().has_value();
    m_busy->setVisible(classifying);
    m_analyse->setVisible(!classifying && !hasResult);
    m_reanalyse->setVisible(!classifying && hasResult);
    m_analyse->setEnabled(controls.classifyEnabled);
    m_reanalyse->setEnabled(controls.classifyEnabled);
    // The hint gives way as soon as an analysis starts, before there is any result to take its
    // place.
    m_hint->setVisible(!hasResult && !classifying);
    // This depends on the result alone and not on the activity: a classification the model still
    // holds during a new analysis stays on screen.
    m_result->setVisible(hasResult);
    m_move->setEnabled(controls.moveEnabled);
    // The note sits inside m_result, so even for a Gmail account it appears only along with a
    // result.
    m_gmail->setVisible(m_model->isGmailAccount());
    // Without the blocker, setChecked would send `toggled` and write the value straight back to
    // the model. The box still repaints, as that does not rely on its signals.
    const QSignalBlocker block(m_remember);
    m_remember->setChecked(m_model->rememberDestination());
}

} // namespace Corvelle
