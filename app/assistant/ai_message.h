#pragma once

#include "assistant/client/jq_ai_response.h"
#include "platform/app_export.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What one bubble of the body shows: the text to render, whether it is HTML, and the sources
// part cut from a plain answer (empty when there is none).
struct APP_EXPORT AiMessageParts
{
    QString body;
    QString sources;
    bool html = false;
};

// One bubble of the assistant's conversation: a question, an answer or the greeting.
struct APP_EXPORT AiMessage
{
    bool fromUser = false;
    QString bubbleText;
    QString askedQuestion;               // for an answer, the question it answers
    std::optional<JqAiResponse> reply;   // answers only
    std::optional<bool> rating;          // set once a rating was stored: true liked
    std::optional<QString> thanksNote;

    static AiMessage question(const QString &text);
    static AiMessage answer(const QString &question, const JqAiResponse &reply, const QString &emptyText);
    static AiMessage greeting(const QString &text);

    bool isAnswer() const { return reply.has_value(); }
    // An answer holding a tag is HTML and never cut; a plain answer loses its sources heading
    // and what follows; questions and the greeting are shown whole.
    AiMessageParts parts() const;
    // The name of the file button: the reply's name as given (even empty), else `fallback`.
    QString fileLabel(const QString &fallback) const;
    bool hasFile() const;

    // A file name from a remote service as a bare name: no folders, never "." or "..".
    static QString safeFileName(const std::optional<QString> &suggested);
    // The file's bytes, strictly decoded (line breaks allowed); nothing for a bad text.
    static std::optional<QByteArray> decodeFile(const QString &base64);
};
