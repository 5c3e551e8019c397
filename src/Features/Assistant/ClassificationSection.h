#pragma once

#include "Core/Mail/MailClassification.h"
#include "Features/Assistant/AssistantContext.h"
#include "Features/Shared/Palette.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace Corvelle {

class AssistantModel;

namespace DS {
class DottedUnderlineLabel;
class TokenLabel;
} // namespace DS

// The colour of a classification's priority dot: low and normal in `low`, high in `medium`, urgent in
// `critical`.
DS::Palette::Token priorityDotToken(MailPriority priority);

// The second section of the assistant page: starts or cancels the classification, shows its result
// (category, summary, priority, suggested action, the model's own confidence) and files the message
// into the chosen folder. Reads and writes the model; keeps nothing of its own.
class ClassificationSection final : public QWidget
{
    Q_OBJECT
public:
    // The buttons are named analyse, cancelClassification and move, the hint classificationHint and the
    // row shown while the model classifies classificationBusy.
    ClassificationSection(AssistantModel* model, AssistantContext context, QWidget* parent = nullptr);

private:
    void buildHeader(QVBoxLayout* layout);
    QWidget* buildResult();
    QHBoxLayout* buildDestinationRow();
    void connectControls();
    void connectModel();

    void refresh();
    void refreshResult();
    void refreshPicker();
    void refreshState();
    void addRow(const QString& key, QWidget* value);

    QPointer<AssistantModel> m_model;
    AssistantContext m_context;
    QWidget* m_busy = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_analyse = nullptr;
    QAbstractButton* m_reanalyse = nullptr;
    DS::TokenLabel* m_hint = nullptr;
    QWidget* m_result = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QComboBox* m_picker = nullptr;
    QCheckBox* m_remember = nullptr;
    QAbstractButton* m_move = nullptr;
    DS::DottedUnderlineLabel* m_gmail = nullptr;
};

} // namespace Corvelle
