/*
 * Pins what the two vendor clients put on the wire and how they read the answers. Most tests queue
 * canned replies in a fake transport, run one client call to its end through a helper that turns a
 * thrown AIError into a value, then compare that value and the recorded requests. The tests about
 * object lifetime use a loopback server and the real transport instead, because they need a call
 * that is truly suspended while its client is destroyed. Replies are consumed in the order they
 * were queued, so a test that makes several calls must queue them in call order.
 */
#include "Core/AI/AIError.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "support/AwaitTask.h"
#include "support/FakeTransport.h"
#include "support/LoopbackHttpServer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace Corvelle;

namespace {

const QUrl base(QStringLiteral("https://api.example.test/"));

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// Runs the task to its end and gives back either its value or the AIError it threw, so a test can
// compare errors with QCOMPARE. Other exceptions are not caught and fail the test.
template <typename T> std::variant<T, AIError> outcome(QCoro::Task<T> task)
{
    try {
        return Testing::await(std::move(task));
    } catch (const AIError& e) {
        return e;
    }
}

// The counterpart of outcome for tasks without a value: void cannot be a variant alternative, so
// an empty optional stands for success.
std::optional<AIError> errorOf(QCoro::Task<void> task)
{
    try {
        Testing::await(std::move(task));
    } catch (const AIError& e) {
        return e;
    }
    return std::nullopt;
}

// It has to return an error, and QVERIFY can only leave a function that returns nothing. A wrong
// outcome therefore ends the whole test run through qFatal, not just the current row.
template <typename T> AIError expectError(const std::variant<T, AIError>& v)
{
    if (!std::holds_alternative<AIError>(v))
        qFatal("expected an error");
    return std::get<AIError>(v);
}

// The fixed values "m", "s", "c" and 10 reappear literally in the expected bodies of both vendors,
// so changing one here means changing those tables too.
AIRequest request(std::optional<QString> effort = std::nullopt, std::optional<QString> schema = std::nullopt)
{
    AIRequest r;
    r.model = QStringLiteral("m");
    r.system = QStringLiteral("s");
    r.untrustedContent = QStringLiteral("c");
    r.maxOutputTokens = 10;
    r.effort = std::move(effort);
    r.jsonSchema = std::move(schema);
    // Set even without a schema: the plain rows show that the name alone adds nothing to a body.
    r.schemaName = QStringLiteral("analyse_email");
    return r;
}

// A table's null text stands for none.
std::optional<QString> orNone(const QString& text)
{
    // Only a null string becomes "none". An empty but non-null string would go through as a value,
    // so tables must write QString() to leave a part out.
    return text.isNull() ? std::nullopt : std::optional(text);
}

// The columns of an answer table: the body answered, then the text and truncation expected, or the
// error (`none` when a response is expected; the text is then null).
const std::optional<AIError> none;
const std::optional<AIError> refused = AIError::refused();
const std::optional<AIError> invalidResponse = AIError::invalidResponse();
// Rows must supply the four values in exactly this order. QFETCH in answerRow looks them up by
// these names, so names and types have to agree in both places.
void addAnswerColumns()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<std::optional<AIError>>("error");
}

// Answers the row's body with a provider of type P over `transport` and checks the row's error, or
// the text and truncation of the response, which is left in `response` for the vendor's own checks.
template <typename P>
void answerRow(const std::shared_ptr<FakeTransport>& transport, std::optional<AIResponse>& response)
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(bool, truncated);
    QFETCH(std::optional<AIError>, error);
    // The status is 200 in every row, so an expected error can only come from reading the body.
    transport->enqueue(200, body);
    P provider(transport, base);
    const auto result = outcome(provider.complete(request(), QStringLiteral("k"), {}));
    if (error) {
        QCOMPARE(expectError(result), *error);
        // An error row ends here with `response` still empty, which is how the callers know to
        // skip their own checks.
        return;
    }
    // When this or a later check fails, it returns from this helper only, not from the test.
    // Callers must ask QTest::currentTestFailed() before going on.
    QVERIFY(std::holds_alternative<AIResponse>(result));
    response = std::get<AIResponse>(result);
    QCOMPARE(response->text, text);
    QCOMPARE(response->truncated, truncated);
}

