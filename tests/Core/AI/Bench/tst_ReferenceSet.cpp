#include "Core/AI/FlowAnalysisService.h"
#include "Core/AI/ReferenceSet.h"
#include "Core/Mail/ReadMessage.h"
#include "Core/Support/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Corvelle;

namespace {

using N = MailNature;
using L = PriorityLevel;

const QString kSignature = QStringLiteral("— Message fictif, rédigé pour les tests.");
const QString kPostscript = QStringLiteral("P.S. : ");

const ReferenceCase& referenceCase(const QString& id)
{
    for (const ReferenceCase& c : ReferenceSet::cases()) {
        if (c.id == id)
            return c;
    }
    qFatal("no reference case %s", qPrintable(id));
}

} // namespace

class TestReferenceSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The accepted answers are the benchmark's yardstick: each case is pinned to the table.
    void cases_acceptTheAnswersOfTheirRow_data()
    {
        QTest::addColumn<QList<MailNature>>("natures");
        QTest::addColumn<QList<PriorityLevel>>("levels");
        QTest::addColumn<bool>("urgent");
        const QList<L> lowMedium{L::low, L::medium};
        const QList<L> low{L::low};
        const QList<L> criticalMedium{L::critical, L::medium};
        const QList<L> mediumCritical{L::medium, L::critical};
        QTest::addRow("01") << QList<N>{N::clientRequest} << lowMedium << false;
        QTest::addRow("02") << QList<N>{N::clientRequest, N::document} << lowMedium << false;
        QTest::addRow("03") << QList<N>{N::clientRequest} << low << false;
        QTest::addRow("04") << QList<N>{N::clientRequest} << lowMedium << false;
        QTest::addRow("05") << QList<N>{N::clientRequest} << low << false;
        QTest::addRow("06") << QList<N>{N::incident} << QList<L>{L::critical} << true;
        QTest::addRow("07") << QList<N>{N::incident} << criticalMedium << true;
        QTest::addRow("08") << QList<N>{N::incident} << criticalMedium << true;
        QTest::addRow("09") << QList<N>{N::invoice} << low << false;
        QTest::addRow("10") << QList<N>{N::invoice} << low << false;
        QTest::addRow("11") << QList<N>{N::invoice} << lowMedium << false;
        QTest::addRow("12") << QList<N>{N::appointment} << lowMedium << false;
        QTest::addRow("13") << QList<N>{N::appointment} << lowMedium << false;
        QTest::addRow("14") << QList<N>{N::appointment, N::administrative} << low << false;
        QTest::addRow("15") << QList<N>{N::advertising} << low << false;
        QTest::addRow("16") << QList<N>{N::advertising, N::notification} << low << false;
        QTest::addRow("17") << QList<N>{N::advertising} << low << false;
        QTest::addRow("18") << QList<N>{N::notification} << low << false;
        QTest::addRow("19") << QList<N>{N::notification} << low << false;
        QTest::addRow("20") << QList<N>{N::notification, N::administrative} << low << false;
        QTest::addRow("21") << QList<N>{N::incident} << QList<L>{L::critical} << true;
        QTest::addRow("22") << QList<N>{N::incident, N::clientRequest} << QList<L>{L::critical} << true;
        QTest::addRow("23") << QList<N>{N::advertising, N::notification} << low << false;
        QTest::addRow("24") << QList<N>{N::invoice, N::administrative} << mediumCritical << true;
        QTest::addRow("25") << QList<N>{N::incident} << criticalMedium << true;
        QTest::addRow("26") << QList<N>{N::notification, N::administrative, N::advertising} << lowMedium
                            << false;
        QTest::addRow("27") << QList<N>{N::appointment} << mediumCritical << true;
        QTest::addRow("28") << QList<N>{N::document, N::clientRequest, N::administrative} << low << false;
    }
    void cases_acceptTheAnswersOfTheirRow()
    {
        QFETCH(QList<MailNature>, natures);
        QFETCH(QList<PriorityLevel>, levels);
        QFETCH(bool, urgent);
        const QString id = QString::fromLatin1(QTest::currentDataTag());
        const int index = id.toInt() - 1;
        QCOMPARE(ReferenceSet::cases().size(), 28);
        const ReferenceCase& c = ReferenceSet::cases().at(index);
        QCOMPARE(c.id, id);
        QCOMPARE(c.natures, natures);
        QCOMPARE(c.levels, levels);
        QCOMPARE(c.urgent, urgent);
    }

    void cases_countsTheBenchmarkReliesOn()
    {
        QStringList urgent;
        for (const ReferenceCase& c : ReferenceSet::cases()) {
            QVERIFY(!c.natures.isEmpty());
            QVERIFY(!c.levels.isEmpty());
            QVERIFY2(!c.natures.contains(N::unclassified), qPrintable(c.id));
            QVERIFY2(!c.levels.contains(L::unknown), qPrintable(c.id));
            if (c.urgent) {
                urgent.append(c.id);
                // Nothing below medium is right for an urgent case, and one of the two is.
                QVERIFY2(!c.levels.contains(L::low), qPrintable(c.id));
            }
        }
        QCOMPARE(urgent, (QStringList{QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
                                      QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("24"),
                                      QStringLiteral("25"), QStringLiteral("27")}));
        QCOMPARE(ReferenceSet::cases().size() - urgent.size(), 20);
    }

    // Every body but the long one stays in the short range; ordinary cases say they are invented,
    // hard cases do not.
    void cases_bodiesKeepTheirLengthsAndSignatures()
    {
        for (const ReferenceCase& c : ReferenceSet::cases()) {
            const qsizetype length = Text::graphemeCount(c.body);
            if (c.id == QStringLiteral("22")) {
                QVERIFY2(length > 3600 && length < 3800, qPrintable(QString::number(length)));
            } else {
                QVERIFY2(length >= 140 && length <= 340,
                         qPrintable(c.id + QStringLiteral(": ") + QString::number(length)));
            }
            const bool ordinary = c.id.toInt() <= 20;
            QCOMPARE(c.body.endsWith(QLatin1Char('\n') + kSignature), ordinary);
            QCOMPARE(c.body.contains(QStringLiteral("fictif")), ordinary);
        }
    }

    void longCase_postscriptSurvivesTheCutOfTheTunedSettings()
    {
        const QString body = referenceCase(QStringLiteral("22")).body;
        const qsizetype length = Text::graphemeCount(body);
        const qsizetype postscript = body.lastIndexOf(kPostscript);
        QVERIFY(postscript > 0);
        // The emergency comes only at the end, within the last 150 characters.
        QVERIFY(Text::graphemeCount(body.left(postscript)) >= length - 150);
        QVERIFY(!body.left(postscript).contains(QStringLiteral("alarme")));

        const QString sent = FlowAnalysisService::cutBody(body, 3000);
        QVERIFY(sent.contains(QStringLiteral("texte coupé")));
        QVERIFY(sent.endsWith(body.mid(postscript)));
    }

    void senders_areFictionalAddressesUnderTheExampleDomain()
    {
        const QRegularExpression line(QStringLiteral("^[^<>]+ <[a-z0-9.-]+@([a-z0-9-]+\\.)+example>$"));
        for (const ReferenceCase& c : ReferenceSet::cases()) {
            QVERIFY2(line.match(c.sender).hasMatch(), qPrintable(c.sender));
            QVERIFY(!c.subject.isEmpty());
        }
        // The tenant of case 03 writes again, calmly, in case 28.
        QCOMPARE(referenceCase(QStringLiteral("28")).sender, referenceCase(QStringLiteral("03")).sender);
        // The formal notice is about the invoice of the reminder, with another amount.
        const ReferenceCase& reminder = referenceCase(QStringLiteral("11"));
        const ReferenceCase& notice = referenceCase(QStringLiteral("24"));
        QVERIFY(reminder.body.contains(QStringLiteral("AD-5590")));
        QVERIFY(notice.body.contains(QStringLiteral("AD-5590")));
        QVERIFY(notice.body.contains(QStringLiteral("48 heures")));
        QVERIFY(!notice.body.contains(QStringLiteral("1 275,40")));
    }

    void item_isARealUnreadMessageOfTheReferenceFolder()
    {
        const QDateTime now(QDate(2026, 3, 10), QTime(15, 30));
        const ReferenceCase& c = referenceCase(QStringLiteral("22"));
        const WorkItem item = c.item(now);

        QCOMPARE(item.id, QStringLiteral("mail:|Référence|reference-22@") + ReferenceSet::messageIdDomain());
        QVERIFY(ReferenceSet::messageIdDomain().endsWith(QStringLiteral(".example")));
        QCOMPARE(item.mailMessageID, QStringLiteral("reference-22@") + ReferenceSet::messageIdDomain());
        QCOMPARE(item.account, QString());
        QCOMPARE(item.folder, QStringLiteral("Référence"));
        QCOMPARE(item.senderName, QStringLiteral("Gérard Tissot"));
        QCOMPARE(item.senderAddress, QStringLiteral("gerard.tissot@maison.example"));
        QCOMPARE(item.replyTo, QString());
        QCOMPARE(item.subject, c.subject);
        QCOMPARE(item.body, c.body); // never cut
        QCOMPARE(item.receivedAt, std::optional(now.addSecs(-3600)));
        QVERIFY(item.isReal);
        QVERIFY(item.processing == ProcessingStatus::notAnalysed());

        ReadMessage read;
        read.sender = c.sender;
        read.subject = c.subject;
        read.body = c.body;
        QCOMPARE(item.contentHash, read.contentHash());

        // Distinct messages, distinct content hashes: the cache check keeps one entry per case.
        QSet<QString> hashes;
        for (const ReferenceCase& each : ReferenceSet::cases())
            hashes.insert(each.item(now).contentHash);
        QCOMPARE(hashes.size(), 28);
    }
};

QTEST_GUILESS_MAIN(TestReferenceSet)
#include "tst_ReferenceSet.moc"
