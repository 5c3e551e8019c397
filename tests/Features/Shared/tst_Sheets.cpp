// The kit's sheets and notices at work: the notice host placing, replacing and clearing its notice, the
// confirmation's order of buttons and keys, and the alert's ways out.
#include "Features/Shared/AlertSheet.h"
#include "Features/Shared/ConfirmationSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuStyle.h"
#include "Features/Shared/NoticeHost.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"
#include "RenderSupport.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"

#include <QApplication>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::DS;

class SheetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Font::registerFonts();
        installApplicationStyle();
    }

    // The host keeps its notice centred, `bottomMargin` above the bottom edge, through resizes and
    // margin changes, also while it is still coming up. A notice comes up from the bottom edge and a
    // replaced or cleared one leaves downwards, also when the desktop asks for less motion.
    void noticeHost_placesReplacesAndClears_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addRow("motion") << false;
        QTest::addRow("reduce motion") << true;
    }

    void noticeHost_placesReplacesAndClears()
    {
        QFETCH(bool, reduceMotion);
        Theme::instance().setReduceMotion(reduceMotion);
        const auto restore = qScopeGuard([] { Theme::instance().setReduceMotion(false); });
        QWidget screen;
        screen.resize(1000, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        NoticeHost notices(&screen);
        const auto bottomGap = [&](const DSNotice* notice) {
            return screen.height() - (notice->geometry().bottom() + 1);
        };
        QPointer<DSNotice> first = notices.show(QStringLiteral("Fait."), false, {}, QStringLiteral("n"));
        QCOMPARE(Testing::namedChild<DSNotice>(&screen, QStringLiteral("n")), first.data());
        QVERIFY(first->isVisible());
        // It starts below the bottom edge.
        QCOMPARE(first->y(), screen.height());
        notices.setBottomMargin(76);
        QTRY_COMPARE(bottomGap(first), 76);
        QCOMPARE(first->width(), DSNotice::maximumBoxWidth + 2 * DSNotice::sideMargin);
        QCOMPARE(first->x(), (screen.width() - first->width()) / 2);
        // A notice still coming up goes on to its new place, which it reaches at the end of its slide.
        screen.resize(500, 700);
        QTRY_COMPARE(first->geometry().left(), 0);
        QTRY_COMPARE(bottomGap(first), 76);
        QCOMPARE(first->width(), 500);

        QPointer<DSNotice> second = notices.show(QStringLiteral("Erreur."), true, {}, QStringLiteral("n"));
        QVERIFY(second->isVisible());
        QCOMPARE(second->y(), screen.height());
        QTRY_COMPARE(bottomGap(second), 76);
        QCOMPARE(second->width(), 500);
        QTRY_VERIFY(!first);
        const int shownAt = second->y();
        notices.clear();
        // It leaves downwards before it goes.
        QVERIFY(second && second->isVisible());
        QTRY_VERIFY(!second || second->y() > shownAt);
        QTRY_VERIFY(!second);
        QVERIFY(screen.findChildren<QPropertyAnimation*>().isEmpty());
    }

    // On a screen that is not shown nothing slides: a notice is in place at once, and a cleared one is
    // hidden at once and deleted later, since it may be the one whose close button is being handled.
    void noticeHost_onAHiddenScreenNothingSlides()
    {
        QWidget screen;
        screen.resize(1000, 600);
        NoticeHost notices(&screen);
        QPointer<DSNotice> notice = notices.show(QStringLiteral("Fait."), false, {}, QStringLiteral("n"));
        QCOMPARE(notice->geometry().bottom() + 1, screen.height() - notices.bottomMargin());
        QVERIFY(screen.findChildren<QPropertyAnimation*>().isEmpty());
        notices.clear();
        QVERIFY(notice);
        QVERIFY(notice->isHidden());
        QTRY_VERIFY(!notice);
    }

    // One order for every confirmation: "Annuler" then the action at the right; the destructive action
    // in the critical colour; the focus on "Annuler" and Return confirming nothing.
    void confirmation_cancelThenAction_destructiveInCritical()
    {
        QMainWindow window;
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* sheet = new ConfirmationSheet(QStringLiteral("Mettre 3 messages à la corbeille ?"), QString(),
                                            QStringLiteral("Mettre à la corbeille"),
                                            ConfirmationSheet::Action::destructive);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy accepted(sheet, &QDialog::accepted);
        SheetHost::present(sheet, &window);
        QVERIFY(sheet->cancelButton()->geometry().right() < sheet->confirmButton()->geometry().left());
        QCOMPARE(sheet->cancelButton()->text(), QStringLiteral("Annuler"));
        DSButtonStyle destructive{DSButtonKind::primary};
        destructive.isDestructive = true;
        QVERIFY(Testing::drawsAsButton(sheet->confirmButton(), destructive));
        QVERIFY(!sheet->messageLabel()->isVisibleTo(sheet));
        QTRY_COMPARE(QApplication::focusWidget(), sheet->cancelButton());
        // The destructive action is filled in the critical colour.
        const QImage confirm = sheet->confirmButton()->grab().toImage();
        const QRgb fill = confirm.pixel(int(3 * confirm.devicePixelRatio()), confirm.height() / 2);
        const QColor critical = Palette::color(Palette::Token::critical);
        QVERIFY2(DsRender::near(fill, critical), qPrintable(DsRender::describe(fill, critical)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(accepted.size(), 0);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QCOMPARE(accepted.size(), 1);
    }

    // The alert: "OK" at the right takes the focus and answers a click, Return and Enter (the desktop's
    // alert answers Return on its only button); Escape rejects. Over a window it is framed by the sheet
    // host; with none, it is a window of its own, application-modal.
    void alert_closesOnOkReturnEnterOrEscape_data()
    {
        QTest::addColumn<bool>("overWindow");
        QTest::addColumn<QString>("by");
        for (const bool over : {true, false}) {
            for (const char* by : {"OK", "Return", "Enter", "Escape"})
                QTest::addRow("%s, %s", over ? "over a window" : "own window", by)
                    << over << QString::fromLatin1(by);
        }
    }

    void alert_closesOnOkReturnEnterOrEscape()
    {
        QFETCH(bool, overWindow);
        QFETCH(QString, by);
        QMainWindow window;
        window.resize(700, 500);
        if (overWindow) {
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        QCOMPARE(AlertSheet::applicationWindow(), overWindow ? &window : nullptr);
        QPointer<AlertSheet> sheet = new AlertSheet(QStringLiteral("Vous avez la dernière version."));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy finished(sheet.data(), &QDialog::finished);
        QCOMPARE(AlertSheet::present(sheet, AlertSheet::applicationWindow()) != nullptr, overWindow);
        QCOMPARE(SheetHost::of(sheet) != nullptr, overWindow);
        QCOMPARE(sheet->isWindow(), !overWindow);
        if (!overWindow)
            QCOMPARE(sheet->windowModality(), Qt::ApplicationModal);
        QVERIFY(!Testing::namedChild<DS::TokenLabel>(sheet, u"alertInformativeText"_qs)->isVisibleTo(sheet));
        QCOMPARE(Testing::namedChild<DS::DSButton>(sheet, u"okButton"_qs)->text(), QStringLiteral("OK"));
        QTRY_COMPARE(QApplication::focusWidget(), Testing::namedChild<DS::DSButton>(sheet, u"okButton"_qs));
        QVERIFY(Testing::namedChild<DS::DSButton>(sheet, u"okButton"_qs)->geometry().right() >
                sheet->width() / 2);
        // Ctrl+Return is no answer of the alert.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(finished.size(), 0);
        if (by == QLatin1String("Escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (by == QLatin1String("Return"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (by == QLatin1String("Enter"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::mouseClick(Testing::namedChild<DS::DSButton>(sheet, u"okButton"_qs), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        const bool rejected = by == QLatin1String("Escape");
        QCOMPARE(finished.first().first().toInt(),
                 rejected ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QTRY_VERIFY(!sheet);
    }
};

QTEST_MAIN(SheetsTest)
#include "tst_Sheets.moc"
