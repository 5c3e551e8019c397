/*
 * Pins the French text that each kind of AIError gives through description(), and the way
 * describe() picks a text for an exception. The first test is data-driven: its _data function
 * builds each error and stores the description beside the expected sentence, and the test body
 * compares the two once per row. A change of wording, punctuation or spacing in the application
 * therefore needs the same change here.
 */
#include "Core/AI/AIError.h"
#include "Core/Support/Errors.h"

#include <QtTest>

using namespace Corvelle;

// Every sentence a failed model call shows to the user, character for character.
class TestAIErrorTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this function with the test of the same name less "_data". The errors are
    // turned into text here, so the rows carry plain strings and AIError itself need not be a
    // column type.
    void description_isTheUserSentence_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        QTest::addRow("missing OpenAI key") << AIError::missingKey(AIProviderKind::openAI).description()
                                            << QStringLiteral("Aucune clé API OpenAI n'est enregistrée.");
        QTest::addRow("missing Anthropic model")
            << AIError::missingModel(AIProviderKind::anthropic).description()
            << QStringLiteral("Aucun modèle Anthropic n'est sélectionné.");
        // A missing delay and a delay of zero are different values: without one the sentence says
        // "dans un instant", while 0 is printed as a number, "dans 0 s.", in the next row.
        QTest::addRow("rate limited, no delay")
            << AIError::rateLimited(std::nullopt).description()
            << QStringLiteral("Trop de requêtes. Réessayez dans un instant.");
        QTest::addRow("rate limited, 0 s") << AIError::rateLimited(0).description()
                                           << QStringLiteral("Trop de requêtes. Réessayez dans 0 s.");
        QTest::addRow("rate limited, 30 s") << AIError::rateLimited(30).description()
                                            << QStringLiteral("Trop de requêtes. Réessayez dans 30 s.");
        QTest::addRow("model unavailable")
            << AIError::modelUnavailable(std::nullopt).description()
            << QStringLiteral("Modèle introuvable ou inaccessible avec cette clé.");
        // With a name the sentence changes its wording and quotes the model between guillemets;
        // the row above covers the form without a name.
        QTest::addRow("named model unavailable")
            << AIError::modelUnavailable(QStringLiteral("gpt-5.5")).description()
            << QStringLiteral("Le modèle « gpt-5.5 » est introuvable ou inaccessible avec cette clé.");
        // The message ends in a percent sign, which must come out as it went in: the provider's
        // text is data, not a format with placeholders.
        QTest::addRow("bad request") << AIError::badRequest(QStringLiteral("max_tokens 100%")).description()
                                     << QStringLiteral(
                                            "Requête refusée par le fournisseur : max_tokens 100%");
        QTest::addRow("server") << AIError::server(503).description()
                                << QStringLiteral(
                                       "Le fournisseur est momentanément indisponible (erreur 503).");
        // The detail is put after the colon as it stands, accents included, and no full stop is
        // added.
        QTest::addRow("network") << AIError::network(QStringLiteral("hôte introuvable")).description()
                                 << QStringLiteral("Réseau indisponible : hôte introuvable");
        QTest::addRow("invalid key")
            << AIError::invalidKey().description()
            << QStringLiteral(
                   "Clé API refusée par le fournisseur. Vérifiez qu'elle est complète et toujours active.");
        QTest::addRow("permission denied")
            << AIError::permissionDenied().description()
            << QStringLiteral("Cette clé n'a pas le droit d'effectuer cette opération.");
        QTest::addRow("quota exceeded")
            << AIError::quotaExceeded().description()
            << QStringLiteral(
                   "Crédit épuisé chez le fournisseur d'IA. Ajoutez du crédit dans sa console "
                   "(Paramètres › IA › « Facturation et crédit »), puis réessayez. Rien n'est perdu.");
        QTest::addRow("invalid response") << AIError::invalidResponse().description()
                                          << QStringLiteral("Réponse inattendue du fournisseur.");
        QTest::addRow("refused") << AIError::refused().description()
                                 << QStringLiteral("Le modèle a refusé de traiter cette demande.");
    }
    void description_isTheUserSentence()
    {
        // QFETCH finds a column by the variable's name and needs the very type given to addColumn.
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(description, expected);
    }

    // What a screen shows for any failure: an error of ours by its description (also when caught as a
    // plain exception), anything else by its own text.
    void describe_givesOurDescriptionElseTheExceptionText()
    {
        const AIError server = AIError::server(503);
        // The static type is now std::exception, so describe() has to find the AIError behind the
        // reference at run time. Otherwise it would give the what() text.
        const std::exception& caught = server;
        QCOMPARE(describe(caught), server.description());
        // An exception that is no AIError takes the other path: its what() text becomes the
        // QString, with nothing added.
        QCOMPARE(describe(std::runtime_error("disque plein")), QStringLiteral("disque plein"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file rather than in a header.
QTEST_GUILESS_MAIN(TestAIErrorTexts)
#include "tst_AIErrorTexts.moc"
