/*
 * Checks how AIHTTP::validate() turns a status, a body and a Retry-After header into an AIError,
 * and how model names are put into a URL path. The mapped() helper runs validate() and hands back
 * the thrown error as an optional, so a table row can state its outcome as one sentence. An empty
 * sentence in a row stands for success. Header-name case, the fixed error texts and URL building
 * have tests of their own.
 */
#include "Core/AI/AIError.h"
#include "Core/AI/AIHTTP.h"

#include <QTest>

using namespace Corvelle;

namespace {

HTTPResponse response(int status, QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    HTTPResponse r;
    r.statusCode = status;
    r.headers = std::move(headers);
    return r;
}

// Gives the error that validate() throws, or nothing if it accepts the response. An exception of
// another type is not caught and fails the test.
std::optional<AIError> mapped(int status, const QByteArray& body, const QByteArray& retryAfter = {},
                              std::optional<QString> model = std::nullopt)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Null and empty differ here: a null value leaves the header out, while an empty one would
    // still be sent.
    if (!retryAfter.isNull())
        headers.append({"Retry-After", retryAfter});
    try {
        AIHTTP::validate(body, response(status, headers), model);
    } catch (const AIError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

class TestAIHTTP : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows cover the edges of each status range and the cases where the body or the header
    // changes the outcome.
    void validate_mapsStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected"); // description, or empty for success

        const QByteArray none;
        // A null string, which the test passes on as no model at all. An empty but non-null string
        // would count as a model name.
        const QString noModel;
        // Success is 200 to 299: the two rows here hold its ends, and 199 and 300 just outside it
        // are reported as server errors. The body of an accepted response is not judged, so plain
        // "x" passes.
        QTest::addRow("200 passes") << 200 << QByteArray("x") << none << noModel << QString();
        QTest::addRow("299 passes") << 299 << QByteArray() << none << noModel << QString();
        QTest::addRow("199 is server")
            << 199 << QByteArray() << none << noModel
            << QStringLiteral("Le fournisseur est momentanément indisponible (erreur 199).");
        QTest::addRow("300 is server")
            << 300 << QByteArray() << none << noModel
            << QStringLiteral("Le fournisseur est momentanément indisponible (erreur 300).");
        QTest::addRow("400 with message")
            << 400 << QByteArray(R"({"error":{"message":"bad things","type":"invalid_request_error"}})")
            << none << noModel << QStringLiteral("Requête refusée par le fournisseur : bad things");
        // The body is no JSON envelope, so its text is not shown to the user; the sentence falls
        // back to "erreur" and the status.
        QTest::addRow("400 plain text") << 400 << QByteArray("oops") << none << noModel
                                        << QStringLiteral("Requête refusée par le fournisseur : erreur 400");
        // A message that is present but empty is used as it stands. The fallback "erreur 400" is
        // for an envelope that could not be read, not for an empty message.
        QTest::addRow("400 empty message")
            << 400 << QByteArray(R"({"error":{"message":""}})") << none << noModel
            << QStringLiteral("Requête refusée par le fournisseur : ");
        // A code that is a number rather than a string makes the whole envelope unreadable, so the
        // valid message "m" is dropped too and the fallback appears.
        QTest::addRow("400 numeric code voids envelope")
            << 400 << QByteArray(R"({"error":{"message":"m","code":42}})") << none << noModel
            << QStringLiteral("Requête refusée par le fournisseur : erreur 400");
        // No model is given, as when models are listed, so the sentence names none.
        QTest::addRow("404 listing") << 404 << QByteArray() << none << noModel
                                     << QStringLiteral("Modèle introuvable ou inaccessible avec cette clé.");
        QTest::addRow("404 completion names model")
            << 404 << QByteArray() << none << QStringLiteral("gpt-x")
            << QStringLiteral("Le modèle « gpt-x » est introuvable ou inaccessible avec cette clé.");
        // The code alone turns a 422 into a model error; the name in the sentence comes from the
        // caller's argument, since the body has none. With another code, as in the next row, a 422
        // is a refused request and shows the message.
        QTest::addRow("422 model_not_found")
            << 422 << QByteArray(R"({"error":{"code":"model_not_found"}})") << none << QStringLiteral("m1")
            << QStringLiteral("Le modèle « m1 » est introuvable ou inaccessible avec cette clé.");
        QTest::addRow("422 other code")
            << 422 << QByteArray(R"({"error":{"code":"other","message":"nope"}})") << none << noModel
            << QStringLiteral("Requête refusée par le fournisseur : nope");
        QTest::addRow("429 retry 12") << 429 << QByteArray() << QByteArray("12") << noModel
                                      << QStringLiteral("Trop de requêtes. Réessayez dans 12 s.");
        QTest::addRow("429 retry 0") << 429 << QByteArray() << QByteArray("0") << noModel
                                     << QStringLiteral("Trop de requêtes. Réessayez dans 0 s.");
        // Every whole number of seconds that is not negative is shown as the vendor wrote it, however
        // long; a negative one, or one too large to hold, gives no seconds.
        for (const char* shown : {"86400", "86401", "+86401", "99999999999", "9223372036854775807"})
            QTest::addRow("429 retry %s", shown)
                << 429 << QByteArray() << QByteArray(shown) << noModel
                << QStringLiteral("Trop de requêtes. Réessayez dans %1 s.")
                       .arg(QString::fromLatin1(shown).remove(QLatin1Char('+')));
        // The second value fits a signed 64-bit integer but is negative; the third is one past the
        // largest, 9223372036854775807, which the rows above still show. Both kinds keep the
        // rate-limit error and lose just the number.
        for (const char* unshown :
             {"-5", "-9223372036854775808", "9223372036854775808", "99999999999999999999999999"})
            QTest::addRow("429 retry %s", unshown)
                << 429 << QByteArray() << QByteArray(unshown) << noModel
                << QStringLiteral("Trop de requêtes. Réessayez dans un instant.");
        // The header is read as a whole number or not at all: 1.5 is not rounded to 1 or 2.
        QTest::addRow("429 fraction") << 429 << QByteArray() << QByteArray("1.5") << noModel
                                      << QStringLiteral("Trop de requêtes. Réessayez dans un instant.");
        // The value is not trimmed before it is read, so a leading space is enough to lose the
        // number.
        QTest::addRow("429 leading space") << 429 << QByteArray() << QByteArray(" 3") << noModel
                                           << QStringLiteral("Trop de requêtes. Réessayez dans un instant.");
        // The date form of the header is not converted into a delay.
        QTest::addRow("429 http date")
            << 429 << QByteArray() << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << noModel
            << QStringLiteral("Trop de requêtes. Réessayez dans un instant.");
        // Taken from AIError rather than written out; errorDescriptions_matchTheUserTexts() pins
        // the wording itself.
        const QString quota = AIError::quotaExceeded().description();
        QTest::addRow("429 type insufficient_quota")
            << 429 << QByteArray(R"({"error":{"type":"insufficient_quota"}})") << none << noModel << quota;
        // The type is looked at even when a code is present: "x" says nothing of a quota, but the
        // type makes this an exhausted quota and not a rate limit.
        QTest::addRow("429 other code, quota type")
            << 429 << QByteArray(R"({"error":{"code":"x","type":"insufficient_quota"}})") << none << noModel
            << quota;
        // For 402 the status decides alone. The code in the body would mean a missing model under
        // 422 and has no effect here.
        QTest::addRow("402 whatever envelope")
            << 402 << QByteArray(R"({"error":{"code":"model_not_found"}})") << none << noModel << quota;
        // Likewise for 401: the quota code in the body must not hide that the key was refused.
        QTest::addRow("401 any body") << 401 << QByteArray(R"({"error":{"code":"insufficient_quota"}})")
                                      << none << noModel << AIError::invalidKey().description();
        QTest::addRow("403") << 403 << QByteArray() << none << noModel
                             << AIError::permissionDenied().description();
        for (int status : {500, 503, 529}) {
            QTest::addRow("%d", status)
                << status << QByteArray() << none << noModel
                << QStringLiteral("Le fournisseur est momentanément indisponible (erreur %1).").arg(status);
        }
    }
    void validate_mapsStatuses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, model);
        QFETCH(QString, expected);
        // A null model becomes nullopt. This keeps the 404 row without a model apart from the one
        // that names "gpt-x".
        const auto error =
            mapped(status, body, retryAfter, model.isNull() ? std::nullopt : std::optional(model));
        if (expected.isEmpty()) {
            QVERIFY(!error);
        } else {
            // QVERIFY leaves the function when it fails, so the next line never reads an empty
            // optional.
            QVERIFY(error);
            QCOMPARE(error->description(), expected);
        }
    }

    // mapped() writes the header name in its usual spelling, so this test builds its own response.
    // The lambda is called on the spot and turns the exception into an optional, as mapped() does.
    void validate_retryAfterHeaderNameIsCaseInsensitive()
    {
        const auto error = [] {
            try {
                AIHTTP::validate({}, response(429, {{"rEtRy-AfTeR", "7"}}), std::nullopt);
            } catch (const AIError& e) {
                return std::optional(e);
            }
            return std::optional<AIError>();
        }();
        QVERIFY(error);
        // Compares the errors themselves, so the kind and the seconds must both match, not just
        // the sentence.
        QCOMPARE(*error, AIError::rateLimited(7));
    }

    void errorDescriptions_matchTheUserTexts()
    {
        QCOMPARE(AIError::missingKey(AIProviderKind::anthropic).description(),
                 QStringLiteral("Aucune clé API Anthropic n'est enregistrée."));
        QCOMPARE(AIError::missingModel(AIProviderKind::openAI).description(),
                 QStringLiteral("Aucun modèle OpenAI n'est sélectionné."));
        QCOMPARE(AIError::network(QStringLiteral("down")).description(),
                 QStringLiteral("Réseau indisponible : down"));
        QCOMPARE(AIError::invalidResponse().description(),
                 QStringLiteral("Réponse inattendue du fournisseur."));
        QCOMPARE(AIError::refused().description(),
                 QStringLiteral("Le modèle a refusé de traiter cette demande."));
        QCOMPARE(AIError::quotaExceeded().description(),
                 QStringLiteral(
                     "Crédit épuisé chez le fournisseur d'IA. Ajoutez du crédit dans sa console "
                     "(Paramètres › IA › « Facturation et crédit »), puis réessayez. Rien n'est perdu."));
        // An unknown delay must not equal a delay of zero, since the two show different sentences.
        QVERIFY(AIError::rateLimited(std::nullopt) != AIError::rateLimited(0));
    }

    // A model name is outside text and may hold characters that mean something in a URL. It has to
    // stay one path segment.
    void modelPath_isOnePercentEncodedSegment()
    {
        // The slash, question mark, hash and space become %2F, %3F, %23 and %20. The dots need no
        // escape: without a bare slash beside them, ".." is no step up.
        QCOMPARE(AIHTTP::modelPath(QStringLiteral("a/../b?c#d e")),
                 QStringLiteral("v1/models/a%2F..%2Fb%3Fc%23d%20e"));
        // The base ends in a slash and the path begins without one, so the result has exactly one
        // between them. "../x" becomes "..%2Fx" and stays below v1/models.
        const QUrl url = AIHTTP::endpoint(QUrl(QStringLiteral("https://api.example.com/")),
                                          AIHTTP::modelPath(QStringLiteral("../x")));
        // FullyEncoded gives the escapes as they stand in the URL, which is what this test is
        // about.
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://api.example.com/v1/models/..%2Fx"));
    }
};

QTEST_GUILESS_MAIN(TestAIHTTP)
#include "tst_AIHTTP.moc"