// Builds one page of models numbered from `from`. For example from 100 with count 100 gives m100
// to m199 and, when asked for, last_id "m199", the id of the last entry.
QByteArray anthropicPage(int from, int count, bool hasMore, bool withLastId)
{
    QByteArray data;
    for (int i = from; i < from + count; ++i) {
        if (!data.isEmpty())
            data += ',';
        data +=
            "{\"id\":\"m" + QByteArray::number(i) + "\",\"display_name\":\"M" + QByteArray::number(i) + "\"}";
    }
    QByteArray out = "{\"data\":[" + data + "],\"has_more\":" + (hasMore ? "true" : "false");
    if (withLastId)
        out += ",\"last_id\":\"m" + QByteArray::number(from + count - 1) + "\"";
    return out + "}";
}

} // namespace

class TestProviders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- Anthropic -------------------------------------------------------------------------------

    void anthropicBody_keysSortedAndOutputConfigOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("effort");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QByteArray>("expected");
        // Ends after a comma with the object still open, so each row completes it. The bodies are
        // compared byte by byte, which makes the alphabetical key order part of the check:
        // output_config falls between model and system.
        const QByteArray head = R"({"max_tokens":10,"messages":[{"content":"c","role":"user"}],"model":"m",)";
        QTest::addRow("plain") << QString() << QString() << head + R"("system":"s"})";
        QTest::addRow("effort only") << QStringLiteral("low") << QString()
                                     << head + R"("output_config":{"effort":"low"},"system":"s"})";
        // A schema that does not parse is left out without an error, and since nothing else needs
        // output_config, that key is absent as well.
        QTest::addRow("broken schema dropped")
            << QString() << QStringLiteral("{nope") << head + R"("system":"s"})";
        QTest::addRow("effort and schema")
            << QStringLiteral("low") << QStringLiteral(R"({"type":"object"})")
            << head +
                   R"("output_config":{"effort":"low","format":{"schema":{"type":"object"},"type":"json_schema"}},"system":"s"})";
    }
    void anthropicBody_keysSortedAndOutputConfigOnlyWhenNeeded()
    {
        QFETCH(QString, effort);
        QFETCH(QString, schema);
        QFETCH(QByteArray, expected);
        // The table holds plain strings, so the conversion to optionals happens here; without it
        // the null cells would count as an empty effort and an empty schema.
        const auto r = request(orNone(effort), orNone(schema));
        QCOMPARE(AnthropicProvider::body(r), expected);
    }

    void anthropicComplete_sendsTheVendorRequest()
    {
        auto transport = std::make_shared<FakeTransport>();
        transport->enqueue(
            200,
            R"({"model":"claude-x","content":[{"type":"text","text":"Hi"}],"usage":{"input_tokens":3,"output_tokens":4}})");
        AnthropicProvider provider(transport, base);
        const auto result = outcome(provider.complete(request(), QStringLiteral("key-1"), {}));
        QVERIFY(std::holds_alternative<AIResponse>(result));
        const AIResponse response = std::get<AIResponse>(result);
        QCOMPARE(response.text, QStringLiteral("Hi"));
        QCOMPARE(response.model, QStringLiteral("claude-x"));
        QCOMPARE(response.provider, AIProviderKind::anthropic);
        QCOMPARE(response.usage, (AIUsage{3, 4}));
        QVERIFY(!response.truncated);

        QCOMPARE(transport->requests.size(), 1);
        const HTTPRequest& sent = transport->requests.first();
        QCOMPARE(sent.url.toString(), QStringLiteral("https://api.example.test/v1/messages"));
        QCOMPARE(sent.method, QByteArray("POST"));
        // The headers are a list and not a map, so this pins their order as well as their values,
        // and that no other header is sent.
        QCOMPARE(sent.headers, (Headers{{"x-api-key", "key-1"},
                                        {"anthropic-version", "2026-10-21"},
                                        {"Content-Type", "application/json"}}));
        QCOMPARE(sent.timeoutSeconds, 60);
        // The exact bytes are pinned by the body table above, so here it is enough that the same
        // encoding is what gets sent.
        QCOMPARE(sent.body, AnthropicProvider::body(request()));
    }

    void anthropicComplete_answers_data()
    {
        addAnswerColumns();
        // The body holds a usable text block, yet the stop reason decides: the partial text must
        // not pass as an answer.
        QTest::addRow("refusal beats text")
            << QByteArray(R"({"model":"x","content":[{"type":"text","text":"t"}],"stop_reason":"refusal"})")
            << QString() << false << refused;
        // The texts "a" and "b" are joined with nothing between them, and the thinking block in
        // the middle is skipped. The stop reason sets the truncated flag but does not turn the
        // answer into an error.
        QTest::addRow("max_tokens truncates")
            << QByteArray(
                   R"({"model":"x","content":[{"type":"text","text":"a"},{"type":"thinking"},{"type":"text","text":"b"}],"stop_reason":"max_tokens"})")
            << QStringLiteral("ab") << true << none;
        QTest::addRow("end_turn")
            << QByteArray(R"({"model":"x","content":[{"type":"text","text":"a"}],"stop_reason":"end_turn"})")
            << QStringLiteral("a") << false << none;
        QTest::addRow("only other blocks") << QByteArray(R"({"model":"x","content":[{"type":"tool_use"}]})")
                                           << QString() << false << invalidResponse;
        // A text block lacking its text makes the answer invalid; it is not read as an empty
        // string.
        QTest::addRow("text block without text") << QByteArray(R"({"model":"x","content":[{"type":"text"}]})")
                                                 << QString() << false << invalidResponse;
        QTest::addRow("missing model") << QByteArray(R"({"content":[{"type":"text","text":"a"}]})")
                                       << QString() << false << invalidResponse;
        QTest::addRow("missing content")
            << QByteArray(R"({"model":"x"})") << QString() << false << invalidResponse;
        QTest::addRow("not json") << QByteArray("<html>") << QString() << false << invalidResponse;
        // The text could be used here, but the token count "3" is a string. A field of the wrong
        // type fails the whole response, whereas an absent usage is accepted, as the rows above
        // show.
        QTest::addRow("usage tokens of wrong type")
            << QByteArray(
                   R"({"model":"x","content":[{"type":"text","text":"a"}],"usage":{"input_tokens":"3"}})")
            << QString() << false << invalidResponse;
    }
    void anthropicComplete_answers()
    {
        std::optional<AIResponse> response;
        answerRow<AnthropicProvider>(std::make_shared<FakeTransport>(), response);
        // Without this, the usage check could add a second failure to a row that already failed
        // inside answerRow.
        if (QTest::currentTestFailed())
            return;
        if (response)
            QCOMPARE(response->usage, AIUsage{});
    }

    void anthropicListModels_pagesUpToTenAndFallsBackToId()
    {
        auto transport = std::make_shared<FakeTransport>();
        // Eleven pages are queued, all claiming that more follow. Since the queue would not run
        // dry at the tenth, it is the client's own limit that stops the listing: 10 pages of 100
        // give 1000 models.
        for (int page = 0; page < 11; ++page)
            transport->enqueue(200, anthropicPage(page * 100, 100, true, true));
        AnthropicProvider provider(transport, base);
        const auto result = outcome(provider.listModels(QStringLiteral("k"), {}));
        QVERIFY(std::holds_alternative<QList<AIModelInfo>>(result));
        QCOMPARE(std::get<QList<AIModelInfo>>(result).size(), 1000);
        QCOMPARE(transport->requests.size(), 10);
        QCOMPARE(transport->requests.at(0).url.query(), QStringLiteral("limit=100"));
        // The first page holds m0 to m99, so its last_id, m99, becomes the cursor of the second
        // request.
        QCOMPARE(transport->requests.at(1).url.query(), QStringLiteral("limit=100&after_id=m99"));
        QCOMPARE(transport->requests.at(0).method, QByteArray("GET"));

        auto short_ = std::make_shared<FakeTransport>();
        // The page claims that more follow but gives no last_id. With no cursor to continue from,
        // the listing ends normally after one request. The first model has no display_name, so its
        // id is used as its name.
        short_->enqueue(200, R"({"data":[{"id":"a"},{"id":"b","display_name":"B"}],"has_more":true})");
        AnthropicProvider provider2(short_, base);
        const auto models =
            std::get<QList<AIModelInfo>>(outcome(provider2.listModels(QStringLiteral("k"), {})));
        QCOMPARE(models, (QList<AIModelInfo>{{QStringLiteral("a"), QStringLiteral("a")},
                                             {QStringLiteral("b"), QStringLiteral("B")}}));
        QCOMPARE(short_->requests.size(), 1);
    }

    // Every page is asked after a suspension: the listing must not need the client value that started it.
    void anthropicListModels_clientGoneBetweenPages_listsEveryPage()
    {
        LoopbackHttpServer server;
        // The route gives the same two models each time, always with has_more and last_id "m1".
        // The listing goes on until the limit of ten pages, which gives the 20 models and 10
        // requests checked below.
        server.setRoute("/v1/models", {200, {}, anthropicPage(0, 2, true, true)});
        // The test keeps no reference to the transport, so once the provider is reset the running
        // task must itself keep alive what it still needs.
        auto provider =
            std::make_unique<AnthropicProvider>(std::make_shared<URLSessionTransport>(), server.baseUrl());
        auto task = provider->listModels(QStringLiteral("k"), {});
        // Makes sure the task is really waiting for the network. Had it already finished,
        // resetting the client would prove nothing.
        QVERIFY(!task.isReady());
        provider.reset();
        const auto result = outcome(std::move(task));
        QVERIFY(std::holds_alternative<QList<AIModelInfo>>(result));
        QCOMPARE(std::get<QList<AIModelInfo>>(result).size(), 20);
        QCOMPARE(server.received.size(), 10);
    }

    void anthropicListModels_aFailingPageFailsTheWholeListing()
    {
        auto transport = std::make_shared<FakeTransport>();
        transport->enqueue(200, anthropicPage(0, 100, true, true));
        // The 100 models of the first page are dropped with the error. A caller never gets a
        // partial list that looks complete.
        transport->enqueue(500, {});
        AnthropicProvider provider(transport, base);
        QCOMPARE(expectError(outcome(provider.listModels(QStringLiteral("k"), {}))), AIError::server(500));
    }

    // The cursor is the vendor's own text: it must come back exactly, whatever it holds.
    void anthropicListModels_cursorGoesOutAsOneValue_data()
    {
        QTest::addColumn<QString>("cursor");
        // The percent sign itself must be escaped, going out as m%252B1. Sent unchanged, the text
        // would be read by the server as "m+1".
        QTest::addRow("percent sequence") << QStringLiteral("m%2B1");
        QTest::addRow("plus") << QStringLiteral("m+1");
        // Unescaped, this would split into a cursor "m" and a second limit parameter.
        QTest::addRow("ampersand and equals") << QStringLiteral("m&limit=1");
        QTest::addRow("all of them and a space") << QStringLiteral("a%2B+b&c=d e");
    }
    void anthropicListModels_cursorGoesOutAsOneValue()
    {
        QFETCH(QString, cursor);
        // Built through QJsonObject so that the cursor is escaped correctly for JSON and reaches
        // the client exactly as the table has it.
        const QJsonObject firstPage{
            {QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("a")}}}},
            {QStringLiteral("has_more"), true},
            {QStringLiteral("last_id"), cursor},
        };
        auto transport = std::make_shared<FakeTransport>();
        transport->enqueue(200, QJsonDocument(firstPage).toJson(QJsonDocument::Compact));
        transport->enqueue(200, R"({"data":[{"id":"b"}],"has_more":false})");
        AnthropicProvider provider(transport, base);
        const auto result = outcome(provider.listModels(QStringLiteral("k"), {}));
        QVERIFY(std::holds_alternative<QList<AIModelInfo>>(result));
        QCOMPARE(transport->requests.size(), 2);
        // What goes on the wire, read back as a server reads a query ("+" is a space there).
        QList<std::pair<QString, QString>> items;
        // The fully encoded form is needed, since a decoded one could hide whether a character was
        // escaped when sent.
        const QByteArray sent = transport->requests.at(1).url.query(QUrl::FullyEncoded).toLatin1();
        for (const QByteArray& item : sent.split('&')) {
            const qsizetype equals = item.indexOf('=');
            auto decode = [](QByteArray text) {
                // Plus signs become spaces before the percent sequences are decoded. In the other
                // order a correctly sent %2B would first turn into "+" and then wrongly into a
                // space.
                return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
            };
            items.append({decode(item.left(equals)), decode(item.mid(equals + 1))});
        }
        // Comparing the whole list also shows that the cursor added no extra parameter and that
        // limit still comes first.
        QCOMPARE(items, (QList<std::pair<QString, QString>>{{QStringLiteral("limit"), QStringLiteral("100")},
                                                            {QStringLiteral("after_id"), cursor}}));
    }

    void anthropicVerifyAccess_pathsAndModelInError()
    {
        auto transport = std::make_shared<FakeTransport>();
        transport->enqueue(404, {});
        transport->enqueue(404, {});
        AnthropicProvider provider(transport, base);
        // The slash and the space are escaped in the path, but the error carries the model name as
        // the caller wrote it.
        QCOMPARE(*errorOf(provider.verifyAccess(QStringLiteral("k"), QStringLiteral("claude/x y"), {})),
                 AIError::modelUnavailable(QStringLiteral("claude/x y")));
        // With no model to ask for, access is checked by listing a single model, and the same 404
        // then gives an error without a name.
        QCOMPARE(*errorOf(provider.verifyAccess(QStringLiteral("k"), std::nullopt, {})),
                 AIError::modelUnavailable(std::nullopt));
        // The default form of QUrl::toString shows an escaped space as a plain one, so the encoded
        // form is requested to see the %20.
        QCOMPARE(transport->requests.at(0).url.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://api.example.test/v1/models/claude%2Fx%20y"));
        QCOMPARE(transport->requests.at(1).url.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://api.example.test/v1/models?limit=1"));
    }

    // --- OpenAI ----------------------------------------------------------------------------------

    void openAIBody_keysSortedStoreFalseOptionalParts_data()
    {
        QTest::addColumn<QString>("effort");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QByteArray>("expected");
        // Left open like the Anthropic head. Here "reasoning" sorts before "store" and "text"
        // after it, so the optional parts land on both sides of the fixed one.
        const QByteArray head = R"({"input":"c","instructions":"s","max_output_tokens":10,"model":"m",)";
        QTest::addRow("plain") << QString() << QString() << head + R"("store":false})";
        QTest::addRow("broken schema") << QString() << QStringLiteral("nope") << head + R"("store":false})";
        // Sorting applies to nested objects too: inside "format" the order is name, schema,
        // strict, type. This is also the row where the schema name of the request appears.
        QTest::addRow("everything")
            << QStringLiteral("low") << QStringLiteral(R"({"type":"object"})")
            << head +
                   R"("reasoning":{"effort":"low"},"store":false,"text":{"format":{"name":"analyse_email","schema":{"type":"object"},"strict":true,"type":"json_schema"}}})";
    }
    void openAIBody_keysSortedStoreFalseOptionalParts()
    {
        QFETCH(QString, effort);
        QFETCH(QString, schema);
        QFETCH(QByteArray, expected);
        const auto r = request(orNone(effort), orNone(schema));
        QCOMPARE(OpenAIProvider::body(r), expected);
    }

    void openAIListModels_dropsNonTextAndSortsNewestFirstStably()
    {
        auto transport = std::make_shared<FakeTransport>();
        // text-embedding-3, tts-1 and gpt-4o-search-preview are left out, although their dates
        // would put them first. Of the rest gpt-b (7) leads, gpt-a and gpt-c (both 5) keep the
        // order they arrived in, GPT-TTS-LOUD (1) follows, and the model without a date comes
        // last.
        transport->enqueue(200, R"({"data":[
            {"id":"text-embedding-3","created":9},
            {"id":"gpt-a","created":5},
            {"id":"no-created"},
            {"id":"gpt-b","created":7},
            {"id":"gpt-c","created":5},
            {"id":"tts-1","created":8},
            {"id":"gpt-4o-search-preview","created":9},
            {"id":"GPT-TTS-LOUD","created":1}]})");
        OpenAIProvider provider(transport, base);
        const auto models =
            std::get<QList<AIModelInfo>>(outcome(provider.listModels(QStringLiteral("k"), {})));
        QStringList ids;
        for (const auto& m : models) {
            ids << m.id;
            QCOMPARE(m.displayName, m.id);
        }
        QCOMPARE(ids, (QStringList{QStringLiteral("gpt-b"), QStringLiteral("gpt-a"), QStringLiteral("gpt-c"),
                                   QStringLiteral("GPT-TTS-LOUD"), QStringLiteral("no-created")}));
        // A listing carries the authorization header alone; it has no body, so no content type is
        // sent.
        QCOMPARE(transport->requests.first().headers, (Headers{{"Authorization", "Bearer k"}}));
        QCOMPARE(transport->requests.first().url.toString(),
                 QStringLiteral("https://api.example.test/v1/models"));
    }

    void openAIComplete_answers_data()
    {
        addAnswerColumns();
        // The text "zz" belongs to a reasoning item and must not leak into the answer; the two
        // parts of the message are joined to "ab".
        QTest::addRow("reasoning then two parts")
            << QByteArray(
                   R"({"model":"g","output":[{"type":"reasoning","content":[{"type":"reasoning_text","text":"zz"}]},{"type":"message","content":[{"type":"output_text","text":"a"},{"type":"output_text","text":"b"}]}]})")
            << QStringLiteral("ab") << false << none;
        // One refusal part in a message outweighs the text beside it, so "a" is not returned.
        QTest::addRow("refusal part")
            << QByteArray(
                   R"({"model":"g","output":[{"type":"message","content":[{"type":"output_text","text":"a"},{"type":"refusal","refusal":"no"}]}]})")
            << QString() << false << refused;
        // The part type alone does not decide: the refusal sits in an item that is not a message
        // and therefore has no effect.
        QTest::addRow("refusal outside message ignored")
            << QByteArray(
                   R"({"model":"g","output":[{"type":"other","content":[{"type":"refusal"}]},{"type":"message","content":[{"type":"output_text","text":"a"}]}]})")
            << QStringLiteral("a") << false << none;
        QTest::addRow("max_output_tokens")
            << QByteArray(
                   R"({"model":"g","output":[{"type":"message","content":[{"type":"output_text","text":"a"}]}],"incomplete_details":{"reason":"max_output_tokens"}})")
            << QStringLiteral("a") << true << none;
        // Only the token limit counts as truncation. With another reason the text is returned with
        // the flag unset.
        QTest::addRow("other incomplete reason")
            << QByteArray(
                   R"({"model":"g","output":[{"type":"message","content":[{"type":"output_text","text":"a"}]}],"incomplete_details":{"reason":"content_filter"}})")
            << QStringLiteral("a") << false << none;
        // Being truncated does not excuse an empty answer: without text the response is invalid,
        // just as in the next row.
        QTest::addRow("truncated without text")
            << QByteArray(R"({"model":"g","output":[],"incomplete_details":{"reason":"max_output_tokens"}})")
            << QString() << false << invalidResponse;
        QTest::addRow("empty output")
            << QByteArray(R"({"model":"g","output":[]})") << QString() << false << invalidResponse;
        QTest::addRow("commentary then final answer: the final answer only")
            << QByteArray(
                   R"({"model":"g","output":[{"type":"message","phase":"commentary","content":[{"type":"output_text","text":"Je lis le message. "}]},{"type":"reasoning","content":[]},{"type":"message","phase":"final_answer","content":[{"type":"output_text","text":"Voici la réponse."}]}]})")
            << QStringLiteral("Voici la réponse.") << false << none;
        // Commentary is not used as a fallback when no final answer follows, so nothing is left to
        // return.
        QTest::addRow("commentary only is no answer")
            << QByteArray(
                   R"({"model":"g","output":[{"type":"message","phase":"commentary","content":[{"type":"output_text","text":"Je lis."}]}]})")
            << QString() << false << invalidResponse;
        // A message with a null phase is read like one that has no phase at all, as in the rows
        // above, and its text counts.
        QTest::addRow("null phase counts as none")
            << QByteArray(
                   R"({"model":"g","output":[{"type":"message","phase":null,"content":[{"type":"output_text","text":"a"}]}]})")
            << QStringLiteral("a") << false << none;
        QTest::addRow("message without content")
            << QByteArray(R"({"model":"g","output":[{"type":"message"}]})") << QString() << false
            << invalidResponse;
    }
    void openAIComplete_answers()
    {
        const auto transport = std::make_shared<FakeTransport>();
        std::optional<AIResponse> response;
        answerRow<OpenAIProvider>(transport, response);
        if (QTest::currentTestFailed())
            return;
        if (response)
            QCOMPARE(response->provider, AIProviderKind::openAI);
        // Checked for error rows too: even when the answer is refused or invalid, the request had
        // gone out to the expected endpoint.
        QCOMPARE(transport->requests.first().url.toString(),
                 QStringLiteral("https://api.example.test/v1/responses"));
    }

    // The answer is decoded after a suspension: the completion must not need the client value either.
    void complete_clientGoneWhileWaiting_stillAnswers_data()
    {
        QTest::addColumn<bool>("anthropic");
        QTest::addRow("Anthropic") << true;
        QTest::addRow("OpenAI") << false;
    }
    void complete_clientGoneWhileWaiting_stillAnswers()
    {
        QFETCH(bool, anthropic);
        LoopbackHttpServer server;
        // Both routes are set for both rows, so only the client's type decides which one is used.
        server.setRoute("/v1/messages",
                        {200, {}, R"({"model":"m","content":[{"type":"text","text":"ok"}]})"});
        server.setRoute(
            "/v1/responses",
            {200,
             {},
             R"({"model":"m","output":[{"type":"message","content":[{"type":"output_text","text":"ok"}]}]})"});
        auto transport = std::make_shared<URLSessionTransport>();
        std::unique_ptr<AIProvider> provider;
        if (anthropic)
            provider = std::make_unique<AnthropicProvider>(transport, server.baseUrl());
        else
            provider = std::make_unique<OpenAIProvider>(transport, server.baseUrl());
        // Gives up the test's own reference. Otherwise it would keep the transport alive after the
        // client is gone and hide a task that depends on the client for it.
        transport.reset();
        auto task = provider->complete(request(), QStringLiteral("k"), {});
        // The call must still be waiting at this point, so that decoding the answer happens after
        // the client has been destroyed.
        QVERIFY(!task.isReady());
        provider.reset();
        const AIResponse response = Testing::await(std::move(task));
        QCOMPARE(response.text, QStringLiteral("ok"));
        QCOMPARE(response.provider, anthropic ? AIProviderKind::anthropic : AIProviderKind::openAI);
    }

    void openAIVerifyAccess_paths()
    {
        auto transport = std::make_shared<FakeTransport>();
        // The body is not JSON, yet the check succeeds: for access the status is enough and the
        // body is not parsed.
        transport->enqueue(200, "ignored");
        transport->enqueue(401, {});
        OpenAIProvider provider(transport, base);
        QVERIFY(!errorOf(provider.verifyAccess(QStringLiteral("k"), std::nullopt, {})));
        // The 401 speaks about the key, so the error is invalidKey and does not name the model,
        // unlike the 404 case of the other client.
        QCOMPARE(*errorOf(provider.verifyAccess(QStringLiteral("k"), QStringLiteral("gpt/5"), {})),
                 AIError::invalidKey());
        QCOMPARE(transport->requests.at(0).url.toString(),
                 QStringLiteral("https://api.example.test/v1/models"));
        QCOMPARE(transport->requests.at(1).url.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://api.example.test/v1/models/gpt%2F5"));
    }

    // --- Both ------------------------------------------------------------------------------------

    void keyWithControlCharacter_failsAsInvalidKeyWithoutARequest_data()
    {
        QTest::addColumn<QString>("key");
        // Put unchanged into a header, the line feed would end it and turn the rest of the key
        // into a header of its own.
        QTest::addRow("line feed") << QStringLiteral("sk-1\nX-Evil: 1");
        QTest::addRow("carriage return") << QStringLiteral("sk-1\r");
        QTest::addRow("tab") << QStringLiteral("sk\t1");
        QTest::addRow("nul") << QString(QStringLiteral("sk") + QChar(0) + QStringLiteral("1"));
        // U+2028 is not an ASCII control character, so a check limited to codes below 32 would let
        // this key through.
        QTest::addRow("line separator") << QString(QStringLiteral("sk") + QChar(0x2028));
    }
    void keyWithControlCharacter_failsAsInvalidKeyWithoutARequest()
    {
        QFETCH(QString, key);
        auto transport = std::make_shared<FakeTransport>();
        AnthropicProvider anthropic(transport, base);
        OpenAIProvider openAI(transport, base);
        // The four calls cover a completion, an access check and a listing across both clients. No
        // answer is queued, and the empty request list at the end shows that the key was refused
        // before anything was sent.
        QCOMPARE(expectError(outcome(anthropic.complete(request(), key, {}))), AIError::invalidKey());
        QCOMPARE(expectError(outcome(openAI.complete(request(), key, {}))), AIError::invalidKey());
        QCOMPARE(*errorOf(anthropic.verifyAccess(key, std::nullopt, {})), AIError::invalidKey());
        QCOMPARE(expectError(outcome(openAI.listModels(key, {}))), AIError::invalidKey());
        QVERIFY(transport->requests.isEmpty());
    }

    // As a path segment these would reach another endpoint: no request leaves.
    void modelThatIsNotAPathSegment_failsWithoutARequest_data()
    {
        QTest::addColumn<QString>("model");
        // Given to verifyAccess as an empty string and not as std::nullopt. It therefore means a
        // model with an empty name, which is an error, and not the check without a model.
        QTest::addRow("empty") << QString();
        QTest::addRow("dot") << QStringLiteral(".");
        // Resolved as a path, v1/models/.. would lead up to v1/. Percent-encoding cannot help,
        // because dots are not escaped, so the name has to be refused.
        QTest::addRow("two dots") << QStringLiteral("..");
    }
    void modelThatIsNotAPathSegment_failsWithoutARequest()
    {
        QFETCH(QString, model);
        auto transport = std::make_shared<FakeTransport>();
        AnthropicProvider anthropic(transport, base);
        OpenAIProvider openAI(transport, base);
        QCOMPARE(*errorOf(anthropic.verifyAccess(QStringLiteral("k"), model, {})),
                 AIError::modelUnavailable(model));
        QCOMPARE(*errorOf(openAI.verifyAccess(QStringLiteral("k"), model, {})),
                 AIError::modelUnavailable(model));
        QVERIFY(transport->requests.isEmpty());
    }

    void baseURLWithPath_keepsItsPath()
    {
        auto transport = std::make_shared<FakeTransport>();
        transport->enqueue(200, R"({"data":[]})");
        // The base has a path but no trailing slash. Ordinary relative resolution would replace
        // "proxy" and ask for /v1/models, so the client has to join the paths itself.
        OpenAIProvider provider(transport, QUrl(QStringLiteral("http://127.0.0.1:9/proxy")));
        // An empty model list counts as a successful answer, not as an invalid response.
        QVERIFY(std::holds_alternative<QList<AIModelInfo>>(
            outcome(provider.listModels(QStringLiteral("k"), {}))));
        QCOMPARE(transport->requests.first().url.toString(),
                 QStringLiteral("http://127.0.0.1:9/proxy/v1/models"));
    }
};

// As a test without a GUI it runs on QCoreApplication, which supplies the event loop that the
// loopback tests need. The moc include below must stay, since the Q_OBJECT class is defined in
// this source.
QTEST_GUILESS_MAIN(TestProviders)
#include "tst_Providers.moc"
