/*
 * Builds settings rows, pages, group titles and notes directly, with no panel or model around
 * them, and checks how they lay out and what texts they hold. The row test needs a shown window,
 * because it reads final geometry and painted pixels; the page test only reads texts back through
 * SettingsParts. The console test is separate: a table pairs each listed provider with the two
 * addresses expected for it.
 */
#include "Core/AI/VendorConstants.h"
#include "Features/Settings/SettingsComponents.h"
#include "Features/Settings/SettingsParts.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Corvelle;

// The test table keeps its cells by meta type, so the enum is declared as one for addColumn and
// QFETCH to carry it.
Q_DECLARE_METATYPE(Corvelle::AIProviderKind)

class SettingsComponentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. Text heights and the line's colour are compared below, so fonts
    // and appearance are settled before any widget exists.
    void initTestCase()
    {
        DS::Font::registerFonts();
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
    }

    // A long note wraps instead of pushing the control out: the row keeps at least 16 px between its
    // texts and the control, the control stays centred vertically, and every row draws its line along
    // its bottom edge. Each text's box is as tall as its wrapped lines, so no gap opens between the
    // title and the note.
    void row_wrapsItsNoteAndCentresTheControl()
    {
        QWidget host;
        // Narrow enough that the long note has to wrap beside its button.
        host.resize(420, 400);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* shortRow = new SettingsRow(QStringLiteral("Titre"), new QPushButton(QStringLiteral("Bouton")));
        const QString longNote =
            QStringLiteral("Une explication assez longue pour tenir sur plusieurs "
                           "lignes quand la fenêtre est étroite, sans jamais être coupée.");
        auto* longRow = new SettingsRow(QStringLiteral("Un titre de réglage plutôt long"), longNote,
                                        new QPushButton(QStringLiteral("Bouton")));
        layout->addWidget(shortRow);
        layout->addWidget(longRow);
        // The stretch takes the height left over from 400 px; without it the rows would share that
        // space and their heights would say less about their texts.
        layout->addStretch(1);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QVERIFY(SettingsParts::rowNote(shortRow).isEmpty());
        QCOMPARE(SettingsParts::rowNote(longRow), longNote);
        QVERIFY(longRow->height() > shortRow->height());
        for (SettingsRow* row : {shortRow, longRow}) {
            const QPushButton* button = row->findChild<QPushButton*>();
            const QRect control = button->geometry();
            // QRect::center() works in whole pixels, so two centred boxes of odd and even height
            // can differ by one.
            QVERIFY2(qAbs(control.center().y() - row->rect().center().y()) <= 1, "control not centred");
            // Ends up as the right edge of the widest-reaching direct child other than the button,
            // whichever text that is.
            int textRight = 0;
            for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child != button)
                    textRight = qMax(textRight, child->geometry().right());
            }
            QVERIFY(control.left() - textRight >= 16);
            for (QLabel* text : row->findChildren<QLabel*>()) {
                // A hidden label takes no part in the layout, so its size proves nothing.
                if (text->isVisible())
                    QCOMPARE(text->height(), text->heightForWidth(text->width()));
            }
            const QImage image = row->grab().toImage();
            const QColor line = DS::Palette::line();
            // Coordinates come from the image, not the widget: on a scaled screen the grab has
            // more pixels, and this still reads its last line.
            const QRgb bottom = image.pixel(image.width() / 2, image.height() - 1);
            QVERIFY(qAbs(qRed(bottom) - line.red()) <= 20 && qAbs(qBlue(bottom) - line.blue()) <= 20);
        }
    }

    void page_showsItsLocalizedTitleOverItsContent()
    {
        // Created without a parent; the ancestor check below shows that the page has taken it into
        // its own widget tree.
        auto* content = new QWidget;
        SettingsPage page(QStringLiteral("Général"), content);
        QCOMPARE(SettingsParts::pageTitle(&page), QStringLiteral("Général"));
        QVERIFY(page.widget()->isAncestorOf(content));
        SettingsGroupTitle group(QStringLiteral("Groupe"));
        QCOMPARE(SettingsParts::groupTitle(&group), QStringLiteral("Groupe"));
        SettingsGroupTitle notedGroup(QStringLiteral("Groupe"), QStringLiteral("Une note"));
        QCOMPARE(SettingsParts::groupNote(&notedGroup), QStringLiteral("Une note"));
        // The group built with a title alone must give an empty note, not the title.
        QVERIFY(SettingsParts::groupNote(&group).isEmpty());
        SettingsNote note(QStringLiteral("Texte"));
        QCOMPARE(SettingsParts::noteText(&note), QStringLiteral("Texte"));
    }

    void console_links_data()
    {
        QTest::addColumn<AIProviderKind>("provider");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("billing");
        QTest::addRow("anthropic") << AIProviderKind::anthropic
                                   << QStringLiteral("https://console.anthropic.com/settings/keys")
                                   << QStringLiteral("https://console.anthropic.com/settings/billing");
        QTest::addRow("openai") << AIProviderKind::openAI
                                << QStringLiteral("https://platform.openai.com/api-keys")
                                << QStringLiteral(
                                       "https://platform.openai.com/settings/organization/billing/overview");
    }
    void console_links()
    {
        QFETCH(AIProviderKind, provider);
        QFETCH(QString, keys);
        QFETCH(QString, billing);
        // Checked before the text so that a malformed address fails here rather than as a mere
        // difference.
        QVERIFY(AIConsole::keys(provider).isValid());
        QCOMPARE(AIConsole::keys(provider).toString(), keys);
        QCOMPARE(AIConsole::billing(provider).toString(), billing);
    }
};

QTEST_MAIN(SettingsComponentsTest)
#include "tst_SettingsComponents.moc"
