#pragma once

// The Mail test tool's fixture: a stand-in Mail reached as the application reaches it, through the
// in-process library and corvelle-osascript (CORVELLE_OSASCRIPT).

#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Features/Settings/MailDiagnosticsModel.h"
#include "Platform/MailStandIn/StandInScriptHost.h"

#include <QJsonObject>

namespace {

using namespace Corvelle;

const QString kWork = QStringLiteral("Travail");
const QString kTangled = QStringLiteral("Ambigu");

// A clean-up service that is not the script-based one.
class OtherCleanupService final : public MailCleanupService
{
public:
    QCoro::Task<QList<CleanupAccount>> accounts(std::stop_token) override { co_return {}; }
    QCoro::Task<QList<MailboxMessage>> scan(QString, QString, ScanProgress, std::stop_token) override
    {
        co_return {};
    }
    QCoro::Task<TrashOutcome> trash(QString, QString, QList<qint64>, TrashShouldContinue, TrashProgress,
                                    std::stop_token) override
    {
        co_return {};
    }
};

// A stand-in Mail with a work account of nested folders (trash, junk and system folders among them,
// also nested), an account whose folder paths the bulk listing cannot rebuild, and the local folders.
// One message of the work inbox is selected.
struct Mail
{
    Fixture::Store store{
        {Fixture::accountNamed(kWork), Fixture::accountNamed(kTangled), Fixture::accountNamed(QString())}};
    std::shared_ptr<MailStandIn::StandInScriptHost> host =
        std::make_shared<MailStandIn::StandInScriptHost>(store.store().root());
    MailAutomationService mail{host};
    AppleScriptCleanupService cleanup{OsascriptRunner(QStringLiteral(CORVELLE_OSASCRIPT))};
    qint64 selected = 0;

    explicit Mail(const QString& body = QStringLiteral("Bonjour Claire"))
    {
        host->setPause([](int) {});
        auto& s = store.store();
        for (const char* path : {"INBOX", "Archives", "Archives/2024", "Archives/Corbeille", "Clients/Acme",
                                 "Clients/Acme/SENT ITEMS", "Corbeille", "Indésirables", "Brouillons"})
            s.createFolder(kWork, QString::fromUtf8(path));
        for (const char* path : {"Archives", "Clients", "Clients/Archives", "Clients/Archives/Vieux"})
            s.createFolder(kTangled, QString::fromUtf8(path));
        selected =
            s.addMessage(kWork, QStringLiteral("INBOX"),
                         Fixture::received(Fixture::message(QStringLiteral("Devis Acme"),
                                                            QStringLiteral("devis@acme.example"), body),
                                           3600));
        s.setSelection({{selected}, {}});
    }
    void setInProcessFaults(const QJsonObject& faults)
    {
        MailStandIn::FaultControl::write(store.store().root(),
                                         QJsonObject{{QStringLiteral("inProcess"), faults}});
    }
    QString topLine(const MailDiagnosticsModel& model) const { return model.log().constFirst().text; }
};

} // namespace
