/*
 * Fills a mail store with invented French accounts, folders and messages, covering ordinary mail
 * as well as awkward cases such as missing headers, old charsets, exact copies and very large
 * messages. Sender and template tables are combined into a Mail description, render() turns that
 * into raw RFC 822 bytes, and toNew() adds the flag and date received the store keeps beside them.
 * generate() makes bulk messages from a seeded random generator; seed() creates the accounts and
 * folders first, calls generate() for volume, then adds the hand-made cases and finally a
 * selection. Dates are counted back from the given `now`, not from the clock.
 */
#include "Platform/MailStandIn/SampleStore.h"

#include "Platform/MailStandIn/MessageText.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringEncoder>

namespace Corvelle::MailStandIn::SampleStore {

namespace {

// How the body bytes are written. textPart() uses one value both for the Content-Transfer-Encoding
// header and for the encoding itself, so the two agree.
enum class Transfer
{
    sevenBit,
    eightBit,
    quotedPrintable,
    base64
};

// Description of a message before rendering. Optional headers are left out when their field is
// empty, which is how the incomplete samples are made.
struct Mail
{
    QString fromName;
    QString from;
    QStringList to;
    QStringList cc;
    QString replyTo;
    QString subject;
    QString body;
    QByteArray charset = "UTF-8";
    Transfer transfer = Transfer::quotedPrintable;
    // Serves both as the Date header and, through toNew(), as the date received; the two can be
    // suppressed independently.
    std::optional<QDateTime> date;
    bool dateHeader = true;
    QString messageId;
    QString inReplyTo;
    // Written as it stands, so it must already hold its angle brackets, unlike messageId and
    // inReplyTo, which render() puts in brackets itself.
    QString references;
    bool html = false;
    // Size before Base64; anything above 0 makes the message multipart/mixed with one binary
    // attachment.
    qsizetype attachmentBytes = 0;
    QList<QByteArray> extraHeaders;
};

// Recipient of the work account's samples, and the fallback in generate() for an account without
// an address.
const QString self = QStringLiteral("claire.martin@atelier-lumeroc.example");
const QString gmailSelf = QStringLiteral("claire.martin.perso@gmail.example");

QByteArray encodeText(const QString& text, const QByteArray& charset)
{
    QStringEncoder encoder(charset.constData());
    // A charset Qt has no encoder for falls back to UTF-8 bytes.
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
}

// Encodes a header text in one of three ways: ASCII as it is, UTF-8 through
// MessageText::encodeWords(), any other charset as a single "Q" word. In ISO-8859-1, "Größe"
// becomes "=?ISO-8859-1?Q?Gr=F6=DFe?=".
QByteArray headerText(const QString& text, const QByteArray& charset)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x7F;
    if (ascii)
        return text.toLatin1();
    if (charset == "UTF-8")
        return MessageText::encodeWords(text);
    // A "Q" encoded word in the message's own charset, as older clients write them.
    const QByteArray bytes = encodeText(text, charset);
    QByteArray out = "=?" + charset + "?Q?";
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        // A blank is written "_" because an encoded word may not contain one; a real underscore
        // must therefore be escaped below, like "=" and "?", which delimit escapes and the word.
        if (c == ' ')
            out += '_';
        else if (c > 32 && c < 127 && c != '=' && c != '?' && c != '_')
            out += char(c);
        else
            out += '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    return out + "?=";
}

QByteArray mailbox(const QString& name, const QString& address, const QByteArray& charset)
{
    if (name.isEmpty())
        return address.toLatin1();
    return headerText(name, charset) + " <" + address.toLatin1() + '>';
}

QByteArray rfcDate(const QDateTime& d)
{
    // The C locale gives English day and month names whatever the system language, as the mail
    // syntax requires. Converting to UTC first makes the fixed "+0000" true: 10:30 at UTC+1 is
    // written 09:30:00.
    return QLocale::c().toString(d.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           " +0000";
}

QByteArray wrap76(const QByteArray& base64)
{
    QByteArray out;
    // The last, shorter line gets its CRLF too, so callers need not add one; empty input gives no
    // line.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        out += base64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray encodedBody(const QString& text, const QByteArray& charset, Transfer transfer)
{
    QString crlf = text;
    // Going through bare LF first keeps an existing CRLF from turning into CR CR LF.
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray bytes = encodeText(crlf, charset);
    switch (transfer) {
    case Transfer::quotedPrintable:
        // Each branch must end with a line end, since render() puts the next boundary directly
        // behind the body and a delimiter has to start its own line. The Base64 branch has it from
        // wrap76().
        return MessageText::encodeQuotedPrintable(bytes) + "\r\n";
    case Transfer::base64:
        return wrap76(bytes.toBase64());
    case Transfer::sevenBit:
    case Transfer::eightBit:
        // Both go out unencoded, so a sevenBit message must hold only ASCII text; nothing here
        // checks it.
        break;
    }
    return bytes + "\r\n";
}

QByteArray transferName(Transfer t)
{
    switch (t) {
    case Transfer::sevenBit:
        return "7bit";
    case Transfer::eightBit:
        return "8bit";
    case Transfer::quotedPrintable:
        return "quoted-printable";
    case Transfer::base64:
        return "base64";
    }
    return "7bit";
}

// Gives the headers, blank line and body of one text part. In a single-part message these lines
// simply continue the message's own header block; in a multipart they follow a delimiter.
QByteArray textPart(const Mail& m, const QByteArray& subtype, const QString& text)
{
    return "Content-Type: text/" + subtype + "; charset=" + m.charset +
           "\r\nContent-Transfer-Encoding: " + transferName(m.transfer) + "\r\n\r\n" +
           encodedBody(text, m.charset, m.transfer);
}

// Builds the raw message. The salt decides the boundary and the attachment bytes, so the same
// description and salt give the same bytes; a message of plain text alone does not depend on it.
QByteArray render(const Mail& m, quint32 salt)
{
    QByteArray out;
    out += "From: " + mailbox(m.fromName, m.from, m.charset) + "\r\n";
    QStringList to = m.to;
    out += "To: " + to.join(QStringLiteral(", ")).toLatin1() + "\r\n";
    if (!m.cc.isEmpty())
        out += "Cc: " + m.cc.join(QStringLiteral(", ")).toLatin1() + "\r\n";
    if (!m.replyTo.isEmpty())
        out += "Reply-To: " + m.replyTo.toLatin1() + "\r\n";
    out += "Subject: " + headerText(m.subject, m.charset) + "\r\n";
    if (m.dateHeader && m.date)
        out += "Date: " + rfcDate(*m.date) + "\r\n";
    if (!m.messageId.isEmpty())
        out += "Message-ID: <" + m.messageId.toLatin1() + ">\r\n";
    if (!m.inReplyTo.isEmpty())
        out += "In-Reply-To: <" + m.inReplyTo.toLatin1() + ">\r\n";
    if (!m.references.isEmpty())
        out += "References: " + m.references.toLatin1() + "\r\n";
    for (const QByteArray& h : m.extraHeaders)
        out += h + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    if (!m.html && m.attachmentBytes == 0) {
        out += textPart(m, "plain", m.body);
        return out;
    }
    // "=_" cannot occur in quoted-printable text, where "=" is followed by hex digits or a line
    // end, nor in Base64, which has no underscore. The delimiter therefore cannot appear inside
    // such a body.
    const QByteArray boundary = "=_corvelle_" + QByteArray::number(salt, 16);
    // A message with both HTML and an attachment puts all its parts side by side in one
    // multipart/mixed.
    const QByteArray type = m.attachmentBytes > 0 ? "multipart/mixed" : "multipart/alternative";
    out += "Content-Type: " + type + "; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textPart(m, "plain", m.body);
    if (m.html) {
        // Escaping comes before the line breaks are inserted; the other way round, the "<br>" tags
        // would be escaped and shown as text.
        QString html = m.body.toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QLatin1String("<br>\n"));
        out += "--" + boundary + "\r\n" +
               textPart(m, "html",
                        QStringLiteral("<html><body><p>") + html + QStringLiteral("</p></body></html>"));
    }
    if (m.attachmentBytes > 0) {
        QRandomGenerator random(salt);
        QByteArray payload(m.attachmentBytes, Qt::Uninitialized);
        // Each 32-bit draw fills four bytes, lowest first whatever the machine's byte order. The
        // inner bound stops at the end when the size is no multiple of four: with 10 bytes, the
        // round at i = 8 writes only two.
        for (qsizetype i = 0; i < payload.size(); i += 4) {
            const quint32 v = random.generate();
            for (int k = 0; k < 4 && i + k < payload.size(); ++k)
                payload[i + k] = char((v >> (8 * k)) & 0xFF);
        }
        out += "--" + boundary +
               "\r\nContent-Type: application/octet-stream; name=\"plans.bin\"\r\nContent-Disposition: "
               "attachment; "
               "filename=\"plans.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               wrap76(payload.toBase64());
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

// Pairs the rendered bytes with what the store keeps outside them. The date received is taken from
// m.date even when the Date header is suppressed, and stays unset when receivedKnown is false.
NewMessage toNew(const Mail& m, quint32 salt, bool flagged = false, bool receivedKnown = true)
{
    NewMessage n;
    n.raw = render(m, salt);
    if (receivedKnown)
        n.dateReceived = m.date;
    n.flagged = flagged;
    return n;
}

struct Sender
{
    const char16_t* name;
    const char* address;
};

// seed() picks entries of these tables by position and takes `h % 8` here and `% 4` in the
// notification tables, so reordering or shortening them changes its messages or reads past the
// end. generate() uses the tables' sizes for its draws, so a longer table changes its output too.
const Sender people[] = {
    {u"Léa Fontaine", "lea.fontaine@studio-ardoise.example"},
    {u"Marc Olivier", "marc.olivier@batiplus.example"},
    {u"Sophie Nguyen", "s.nguyen@cabinet-nguyen.example"},
    {u"Hugo Bernard", "hugo.bernard@gmail.example"},
    {u"Inès Haddad", "ines.haddad@mairie-valbrune.example"},
    {u"Thomas Müller", "t.mueller@holzbau.example"},
    {u"Camille Roux", "camille@roux-paysages.example"},
    {u"Jérôme Petit", "jerome.petit@orange.example"},
};

struct Template
{
    const char16_t* subject;
    const char16_t* body;
};

// Each body ends with a line feed after the closing formula, because personMail() appends the
// sender's name right there.
const Template personal[] = {
    {u"Point sur le chantier de la rue des Tilleuls",
     u"Bonjour Claire,\n\nPouvez-vous me confirmer la date de livraison des menuiseries ?\nJ'aurais besoin "
     u"d'une réponse avant vendredi.\n\nMerci,\n"},
    {u"Devis cuisine – version 2", u"Bonjour,\n\nVoici la version révisée du devis, avec le plan de travail "
                                   u"en chêne.\nDites-moi si cela vous convient.\n\nBien à vous,\n"},
    {u"Réunion de lundi",
     u"Salut Claire,\n\nOn décale la réunion de lundi à 14 h ? Le client ne peut pas le matin.\n\nÀ plus,\n"},
    {u"Photos de la terrasse",
     u"Bonjour,\n\nJe vous envoie les photos prises ce matin. L'étanchéité semble bonne.\n\nCordialement,\n"},
    {u"Question sur la facture d'acompte",
     u"Bonjour,\n\nJe ne retrouve pas le numéro de commande sur la facture d'acompte.\nPourriez-vous me le "
     u"renvoyer ?\n\nMerci d'avance,\n"},
    {u"Dîner samedi ?",
     u"Coucou,\n\nTu es libre samedi soir ? On pensait faire un dîner à la maison.\n\nBises,\n"},
};

const Template promotions[] = {
    {u"-40 % sur toute la collection été",
     u"Profitez de -40 % sur toute la collection jusqu'à dimanche.\nLivraison offerte dès 50 €.\n"},
    {u"Votre newsletter de mars",
     u"Au sommaire ce mois-ci : nos nouveautés, un atelier bois et nos bons plans.\n"},
    {u"Ventes privées : dernières heures",
     u"Dernière chance pour profiter des ventes privées réservées aux membres.\n"},
    {u"Nouvelle collection disponible", u"Découvrez notre nouvelle collection de luminaires.\n"},
};

const Template notifications[] = {
    {u"Votre colis a été expédié", u"Votre commande n° 48213 a été expédiée. Suivi : 6A1234567890.\n"},
    {u"Nouvelle connexion à votre compte",
     u"Une nouvelle connexion a été détectée depuis Firefox sur Linux.\n"},
    {u"Rappel : rendez-vous demain à 9 h", u"Ceci est un rappel automatique de votre rendez-vous.\n"},
    {u"Votre relevé est disponible", u"Votre relevé mensuel est disponible dans votre espace client.\n"},
};

const Sender promoSenders[] = {
    {u"Maison Boréale", "newsletter@news.maison-boreale.example"},
    {u"Brico Club", "offres@email.brico-club.example"},
    {u"Librairie du Port", "bonjour@librairie-du-port.example"},
    {u"Vélo Express", "promo@velo-express.example"},
};

const Sender notificationSenders[] = {
    {u"Colissimo", "no-reply@colis.example"},
    {u"Sécurité du compte", "notifications@compte.example"},
    {u"Cabinet dentaire", "ne-pas-repondre@rdv-sante.example"},
    {u"Banque Azur", "noreply@banque-azur.example"},
};

// Common base of personMail() and bulkMail(): a UTF-8, quoted-printable message of plain text. An
// empty id gives a message without a Message-ID header.
Mail mailFrom(const Sender& s, const Template& t, const QString& to, const QDateTime& date, const QString& id)
{
    Mail m;
    m.fromName = QString::fromUtf16(s.name);
    m.from = QString::fromLatin1(s.address);
    m.to = {to};
    m.subject = QString::fromUtf16(t.subject);
    m.body = QString::fromUtf16(t.body);
    m.date = date;
    m.messageId = id;
    return m;
}

// A person's message is signed with the sender's name.
Mail personMail(const Sender& p, const Template& t, const QString& to, const QDateTime& date,
                const QString& id)
{
    Mail m = mailFrom(p, t, to, date, id);
    m.body += m.fromName;
    return m;
}

// Promotions get an HTML alternative and a List-Unsubscribe header at the sender's own domain;
// notifications stay plain text with neither.
Mail bulkMail(const Sender& s, const Template& t, const QString& to, const QDateTime& date, const QString& id,
              bool promo)
{
    Mail m = mailFrom(s, t, to, date, id);
    m.html = promo;
    if (promo)
        m.extraHeaders.append("List-Unsubscribe: <mailto:desabonnement@" +
                              m.from.section(QLatin1Char('@'), 1).toLatin1() + ">");
    return m;
}

} // namespace

QList<qint64> generate(MailStore& store, const QString& account, const QString& folder, int count,
                       const QDateTime& now, quint32 seed)
{
    if (!store.hasFolder(account, folder))
        store.createFolder(account, folder);
    // One generator feeds the whole batch, so adding or removing a draw changes the messages that
    // come after it for the same seed.
    QRandomGenerator random(seed);
    auto pick = [&random](const auto& list) -> const auto&
    {
        // bounded() excludes its upper limit, so the index stays inside the table.
        return list[random.bounded(int(std::size(list)))];
    };
    // The account's first address is the recipient; the local account made by seed() has none and
    // gets the fallback.
    const QString to = store.account(account) && !store.account(account)->addresses.isEmpty()
                           ? store.account(account)->addresses.first()
                           : self;
    QList<NewMessage> batch;
    batch.reserve(count);
    std::optional<NewMessage> previous;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("gen-%1-%2@corvelle.example").arg(seed).arg(i);
        // Spread over three years, newest first.
        const qint64 ageSeconds = qint64(i) * 3 * 365 * 86400 / std::max(count, 1) + random.bounded(3600);
        // With 120 messages the step is 94608000 / 120 = 788400 seconds, a little over nine days,
        // to which up to an hour is added. The order stays strictly newest first as long as the
        // step is at least that hour, which holds up to 26280 messages.
        const QDateTime date = now.addSecs(-ageSeconds);
        // Out of ten, 0 to 4 is personal mail, 5 and 6 a promotion, 7 to 9 a notification.
        const int kind = int(random.bounded(10));
        Mail m;
        if (kind < 5)
            m = personMail(pick(people), pick(personal), to, date, id);
        else if (kind < 7)
            m = bulkMail(pick(promoSenders), pick(promotions), to, date, id, true);
        else
            m = bulkMail(pick(notificationSenders), pick(notifications), to, date, id, false);
        // Five of forty values make a special case: a copy, no Message-ID, no Date header,
        // flagged, or no date received. The very first message has nothing to copy, so 0 leaves it
        // ordinary.
        const int variant = int(random.bounded(40));
        if (variant == 0 && previous) {
            batch.append(*previous); // an exact copy of the one before
            // The copy keeps the earlier Message-ID, and the id built for this index is not used.
            continue;
        }
        if (variant == 1)
            m.messageId.clear();
        if (variant == 2)
            m.dateHeader = false;
        // The multiplier keeps the salts of different seeds apart while a batch stays below 100003
        // messages: seed 11 starts at 1100033, seed 12 at 1200036. Unsigned arithmetic simply
        // wraps for large seeds.
        const NewMessage n = toNew(m, seed * 100003u + quint32(i), variant == 3, variant != 4);
        batch.append(n);
        previous = n;
    }
    // Oldest first at the bottom: the list is newest first, appended in that order.
    return store.addMessages(account, folder, batch, false);
}

// Creates the accounts, then their folders, then the messages, and sets the selection last because
// it needs the ids of stored messages.
void seed(MailStore& store, const QDateTime& now)
{
    AccountRecord work;
    work.name = QStringLiteral("Atelier Lumeroc");
    work.type = QStringLiteral("imap");
    work.addresses = {self};
    // The trash and drafts names of each account must match folders created further down, so a
    // change to one has to be made in both places.
    work.trashFolder = QStringLiteral("Corbeille");
    work.draftsFolder = QStringLiteral("Brouillons");
    AccountRecord gmail;
    gmail.name = QStringLiteral("Gmail perso");
    gmail.type = QStringLiteral("imap");
    gmail.addresses = {gmailSelf};
    gmail.trashFolder = QStringLiteral("[Gmail]/Corbeille");
    gmail.draftsFolder = QStringLiteral("[Gmail]/Brouillons");
    AccountRecord local;
    local.name = QString();
    local.type = QStringLiteral("local");
    local.trashFolder = QStringLiteral("Corbeille");
    local.draftsFolder = QStringLiteral("Brouillons");
    store.create({work, gmail, local});

    for (const char* f :
         {"INBOX", "Envoyés", "Brouillons", "Corbeille", "Indésirables", "Archives/2023", "Archives/2024",
          "Factures", "Projets/Clients/Océane", "Projets/Clients/Batiplus", "Projets/Interne"})
        store.createFolder(work.name, QString::fromUtf8(f));
    for (const char* f : {"INBOX", "[Gmail]/Tous les messages", "[Gmail]/Messages envoyés",
                          "[Gmail]/Brouillons", "[Gmail]/Corbeille", "[Gmail]/Spam", "[Gmail]/Important",
                          "[Gmail]/Suivis", "Voyages", "Newsletters"})
        store.createFolder(gmail.name, QString::fromUtf8(f));
    for (const char* f : {"Archives locales/2022", "Corbeille", "Brouillons"})
        store.createFolder(local.name, QString::fromUtf8(f));

    // Moments before `now`, in fixed days of 86400 seconds: day(3, 5) lies 277200 seconds back.
    auto day = [&](int days, int hours = 0) {
        return now.addSecs(-qint64(days) * 86400 - qint64(hours) * 3600);
    };
    // Raised before each use, so every add() has a salt of its own, from 8 on. Inserting a call
    // shifts the salts after it, and with them the boundaries and attachment bytes of later
    // multipart messages.
    quint32 salt = 7;
    auto add = [&](const QString& account, const QString& folder, const Mail& m, bool flagged = false,
                   bool receivedKnown = true) {
        return store.addMessage(account, folder, toNew(m, ++salt, flagged, receivedKnown));
    };

    // Bulk of the inboxes and archives.
    generate(store, work.name, QStringLiteral("INBOX"), 120, now, 11);
    // Each generate() call needs its own seed, since the seed is part of the Message-IDs and a
    // repeated one would give two folders the same identifiers. Moving `now` back 400 days makes
    // the newest message here about that old.
    generate(store, work.name, QStringLiteral("Archives/2023"), 60, now.addDays(-400), 12);
    generate(store, gmail.name, QStringLiteral("INBOX"), 100, now, 21);
    generate(store, gmail.name, QStringLiteral("Newsletters"), 30, now, 22);
    generate(store, local.name, QStringLiteral("Archives locales/2022"), 25, now.addDays(-1100), 31);

    // A conversation: three messages, the newest on top.
    const QString inbox = QStringLiteral("INBOX");
    Mail a =
        personMail(people[0], personal[0], self, day(3, 5), QStringLiteral("fil-1@studio-ardoise.example"));
    add(work.name, inbox, a);
    Mail b =
        personMail(people[0], personal[0], self, day(1, 2), QStringLiteral("fil-2@studio-ardoise.example"));
    b.subject = QStringLiteral("Re: ") + a.subject;
    b.inReplyTo = a.messageId;
    // The thread is tied together by these headers: In-Reply-To names the direct parent, while
    // References lists the whole chain from the oldest, so the third message carries both earlier
    // ids.
    b.references = QStringLiteral("<") + a.messageId + QStringLiteral(">");
    b.cc = {QStringLiteral("Marc Olivier <marc.olivier@batiplus.example>"), self};
    add(work.name, inbox, b);
    // Starting from the second message keeps its "Re:" subject and its copy recipients; only the
    // identity, date, links and body are replaced.
    Mail c = b;
    c.messageId = QStringLiteral("fil-3@studio-ardoise.example");
    c.date = day(0, 1);
    c.inReplyTo = b.messageId;
    c.references = b.references + QStringLiteral(" <") + b.messageId + QStringLiteral(">");
    c.body = QStringLiteral(
        "Bonjour Claire,\n\nPetite relance : la date de livraison est-elle confirmée ?\n\nLéa");
    add(work.name, inbox, c, true);

    // Reply-To: a no-reply sender that names a human, and one that does not.
    Mail r = bulkMail(notificationSenders[3], notifications[3], self, day(2),
                      QStringLiteral("releve-1@banque-azur.example"), false);
    r.replyTo = QStringLiteral("Conseillère Azur <conseil@banque-azur.example>");
    add(work.name, inbox, r);
    add(work.name, inbox,
        bulkMail(notificationSenders[0], notifications[0], self, day(0, 3),
                 QStringLiteral("colis-1@colis.example"), false));

    // Charsets and transfer encodings.
    Mail latin = personMail(people[5], personal[1], self, day(4), QStringLiteral("latin1@holzbau.example"));
    latin.subject = QStringLiteral("Größe der Fenster – Übersicht");
    // Latin-1 has no en dash, so the subject is reduced to characters the charset chosen below can
    // hold.
    latin.subject.replace(QStringLiteral("–"), QStringLiteral("-"));
    latin.body = QStringLiteral(
        "Grüß Gott Claire,\n\nanbei die Maße für die Fenster (Flügel à 80 cm).\n\nThomas Müller");
    latin.charset = "ISO-8859-1";
    // The accented letters go into the body as raw single bytes, readable only through the
    // declared charset, while the subject and sender become "Q" words.
    latin.transfer = Transfer::eightBit;
    add(work.name, inbox, latin);
    Mail cp = personMail(people[7], personal[4], self, day(5), QStringLiteral("cp1252@orange.example"));
    // The en dash, euro sign and curly quotes of this message exist in windows-1252 but not in
    // Latin-1, which is what sets the two charsets apart.
    cp.subject = QStringLiteral("Facture n° 2024-118 – 1 250 €");
    cp.body = QStringLiteral(
        "Bonjour,\n\nCi-joint la facture d’un montant de 1 250 € “toutes taxes comprises”.\n\nJérôme");
    cp.charset = "windows-1252";
    cp.transfer = Transfer::quotedPrintable;
    add(work.name, QStringLiteral("Factures"), cp, true);
    Mail b64 = personMail(people[3], personal[5], gmailSelf, day(1), QStringLiteral("b64@gmail.example"));
    // The emoji lie outside the basic plane: each takes two UTF-16 units and four UTF-8 bytes,
    // which encodeWords() must keep together when it cuts the subject.
    b64.subject = QStringLiteral("Photos du week-end 🌞");
    b64.body = QStringLiteral("Salut !\n\nVoici les photos du week-end à Étretat. 🌊\n\nHugo");
    b64.transfer = Transfer::base64;
    add(gmail.name, inbox, b64);
    Mail ascii = personMail(people[1], personal[2], self, day(6), QStringLiteral("ascii@batiplus.example"));
    // Subject and body replace the template's accented text, because sevenBit sends the bytes
    // unencoded. The declared UTF-8 still holds, ASCII being a subset of it.
    ascii.subject = QStringLiteral("Planning semaine 12");
    ascii.body =
        QStringLiteral("Hello Claire,\n\nPlanning attached as text:\nMon: site A\nTue: site B\n\nMarc");
    ascii.transfer = Transfer::sevenBit;
    add(work.name, QStringLiteral("Projets/Clients/Batiplus"), ascii);

    // Without Message-ID, without Date header, without date received.
    Mail noId = personMail(people[2], personal[3], self, day(7), QString());
    add(work.name, inbox, noId);
    Mail noDate =
        personMail(people[4], personal[2], self, day(8), QStringLiteral("sans-date@mairie-valbrune.example"));
    // Only the header goes: the date still reaches the store as the date received.
    noDate.dateHeader = false;
    add(work.name, inbox, noDate);
    Mail unknownReceived = personMail(people[6], personal[3], self, day(9),
                                      QStringLiteral("sans-reception@roux-paysages.example"));
    // The reverse case: the Date header is written, but the store is given no date received.
    add(work.name, QStringLiteral("Projets/Clients/Océane"), unknownReceived, false, false);

    // Exact duplicates: same bytes, same date received.
    const Mail dup = bulkMail(promoSenders[0], promotions[1], gmailSelf, day(10),
                              QStringLiteral("doublon@news.maison-boreale.example"), true);
    // Rendered once and stored three times. Going through add() would give each copy a new salt,
    // hence another boundary in this HTML message, and the bytes would differ.
    const NewMessage dupMessage = toNew(dup, 991);
    store.addMessages(gmail.name, QStringLiteral("Newsletters"), {dupMessage, dupMessage, dupMessage});
    const Mail dup2 =
        personMail(people[1], personal[1], self, day(12), QStringLiteral("devis-v2@batiplus.example"));
    const NewMessage dup2Message = toNew(dup2, 992);
    store.addMessages(work.name, inbox, {dup2Message, dup2Message});

    // Heavy messages (above 3 MB) and old ones.
    qsizetype heavy[] = {3200000, 4100000, 6500000};
    int h = 0;
    for (const qsizetype size : heavy) {
        // The three messages are 30, 120 and 210 days old and come from three different people.
        Mail m = personMail(people[h % 8], personal[1], self, day(30 + 90 * h),
                            QStringLiteral("lourd-%1@corvelle.example").arg(h));
        m.subject = QStringLiteral("Plans et relevés (%1 Mo)").arg(size / 1000000);
        // For 3200000 this gives 2400000 bytes, which Base64 turns into 3200000 characters; the
        // line ends and the other parts come on top. Multiplying before dividing keeps the integer
        // result exact.
        m.attachmentBytes = size * 3 / 4; // base64 grows it back above the size
        // The last and largest goes to the Gmail account, the others to the work account; the
        // middle one is flagged.
        add(h == 2 ? gmail.name : work.name,
            h == 2 ? QStringLiteral("Voyages") : QStringLiteral("Projets/Interne"), m, h == 1);
        ++h;
    }
    // Ages run from 747 to 2207 days, well before the other hand-made samples; the remainder by 4
    // cycles through the notification tables.
    for (int years = 2; years <= 6; ++years) {
        Mail m =
            bulkMail(notificationSenders[years % 4], notifications[years % 4], self, day(365 * years + 17),
                     QStringLiteral("ancien-%1@corvelle.example").arg(years), false);
        add(work.name, QStringLiteral("Archives/2023"), m, years == 4);
    }

    // Sensitive subjects and flagged messages.
    Mail code = bulkMail(notificationSenders[1], notifications[1], self, day(0, 6),
                         QStringLiteral("code@compte.example"), false);
    code.subject = QStringLiteral("Votre code de sécurité : 482913");
    add(work.name, inbox, code);
    Mail tax = personMail(people[2], personal[4], gmailSelf, day(20),
                          QStringLiteral("impots@cabinet-nguyen.example"));
    tax.subject = QStringLiteral("Déclaration d'impôts 2025 – pièces manquantes");
    add(gmail.name, QStringLiteral("[Gmail]/Important"), tax, true);

    // Promotions and junk in the Gmail folders; a message in the trash and one in spam.
    add(gmail.name, QStringLiteral("[Gmail]/Spam"),
        bulkMail(promoSenders[3], promotions[0], gmailSelf, day(2),
                 QStringLiteral("spam-1@velo-express.example"), true));
    add(gmail.name, QStringLiteral("[Gmail]/Corbeille"),
        bulkMail(promoSenders[1], promotions[2], gmailSelf, day(15),
                 QStringLiteral("corbeille-1@brico-club.example"), true));
    // Repeats the Message-ID of the Base64 message in the Gmail inbox, so one identifier occurs in
    // two folders. The content is the plain template's, so a comparison of bytes tells them apart.
    add(gmail.name, QStringLiteral("[Gmail]/Tous les messages"),
        personMail(people[3], personal[5], gmailSelf, day(1), QStringLiteral("b64@gmail.example")));

    // A conversation selected in Mail: the two newest messages of the thread.
    QList<qint64> selected;
    // The ids are found through the Message-IDs the store reports, in the order it lists the
    // messages; the first message of the thread is left out.
    for (const MessageRecord& rec : store.messages(work.name, inbox)) {
        if (rec.messageId == QLatin1String("fil-2@studio-ardoise.example") ||
            rec.messageId == QLatin1String("fil-3@studio-ardoise.example"))
            selected.append(rec.id);
    }
    Selection s;
    s.application = selected;
    // A single viewer, showing the same selection as the application.
    s.viewers = {selected};
    store.setSelection(s);
}

} // namespace Corvelle::MailStandIn::SampleStore
