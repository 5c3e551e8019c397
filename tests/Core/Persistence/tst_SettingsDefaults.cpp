#include "Core/Persistence/SettingsDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace Corvelle;

class TestSettingsDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_keepTheirTypeThroughTheFile_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addRow("bool") << QVariant(true);
        QTest::addRow("int") << QVariant(qint64(300));
        QTest::addRow("large int") << QVariant(qint64(9007199254740993LL));
        QTest::addRow("negative int") << QVariant(qint64(-4));
        QTest::addRow("whole double") << QVariant(420.0);
        QTest::addRow("double") << QVariant(312.5);
        QTest::addRow("string") << QVariant(QStringLiteral("Réponses \"rapides\""));
        QTest::addRow("empty string") << QVariant(QString());
        QTest::addRow("numeric string") << QVariant(QStringLiteral("42"));
        QTest::addRow("bytes") << QVariant(QByteArray("[{\"a\":1}]\0\xff", 11));
        QTest::addRow("string list") << QVariant(QStringList{QStringLiteral("en")});
        QTest::addRow("empty string list") << QVariant(QStringList());
        QTest::addRow("string map") << QVariant::fromValue(StringMap{{QStringLiteral("\x1f"
                                                                                     "Factures"),
                                                                      QStringLiteral("Compta/2026")}});
        QTest::addRow("mixed map") << QVariant(
            QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), qint64(1)}});
    }
    void values_keepTheirTypeThroughTheFile()
    {
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/defaults.json"));
        {
            SettingsDefaults defaults(path);
            defaults.setValue(QStringLiteral("key.v1"), value);
        }
        QVERIFY(QFile::exists(path));
        SettingsDefaults reopened(path);
        const QVariant read = reopened.value(QStringLiteral("key.v1"));
        QCOMPARE(read.typeId(), value.typeId() == QMetaType::Int ? QMetaType::LongLong : value.typeId());
        QCOMPARE(read, value);
    }

    void typedReaders_refuseOtherTypes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        {
            SettingsDefaults defaults(path);
            defaults.setValue(QStringLiteral("limit"), QStringLiteral("300"));
            defaults.setValue(QStringLiteral("width"), qint64(400));
            defaults.setValue(QStringLiteral("map"), QVariantMap{{QStringLiteral("b"), qint64(1)}});
        }
        SettingsDefaults defaults(path);
        QCOMPARE(defaults.intValue(QStringLiteral("limit")), std::nullopt);
        QCOMPARE(defaults.doubleValue(QStringLiteral("width")), 400.0);
        QCOMPARE(defaults.stringMapValue(QStringLiteral("map")), std::nullopt);
        QVERIFY(!defaults.contains(QStringLiteral("absent")));
    }

    void remove_isWrittenAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        SettingsDefaults writer(path);
        writer.setValue(QStringLiteral("a"), true);
        writer.setValue(QStringLiteral("b"), true);
        writer.remove(QStringLiteral("a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(root.keys(), QStringList{QStringLiteral("b")});
    }

    void unreadableValues_areLeftOut()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            R"({"ok": {"string": "x"}, "untagged": 3, "badint": {"int": 1.5}, "baddata": {"data": "@@"},)"
            R"( "hugeint": {"int": 1e30}, "int2p63": {"int": 9223372036854775808}, "min": {"int": -9.223372036854775808e18}})");
        file.close();
        SettingsDefaults defaults(path);
        QCOMPARE(defaults.stringValue(QStringLiteral("ok")), QStringLiteral("x"));
        QVERIFY(!defaults.contains(QStringLiteral("untagged")));
        QVERIFY(!defaults.contains(QStringLiteral("badint")));
        QVERIFY(!defaults.contains(QStringLiteral("baddata")));
        // Whole numbers outside the 64-bit range are no integers; its lowest value is one.
        QVERIFY(!defaults.contains(QStringLiteral("hugeint")));
        QVERIFY(!defaults.contains(QStringLiteral("int2p63")));
        QCOMPARE(defaults.intValue(QStringLiteral("min")), std::numeric_limits<qint64>::min());
    }

    // A damaged file is kept aside instead of being overwritten by the next write.
    void unreadableFile_isSetAsideAndNotOverwritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        // Cut in the middle of a key.
        const QByteArray damaged = "{\"flow.listWidth\": {\"double\": 420}, \"categ";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        SettingsDefaults defaults(path);
        QVERIFY(!defaults.contains(QStringLiteral("flow.listWidth")));
        defaults.setValue(QStringLiteral("a"), true);
        QCOMPARE(defaults.status(), QSettings::NoError);

        QFile aside(path + QStringLiteral(".unreadable"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
        QCOMPARE(SettingsDefaults(path).boolValue(QStringLiteral("a")), true);
    }
};

QTEST_GUILESS_MAIN(TestSettingsDefaults)
#include "tst_SettingsDefaults.moc"
