#pragma once

#include "Platform/MailStandIn/MailStore.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The fictional sample store (`corvelle-mail seed`) and a generator of bulk folders for benchmarks.
// Everything is deterministic: the same `now` gives the same accounts, folders and message bytes.
//
// The sample holds two accounts ("Atelier Lumeroc", IMAP, and "Gmail perso" with its "[Gmail]"
// container) and the local folders, and covers: conversations with In-Reply-To/References, Reply-To
// headers, promotions and newsletters, automatic notifications and no-reply senders, exact duplicates
// (same bytes and date received), heavy messages above 3 MB, old messages (up to six years), flagged
// ones, sensitive subjects (invoices, security codes), nested folders three levels deep, UTF-8,
// ISO-8859-1 and windows-1252 texts in 7bit, 8bit, quoted-printable and base64, multipart/alternative,
// and messages without Message-ID, without Date header or without a date received.
namespace Corvelle::MailStandIn::SampleStore {

// Writes the sample into `store`, which must not exist yet. Dates are relative to `now`.
void seed(MailStore& store, const QDateTime& now);

// Adds `count` generated messages (a mix of people, promotions, notifications, duplicates, flagged,
// old and undated ones) to the folder, creating it when missing; returns their ids.
QList<qint64> generate(MailStore& store, const QString& account, const QString& folder, int count,
                       const QDateTime& now, quint32 seed = 1);

} // namespace Corvelle::MailStandIn::SampleStore
