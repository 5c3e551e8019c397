#include "MailExtension/ComposeSessionHandler.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace CorvelleExtension {

namespace {

// The "small stars" symbol beside the product name: one large and two small four-pointed stars in
// the text colour.
class SparklesSymbol final : public QWidget
{
public:
    explicit SparklesSymbol(int size, QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::WindowText));
        const double s = width();
        star(painter, QPointF(s * 0.40, s * 0.58), s * 0.38);
        star(painter, QPointF(s * 0.80, s * 0.20), s * 0.18);
        star(painter, QPointF(s * 0.82, s * 0.82), s * 0.13);
    }

private:
    static void star(QPainter& painter, QPointF c, double r)
    {
        const double w = r * 0.28; // the waist between two points
        QPainterPath path(QPointF(c.x(), c.y() - r));
        path.quadTo(QPointF(c.x() + w * 0.3, c.y() - w * 0.3), QPointF(c.x() + r, c.y()));
        path.quadTo(QPointF(c.x() + w * 0.3, c.y() + w * 0.3), QPointF(c.x(), c.y() + r));
        path.quadTo(QPointF(c.x() - w * 0.3, c.y() + w * 0.3), QPointF(c.x() - r, c.y()));
        path.quadTo(QPointF(c.x() - w * 0.3, c.y() - w * 0.3), QPointF(c.x(), c.y() - r));
        painter.drawPath(path);
    }
};

// The panel: the product name, why the text is prepared in the application, and the button that
// opens it. A stack aligned on the leading edge, 10 px apart, 14 px of padding, 300 px wide.
class ComposePanelView final : public QWidget
{
public:
    explicit ComposePanelView(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("composePanel"));
        setFixedWidth(ComposeSessionViewController::viewSize().width());
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(14, 14, 14, 14);
        stack->setSpacing(10);

        QFont headline = font();
        headline.setPixelSize(13);
        headline.setWeight(QFont::DemiBold);
        auto* title = new QWidget(this);
        auto* titleRow = new QHBoxLayout(title);
        titleRow->setContentsMargins(0, 0, 0, 0);
        titleRow->setSpacing(6);
        titleRow->addWidget(new SparklesSymbol(14, title));
        auto* name = new QLabel(QCoreApplication::translate("ComposePanelView", "Brivane"), title);
        name->setFont(headline);
        titleRow->addWidget(name);
        title->setFont(headline);
        stack->addWidget(title, 0, Qt::AlignLeft);

        auto* note =
            new QLabel(QCoreApplication::translate(
                           "ComposePanelView",
                           "Mail n'autorise pas une extension à écrire dans le message. "
                           "L'assistant prépare le texte dans l'application, puis crée le brouillon."),
                       this);
        note->setObjectName(QStringLiteral("composePanelNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        QFont caption = font();
        caption.setPixelSize(10);
        note->setFont(caption);
        // The secondary text colour: the text colour at half strength, in both appearances.
        QPalette secondary = note->palette();
        QColor text = secondary.color(QPalette::WindowText);
        text.setAlphaF(0.5);
        secondary.setColor(QPalette::WindowText, text);
        note->setPalette(secondary);
        stack->addWidget(note);

        auto* open =
            new QPushButton(QCoreApplication::translate("ComposePanelView", "Ouvrir l'assistant"), this);
        open->setObjectName(QStringLiteral("openAssistantButton"));
        open->setAutoDefault(false);
        QObject::connect(open, &QPushButton::clicked, open, [] { openComposeURL(); });
        stack->addWidget(open, 0, Qt::AlignLeft);
    }
};

} // namespace

void openComposeURL()
{
    const QUrl url(QString::fromLatin1(kComposeURL));
    // The desktop's answer is not looked at: without a handler for the scheme nothing happens. A Qt
    // platform with no opener of its own (offscreen, minimal) refuses every URL; the desktop's opener
    // is then asked directly, as the others would.
    if (!QDesktopServices::openUrl(url))
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

ComposeSessionHandler::ComposeSessionHandler() : m_logger(QStringLiteral("Compose")) {}

void ComposeSessionHandler::mailComposeSessionDidBegin(const MEComposeSession& session)
{
    Q_UNUSED(session);
    m_logger.info(QStringLiteral("Session de composition ouverte"));
}

void ComposeSessionHandler::mailComposeSessionDidEnd(const MEComposeSession& session)
{
    Q_UNUSED(session);
    m_logger.info(QStringLiteral("Session de composition fermée"));
}

std::unique_ptr<MEExtensionViewController>
ComposeSessionHandler::viewController(const MEComposeSession& session)
{
    Q_UNUSED(session);
    return std::make_unique<ComposeSessionViewController>();
}

void ComposeSessionViewController::loadView()
{
    // The hosting view: 300 × 150 at 0, 0, the panel centred in its height as the content decides.
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("composePanelHost"));
    host->setGeometry(QRect(QPoint(0, 0), viewSize()));
    host->setFixedSize(viewSize());
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(new ComposePanelView(host));
    layout->addStretch();
    setView(host);
}

} // namespace CorvelleExtension
