#include "Features/Credits/CreditsView.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/TokenLabel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

WordmarkView::WordmarkView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("partnerWordmark"));
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("TORMELIN"));
}

void WordmarkView::paintEvent(QPaintEvent*)
{
    DS::ensureResources();
    const qreal ratio = devicePixelRatioF();
    QImage shape(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        QSvgRenderer renderer(QStringLiteral(":/icons/brand/TormelinWordmark.svg"));
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size())));
        // Keep the shape, drop the file's own colours.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), DS::Palette::color(Token::text, this));
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), shape);
}

namespace {

DS::TokenLabel* selectable(const QString& text, Token token, const QFont& font)
{
    auto* label = new DS::TokenLabel(text, token, font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

QFont regularListTitle()
{
    QFont font = DS::Font::listTitle();
    return DS::Font::dmSans(font.pixelSize(), QFont::Normal);
}

// The application's icon as the system shows it; the bundled one when none was set.
QPixmap applicationIcon(qreal ratio)
{
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull()) {
        DS::ensureResources();
        icon = QIcon(QStringLiteral(":/icons/app/com.lumeroc.Corvelle.svg"));
    }
    QPixmap pixmap = icon.pixmap(QSize(44, 44), ratio);
    return pixmap;
}

} // namespace

QString CreditsView::creditName()
{
    return QStringLiteral("Camille Delaunay-Roche");
}

CreditsView::CreditsView(const QString& versionLabel, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("creditsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // 1. Identity
    auto* identity = new QHBoxLayout;
    identity->setSpacing(12);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("applicationIcon"));
    icon->setPixmap(applicationIcon(devicePixelRatioF()));
    icon->setFixedSize(44, 44);
    icon->setScaledContents(true);
    // Decorative: the name beside it says it all.
    icon->setAccessibleName(QString());
    icon->setAccessibleDescription(QString());
    identity->addWidget(icon, 0, Qt::AlignVCenter);
    auto* name = selectable(QStringLiteral("Brivane"), Token::text, DS::Font::title());
    name->setObjectName(QStringLiteral("productName"));
    identity->addWidget(name, 0, Qt::AlignVCenter);
    identity->addStretch(1);
    column->addLayout(identity);

    const auto add = [column](QWidget* widget, int spaceAbove, const char* objectName) {
        if (spaceAbove > 0)
            column->addSpacing(spaceAbove);
        widget->setObjectName(QString::fromLatin1(objectName));
        column->addWidget(widget, 0, Qt::AlignLeft);
    };
    // 2. Tagline, never translated.
    add(selectable(QStringLiteral("L'intelligence artificielle au cœur de votre messagerie."), Token::text,
                   DS::Font::body()),
        20, "tagline");
    // 3–4. Credits
    add(selectable(tr("Conception et réalisation"), Token::textTertiary, DS::Font::caption()), 24,
        "creditsHeading");
    add(selectable(creditName(), Token::text, regularListTitle()), 0, "creditName");
    // 5–6. Partner
    add(selectable(tr("En partenariat avec"), Token::textTertiary, DS::Font::caption()), 24,
        "partnerHeading");
    add(new WordmarkView, 8, "partnerWordmark");
    // 7. Closing sentence, never translated.
    add(selectable(QStringLiteral("Pensé pour simplifier. Conçu pour anticiper."), Token::textSecondary,
                   DS::Font::body()),
        32, "closingSentence");
    // 8. Legal line, ending with the version.
    add(selectable(tr("© Lumeroc. Tous droits réservés.") + QLatin1Char(' ') + versionLabel,
                   Token::textTertiary, DS::Font::secondary()),
        4, "legalLine");
    // 9. The presentation again.
    DS::DSButtonStyle style;
    style.kind = DS::DSButtonKind::secondary;
    auto* again = new DS::DSButton(tr("Revoir la présentation"), style);
    again->setSymbol(QStringLiteral("sparkles"));
    connect(again, &QAbstractButton::clicked, this, &CreditsView::presentationRequested);
    add(again, 24, "showPresentationButton");
    column->addStretch(1);
}

} // namespace Corvelle
