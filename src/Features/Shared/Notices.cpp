/*
 * Builds three widgets that tell the user where they are or what happened: a section title row, a
 * centred empty-state block and an outcome banner. Their constructors do the layout work once and
 * pass the text they are given through localized(). In the banner, the outer widget supplies the
 * side margins, while the inner NoticeBox paints the background and holds the icon, text and close
 * button. A click on that button runs the stored callback first and emits dismissed() after it.
 */
#include "Features/Shared/Notices.h"

#include "Features/Shared/ButtonStyle.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Localized.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle::DS {

using Palette::Token;

namespace {

// The notice's rounded box: raised fill with a 1-px line kept inside the edge.
class NoticeBox : public QWidget
{
public:
    explicit NoticeBox(QWidget* parent) : QWidget(parent)
    {
        // The colours are read while painting, so a repaint is enough to follow a change of
        // appearance.
        connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.fillPath(roundedPath(r, 8, allCorners), Palette::raised());
        p.setPen(QPen(Palette::line(), 1));
        p.setBrush(Qt::NoBrush);
        // A 1-px pen is centred on its path, so the path moves in by half a pixel to keep the
        // whole line inside the widget. The radius shrinks by the same half, from 8 to 7.5, which
        // keeps the line parallel to the edge of the fill.
        p.drawPath(roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, allCorners));
    }
};

} // namespace

DSSectionHeader::DSSectionHeader(const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_title(label(localized(title), Token::textTertiary, Font::caption(), {}, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::m);
    // The row keeps its own width at the leading edge: only a trailing widget that expands (one
    // holding a stretch) takes the rest of the width offered.
    row->setAlignment(Qt::AlignLeft);
    m_title->setObjectName(QStringLiteral("sectionHeaderTitle"));
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    // Adding the trailing widget to this row's layout also makes it a child of the row, which then
    // owns it.
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

DSEmptyState::DSEmptyState(const QString& systemImage, const QString& title,
                           const std::optional<QString>& message, QWidget* parent)
    : QWidget(parent), m_symbol(new SymbolView(systemImage, Token::textTertiary, 22, this)),
      m_title(label(localized(title), Token::textSecondary, Font::strong(), {}, this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Space::page, Space::page, Space::page, Space::page);
    stack->setSpacing(Space::m);
    stack->addStretch(1);
    m_symbol->setObjectName(QStringLiteral("emptyStateSymbol"));
    stack->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(m_title, 0, Qt::AlignHCenter);
    // Without a value no label is built and m_message stays null; an empty string still builds
    // one.
    if (message) {
        m_message =
            label(localized(*message), Token::textTertiary, Font::secondary(), LabelTrait::wraps, this);
        m_message->setObjectName(QStringLiteral("emptyStateMessage"));
        m_message->setAlignment(Qt::AlignHCenter);
        // Added without a layout alignment so that the label gets the full width to wrap in; its
        // own alignment centres the lines.
        stack->addWidget(m_message);
    }
    stack->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The icon, text and close button take m_box as their parent, so m_box must stay declared before
// them in the class: members are initialised in declaration order, whatever the order written
// here.
DSNotice::DSNotice(const QString& text, bool isError, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_dismiss(std::move(dismiss)), m_box(new NoticeBox(this)),
      m_icon(new SymbolView(isError ? QStringLiteral("exclamationmark.triangle.fill")
                                    : QStringLiteral("checkmark.circle.fill"),
                            isError ? Token::critical : Token::ready, 16, m_box)),
      m_text(label(localized(text), Token::text, Font::body(),
                   LabelTrait::wraps | LabelTrait::keyboardSelectable, m_box)),
      m_close(new DSIconButton(QStringLiteral("Fermer"), QStringLiteral("xmark"), true, m_box))
{
    m_box->setObjectName(QStringLiteral("noticeBox"));
    m_icon->setObjectName(QStringLiteral("noticeIcon"));
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_close->setObjectName(QStringLiteral("noticeCloseButton"));
    setWrappingSizePolicy(m_text, QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(Space::l, Space::m, Space::l, Space::m);
    row->setSpacing(Space::m);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    // The text takes the free width, so the close button stays at the trailing end, 8 px or more away.
    row->addWidget(m_close, 0, Qt::AlignTop);
    m_box->setMaximumWidth(maximumBoxWidth);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* shadow = new QGraphicsDropShadowEffect(m_box);
    // An opacity of 0.12 becomes an alpha of 31 out of 255 (30.6 rounded).
    shadow->setColor(QColor(0, 0, 0, qRound(0.12 * 255)));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    m_box->setGraphicsEffect(shadow);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(sideMargin, 0, sideMargin, 0);
    outer->setSpacing(0);
    outer->addWidget(m_box, 1);
    // With margins of 24 px this gives 640 + 2 × 24 = 688. NoticeHost reads this maximum to choose
    // the notice's width, so it has to include the margins for the box to reach its full 640.
    setMaximumWidth(maximumBoxWidth + 2 * sideMargin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    setAccessibleName(localized(text));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function would throw, hence the test. The notice is still used
        // after the callback returns, to emit the signal, which is why a callback that removes it
        // must defer the deletion.
        if (m_dismiss)
            m_dismiss();
        Q_EMIT dismissed();
    });
}

} // namespace Corvelle::DS
