/*
 * Lays out the credits pane as a single column of texts, a partner wordmark and a button, built
 * once in the constructor. The wordmark is a small widget that renders an SVG into an off-screen
 * image and recolours it with the palette's text colour at each paint. The pane does not open the
 * presentation itself: it emits a signal and leaves that to its owner.
 */
#include "Features/Credits/CreditsView.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"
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
    // The resources must be registered before the ":/" path below can be opened.
    DS::ensureResources();
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels to stay sharp: at a ratio of 2, a widget of 100 by 20
    // gets an image of 200 by 40. Setting the ratio on the image lets the painting below keep
    // using the widget's own coordinates.
    QImage shape(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, and the recolouring relies on the alpha of each pixel,
    // so it has to start out transparent.
    shape.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the image is drawn onto the widget.
        QPainter painter(&shape);
        QSvgRenderer renderer(QStringLiteral(":/icons/brand/TormelinWordmark.svg"));
        // The drawing is stretched to fill the rectangle exactly, without bars at the sides if its
        // proportions differ.
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size())));
        // Keep the shape, drop the file's own colours.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn multiplies the fill by the alpha already there: a pixel at half opacity becomes
        // the text colour at half opacity, and an empty one stays empty, which preserves the
        // smooth edges.
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), DS::Palette::color(Token::text));
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), shape);
}

namespace {

// Off the spacing scale: the pane's side margins, wider than its top and bottom, and the room above the
// closing sentence, which sets it apart from the credits.
constexpr int sideMargin = 28;
constexpr int closingGap = 32;

QFont regularListTitle()
{
    QFont font = DS::Font::listTitle();
    // Keeps the size of the list title and sets the weight to normal. pixelSize() is -1 for a font
    // sized in points, so this depends on listTitle() being sized in pixels.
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
    // The size is in logical pixels; at a ratio of 2 the icon is asked for 88 by 88 device pixels.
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
    column->setContentsMargins(sideMargin, DS::Space::page, sideMargin, DS::Space::page);
    // The layout adds no gaps of its own, since the space above each block is passed to the add
    // helper below.
    column->setSpacing(0);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // 1. Identity
    auto* identity = new QHBoxLayout;
    identity->setSpacing(DS::Space::l);
    // Made without a parent: the widgets get this pane as their parent, and so their owner, once
    // they enter its layout.
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("applicationIcon"));
    icon->setPixmap(applicationIcon(devicePixelRatioF()));
    icon->setFixedSize(44, 44);
    // QIcon does not enlarge a bitmap beyond its available size, so the label scales a smaller one
    // up to fill its 44 by 44 square.
    icon->setScaledContents(true);
    // Decorative: the name beside it says it all.
    icon->setAccessibleName(QString());
    icon->setAccessibleDescription(QString());
    identity->addWidget(icon, 0, Qt::AlignVCenter);
    auto* name =
        DS::label(QStringLiteral("Brivane"), Token::text, DS::Font::title(), DS::LabelTrait::selectable);
    name->setObjectName(QStringLiteral("productName"));
    identity->addWidget(name, 0, Qt::AlignVCenter);
    identity->addStretch(1);
    column->addLayout(identity);

    // Puts the gap in before the widget, so the order of the calls is the order on screen. The
    // object name is set here and replaces one the widget gave itself.
    const auto add = [column](QWidget* widget, int spaceAbove, const char* objectName) {
        if (spaceAbove > 0)
            column->addSpacing(spaceAbove);
        widget->setObjectName(QString::fromLatin1(objectName));
        column->addWidget(widget, 0, Qt::AlignLeft);
    };
    // 2. Tagline, never translated.
    add(DS::label(QStringLiteral("L'intelligence artificielle au cœur de votre messagerie."), Token::text,
                  DS::Font::body(), DS::LabelTrait::selectable),
        DS::Space::xxl, "tagline");
    // 3–4. Credits
    add(DS::label(tr("Conception et réalisation"), Token::textTertiary, DS::Font::caption(),
                  DS::LabelTrait::selectable),
        DS::Space::page, "creditsHeading");
    // The gap of 0 keeps the name directly under its heading, as one block.
    add(DS::label(creditName(), Token::text, regularListTitle(), DS::LabelTrait::selectable), 0,
        "creditName");
    // 5–6. Partner
    add(DS::label(tr("En partenariat avec"), Token::textTertiary, DS::Font::caption(),
                  DS::LabelTrait::selectable),
        DS::Space::page, "partnerHeading");
    add(new WordmarkView, DS::Space::m, "partnerWordmark");
    // 7. Closing sentence, never translated.
    add(DS::label(QStringLiteral("Pensé pour simplifier. Conçu pour anticiper."), Token::textSecondary,
                  DS::Font::body(), DS::LabelTrait::selectable),
        closingGap, "closingSentence");
    // 8. Legal line, ending with the version.
    add(DS::label(tr("© Lumeroc. Tous droits réservés.") + QLatin1Char(' ') + versionLabel,
                  Token::textTertiary, DS::Font::secondary(), DS::LabelTrait::selectable),
        DS::Space::xs, "legalLine");
    // 9. The presentation again.
    DS::DSButtonStyle style;
    style.kind = DS::DSButtonKind::secondary;
    auto* again = new DS::DSButton(tr("Revoir la présentation"), style);
    again->setSymbol(QStringLiteral("sparkles"));
    // One signal is connected straight to the other, so a click is passed on with no work in
    // between.
    connect(again, &QAbstractButton::clicked, this, &CreditsView::presentationRequested);
    add(again, DS::Space::page, "showPresentationButton");
    // Takes up the spare height, so that the blocks stay together at the top of a tall pane.
    column->addStretch(1);
}

} // namespace Corvelle
