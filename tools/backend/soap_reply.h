#pragma once

// An HTTP reply of the back end, and writers of the payload forms its clients read.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// One record of a reply: field names and values in order.
using Fields = QList<std::pair<QString, QString>>;

struct SoapReply
{
    // A piece of a body sent on its own, after waiting `delayMs` from the previous one.
    struct Chunk
    {
        int delayMs = 0;
        QByteArray bytes;
    };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/xml; charset=utf-8";
    int delayMs = 0;
    bool drop = false; // close the connection without answering
    bool hold = false; // answer only when the listener releases held replies
    // When not empty, the body goes in these pieces (chunked transfer coding) after `body`'s
    // bytes, if any; each piece is written as it comes due.
    QList<Chunk> chunks{};
    // Send the status, the headers and the chunks, then nothing more until the client gives up.
    bool silenceAfterChunks = false;

    // Escapes &, < and > for element text.
    static QByteArray escape(const QString &text);
    // `<name>value</name>`, the value escaped.
    static QByteArray element(const QString &name, const QString &value);
    // Every field of `fields` as an element inside `<rowName>`.
    static QByteArray record(const Fields &fields, const QString &rowName);

    static QByteArray envelope(const QByteArray &bodyContent);
    static SoapReply soap(const QByteArray &bodyContent, int status = 200);
    static SoapReply fault(const QString &faultString, int status = 500);

    // JQ: rows under `JQResponse/JQResult`, each a `rowName` element.
    static SoapReply jqRows(const QList<Fields> &rows, const QString &rowName = QStringLiteral("Empresa"));
    // JQ with several result sets, each with its own row element name.
    static SoapReply jqResultSets(const QList<std::pair<QString, QList<Fields>>> &sets);
    // Access: one `Session` element per row.
    static SoapReply accessSessions(const QList<Fields> &sessions);
    // Mob: `content` (already XML) as elements inside MobResult.
    static SoapReply mob(const QByteArray &content);
    // Mob: `content` (already XML) carried as escaped text inside MobResult.
    static SoapReply mobEscaped(const QByteArray &content);
};
