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
