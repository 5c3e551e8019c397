#include "App/AppDelegate.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"

#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Corvelle;

namespace {

struct Entry
{
    QString context;
    QString source;
    QString translation;
    QString type;
};

QList<Entry> readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Entry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entry = Entry{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = xml.readElementText();
            entries.append(entry);
        }
    }
    return entries;
}

QStringList placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList found;
    for (const auto& match : marker.globalMatch(text))
        found.append(match.captured());
    found.sort();
    return found;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        InterfaceLanguage::apply({QStringLiteral("fr")});
        PreferencesStore::setPreferredLocalizations(std::nullopt);
    }

    // Every French source string of the table has a finished English text with the same values.
    void englishTable_translatesEverySourceString()
    {
        const QString path = qEnvironmentVariable("CORVELLE_SOURCE_DIR") %
                             QStringLiteral("/resources/translations/corvelle_en.ts");
        const QList<Entry> entries = readTable(path);
        QVERIFY2(!entries.isEmpty(), qPrintable(path));
        QStringList faults;
        for (const Entry& entry : entries) {
            const QString where = entry.context % QStringLiteral(": ") % entry.source;
            if (!entry.type.isEmpty() || entry.translation.trimmed().isEmpty())
                faults.append(QStringLiteral("not translated or unfinished: ") % where);
            else if (placeholders(entry.source) != placeholders(entry.translation))
                faults.append(QStringLiteral("values differ: ") % where);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void compiledTable_isEmbedded()
    {
        QTranslator table;
        QVERIFY(table.load(InterfaceLanguage::englishTablePath()));
        QCOMPARE(table.translate("WorkItem", "Aujourd'hui, %1"), QStringLiteral("Today, %1"));
    }

    void preferredLocalizations_followTheStoredLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("preferred");
        QTest::addRow("English") << QStringLiteral("en") << QStringList{QStringLiteral("en")};
        QTest::addRow("regional English") << QStringLiteral("en-GB") << QStringList{QStringLiteral("en-GB")};
        QTest::addRow("French") << QStringLiteral("fr") << QStringList{QStringLiteral("fr")};
        QTest::addRow("no localisation: the source language")
            << QStringLiteral("de") << QStringList{QStringLiteral("fr")};
    }
    void preferredLocalizations_followTheStoredLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, preferred);
        InMemoryDefaults defaults;
        defaults.setValue(QStringLiteral("interface.language.v1"), stored);
        QCOMPARE(InterfaceLanguage::preferredLocalizations(defaults), preferred);
    }

    void preferredLocalizations_withoutStoredLanguage_followTheSystem()
    {
        InMemoryDefaults defaults;
        QCOMPARE(InterfaceLanguage::preferredLocalizations(defaults),
                 PreferencesStore::systemLocalizations());
    }

    void apply_switchesTheDisplayLanguageAndTheTexts()
    {
        InterfaceLanguage::apply({QStringLiteral("en-US")});
        QCOMPARE(PreferencesStore::displayLanguage(), QStringLiteral("en"));
        QCOMPARE(AppDelegate::alertMessage(), QStringLiteral("Messages are being moved to the Trash"));
        QCOMPARE(AppAppearances::label(AppAppearance::dark), QStringLiteral("Dark"));

        InterfaceLanguage::apply({QStringLiteral("fr")});
        QCOMPARE(PreferencesStore::displayLanguage(), QStringLiteral("fr"));
        QCOMPARE(AppDelegate::alertMessage(), QStringLiteral("Une mise à la corbeille est en cours"));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_Translations.moc"
