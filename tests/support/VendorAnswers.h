#pragma once

// The model vendors' successful answers as their JSON bodies, for fake vendors on the loopback server.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace VendorAnswers {

struct Usage
{
    int input = 100;
    int output = 20;
};

// The fields of a triage analysis a vendor gives, by default a client waiting for a reply today.
struct Analysis
{
    QString nature = QStringLiteral("clientRequest");
    QString action = QStringLiteral("reply");
    QString urgency = QStringLiteral("today");
    QString reason = QStringLiteral("Le client attend une réponse.");
    QString summary = QStringLiteral("Une demande de client.");
};

// The analysis as the JSON text of the vendor's answer.
inline QString analysisText(const Analysis& analysis = {})
{
    const QJsonObject o{
        {QStringLiteral("nature"), analysis.nature},   {QStringLiteral("action"), analysis.action},
        {QStringLiteral("urgency"), analysis.urgency}, {QStringLiteral("reason"), analysis.reason},
        {QStringLiteral("reason_quote"), QString()},   {QStringLiteral("summary"), analysis.summary},
        {QStringLiteral("uncertainty"), QString()},    {QStringLiteral("confidence"), 0.9}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// An Anthropic Messages answer whose only text block is `text`, ended normally.
inline QByteArray anthropic(const QString& text, const QString& model = QStringLiteral("claude-sonnet-5"),
                            Usage usage = {})
{
    const QJsonObject o{
        {QStringLiteral("model"), model},
        {QStringLiteral("stop_reason"), QStringLiteral("end_turn")},
        {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                           {QStringLiteral("text"), text}}}},
        {QStringLiteral("usage"), QJsonObject{{QStringLiteral("input_tokens"), usage.input},
                                              {QStringLiteral("output_tokens"), usage.output}}}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// An OpenAI Responses answer whose only message holds `text`.
inline QByteArray openAI(const QString& text, const QString& model = QStringLiteral("gpt-x"),
                         Usage usage = {})
{
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("message")},
                              {QStringLiteral("content"),
                               QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("output_text")},
                                                      {QStringLiteral("text"), text}}}}};
    const QJsonObject o{
        {QStringLiteral("model"), model},
        {QStringLiteral("output"), QJsonArray{message}},
        {QStringLiteral("usage"), QJsonObject{{QStringLiteral("input_tokens"), usage.input},
                                              {QStringLiteral("output_tokens"), usage.output}}}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace VendorAnswers
