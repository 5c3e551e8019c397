#pragma once

#include <QWidget>

namespace Corvelle {

// The partner's wordmark drawn as a template: its shape filled with the text colour of the
// appearance, whatever the colours of the image file, at exactly 168 × 35.
class WordmarkView final : public QWidget
{
    Q_OBJECT
public:
    explicit WordmarkView(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(168, 35); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The about pane: the application's icon and name, the tagline, the credits, the partner's
// wordmark, the closing sentence and the legal line ending with the version, every text selectable;
// and "Revoir la présentation", which asks for the first-run presentation again. Stores nothing.
class CreditsView final : public QWidget
{
    Q_OBJECT
public:
    // `versionLabel`: "V." and the running version, shown as it is at the end of the legal line.
    explicit CreditsView(const QString& versionLabel, QWidget* parent = nullptr);

    // The person credited for the design and development, shown as written.
    static QString creditName();

Q_SIGNALS:
    // "Revoir la présentation": the application state's onboarding flag goes true.
    void presentationRequested();
};

} // namespace Corvelle
