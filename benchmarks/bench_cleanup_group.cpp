// Grouping the scan of a large folder: the clean-up screen decodes the scan output and builds its
// candidate groups synchronously, on the GUI thread, right after a scan.
// Target: grouping 100,000 messages in 300 ms or less, with peak memory under 200 MB.

#include "BenchSupport.h"
#include "Core/Mail/CleanupAnalyzer.h"

#include <QStringList>
#include <benchmark/benchmark.h>

using namespace Corvelle;

namespace {

constexpr int folderSize = 100'000;

// Senders and subjects in the proportions of a long-lived personal inbox: people, shops, automatic
// notifications, invoices and security codes, some accents and a few long subjects.
QString generatedScan(int count)
{
    const QStringList senders{
        QStringLiteral("Jean Dupont <jean.dupont@ami.fr>"),
        QStringLiteral("Boutique Élégance <newsletter@email.elegance-shop.fr>"),
        QStringLiteral("GitHub <notifications@github.com>"),
        QStringLiteral("Banque <no-reply@alerts.banque.fr>"),
        QStringLiteral("hello@news.startup.io"),
        QStringLiteral("\"Martin, Claire\" <claire.martin@bureau.example>"),
        QStringLiteral("EDF <factures@edf.fr>"),
        QStringLiteral("Team Club <team.club@mail.sport.fr>"),
        QStringLiteral("mailer-daemon@mx.example.org"),
        QStringLiteral("Amélie Éluard <amelie@exemple.fr>"),
    };
    const QStringList subjects{
        QStringLiteral("Re: Réunion de jeudi — ordre du jour"),
        QStringLiteral("Soldes d'hiver : jusqu'à -50 % sur tout le site"),
        QStringLiteral("[corvelle/core] Pull request #%1 merged"),
        QStringLiteral("Alerte : nouveau débit sur votre compte"),
        QStringLiteral("Our latest product update, exclusively for you"),
        QStringLiteral("Compte rendu du comité de pilotage n° %1 et prochaines étapes de la migration"),
        QStringLiteral("Votre facture d'électricité de mars est disponible"),
        QStringLiteral("Code de connexion : %1"),
        QStringLiteral("Undelivered Mail Returned to Sender"),
        QStringLiteral("Photos des vacances 📷"),
    };
    QStringList ids, from, subject, sizes, ages, flags;
    for (int i = 0; i < count; ++i) {
        // every 50th message repeats its predecessor exactly (a duplicate)
        const int k = (i % 50 == 49) ? i - 1 : i;
        ids.append(QString::number(100'000 + i));
        from.append(senders.at(k % senders.size()));
        const QString& pattern = subjects.at((k / 3) % subjects.size());
        subject.append(pattern.contains(QLatin1String("%1")) ? pattern.arg(k % 997) : pattern);
        sizes.append(QString::number((k * 7919) % 6'000'000 + 800));
        ages.append(k % 211 == 0 ? QStringLiteral("missing value")
                                 : QString::number(qint64(k) * 613 % 94'608'000));
        flags.append(k % 37 == 0 ? QStringLiteral("true") : QStringLiteral("false"));
    }
    const QChar us = CleanupAnalyzer::unitSeparator;
    const QChar rs = CleanupAnalyzer::recordSeparator;
    return ids.join(us) + rs + from.join(us) + rs + subject.join(us) + rs + sizes.join(us) + rs +
           ages.join(us) + rs + flags.join(us) + QLatin1Char('\n');
}

const QString& scanOutput()
{
    static const QString output = generatedScan(folderSize);
    return output;
}

void BM_GroupScannedFolder(benchmark::State& state)
{
    const QList<MailboxMessage> messages = CleanupAnalyzer::parse(scanOutput());
    const CleanupSettings settings{3'000'000, 730};
    CleanupAnalyzer::groups(messages.mid(0, 10), settings); // compiles the protected expression
    qsizetype grouped = 0;
    for (auto _ : state) {
        const QList<CleanupGroup> groups = CleanupAnalyzer::groups(messages, settings);
        grouped = 0;
        for (const CleanupGroup& g : groups)
            grouped += g.messages.size();
        benchmark::DoNotOptimize(grouped);
    }
    state.counters["messages"] = double(messages.size());
    state.counters["grouped"] = double(grouped);
    state.counters["peak_MB"] = Bench::peakMegabytes();
}
BENCHMARK(BM_GroupScannedFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the screen waits for after the scan program returns: decoding plus grouping.
void BM_ParseAndGroupScannedFolder(benchmark::State& state)
{
    const CleanupSettings settings{3'000'000, 730};
    for (auto _ : state) {
        const QList<MailboxMessage> messages = CleanupAnalyzer::parse(scanOutput());
        const QList<CleanupGroup> groups = CleanupAnalyzer::groups(messages, settings);
        benchmark::DoNotOptimize(groups.size());
    }
    state.counters["peak_MB"] = Bench::peakMegabytes();
}
BENCHMARK(BM_ParseAndGroupScannedFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
