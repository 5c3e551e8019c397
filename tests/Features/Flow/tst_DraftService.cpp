#include "Features/Flow/DraftService.h"

#include <QTest>

using namespace Corvelle;

class TestDraftService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void instructions_data()
    {
        QTest::addColumn<ReplyIntent>("intent");
        QTest::addColumn<QString>("slots");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("expected");
        const QString slotsPlaceholder =
            QStringLiteral("Objectif : proposer un rendez-vous ; laisse un repère [créneaux à préciser].");
        QTest::addRow("acknowledge alone")
            << ReplyIntent::acknowledge << QString() << QString()
            << QStringLiteral("Objectif : accuser réception et indiquer que la demande est prise en compte.");
        QTest::addRow("request document")
            << ReplyIntent::requestDocument << QString() << QString()
            << QStringLiteral(
                   "Objectif : demander poliment la pièce ou l'information manquante citée dans l'email.");
        QTest::addRow("follow-up") << ReplyIntent::followUp << QStringLiteral("lundi") << QString()
                                   << QStringLiteral(
                                          "Objectif : relancer poliment sur la demande en attente.");
        QTest::addRow("slots of spaces use the placeholder")
            << ReplyIntent::proposeSlots << QStringLiteral(" \n\t ") << QString() << slotsPlaceholder;
        QTest::addRow("slots trimmed, full stop")
            << ReplyIntent::proposeSlots << QStringLiteral("  mardi 14 h\n") << QString()
            << QStringLiteral("Objectif : proposer uniquement ces créneaux : mardi 14 h.");
        QTest::addRow("blank instructions add nothing")
            << ReplyIntent::proposeSlots << QString() << QStringLiteral("  \n ") << slotsPlaceholder;
        QTest::addRow("instructions first, trimmed")
            << ReplyIntent::followUp << QString() << QStringLiteral("\n Vouvoie.\nSigne Léa. ")
            << QStringLiteral(
                   "Vouvoie.\nSigne Léa.\nObjectif : relancer poliment sur la demande en attente.");
    }
    void instructions()
    {
        QFETCH(ReplyIntent, intent);
        QFETCH(QString, slots);
        QFETCH(QString, custom);
        QFETCH(QString, expected);
        QCOMPARE(DraftService::instructions(intent, slots, custom), expected);
    }

    void snapshot_describesTheItemAsAMessage_data()
    {
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("expectedSender");
        QTest::addRow("with a name") << QStringLiteral("Anne Roy")
                                     << QStringLiteral("Anne Roy <anne@client.example>");
        QTest::addRow("address alone") << QString() << QStringLiteral("anne@client.example");
    }
    void snapshot_describesTheItemAsAMessage()
    {
        QFETCH(QString, senderName);
        QFETCH(QString, expectedSender);
        WorkItem item;
        item.mailMessageID = QStringLiteral("m1@client.example");
        item.subject = QStringLiteral("Devis");
        item.senderName = senderName;
        item.senderAddress = QStringLiteral("anne@client.example");
        item.account = QString(); // the local folders
        item.folder = QStringLiteral("Clients/2026");
        item.body = QStringLiteral("Bonjour…\n[message tronqué]");
        item.replyTo = QStringLiteral("Support <support@client.example>");

        const MailMessageSnapshot s = DraftService::snapshot(item);
        QCOMPARE(s.messageID, item.mailMessageID);
        QCOMPARE(s.subject, item.subject);
        QCOMPARE(s.sender, expectedSender);
        QCOMPARE(s.accountName, QString());
        QCOMPARE(s.mailboxName, item.folder);
        QCOMPARE(s.body, item.body);
        QCOMPARE(s.bodyWasTruncated, false);
        QCOMPARE(s.selectedCount, 1);
        QCOMPARE(s.replyTo, item.replyTo);
    }
};

QTEST_GUILESS_MAIN(TestDraftService)
#include "tst_DraftService.moc"
