#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// What an office reply holds for its caller, taken as the bytes stream by: the rows of the
// records it asks for and the first fault. It reads exactly what XmlDocument::parseUtf8 reads
// and gives the rows that QuenzorService::rows would give for each record name.
struct APP_EXPORT QuenzorReply
{
    // The first Fault element: the text of its first faultstring ("" when it has none).
    std::optional<QString> fault;
    // The record names asked for, in the order their first element came.
    QStringList names;
    QHash<QString, Rows> records;
    // Whether the document is a SOAP envelope: any other page is no answer of the service.
    bool envelope = false;

    Rows rows(const QString &name) const { return records.value(name); }

    // nullopt when the bytes are not a document XmlDocument::parseUtf8 would read. `wanted`
    // picks the records by local name.
    static std::optional<QuenzorReply> read(const QByteArray &bytes, const std::function<bool(QStringView)> &wanted);
};
