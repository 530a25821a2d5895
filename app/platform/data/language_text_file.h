#pragma once

// Texts by language kept in a JSON resource: {"texts": {"<language>": {"<key>": "<text>"}}}.

#include "platform/app_export.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

using LanguageTexts = QHash<QString, QHash<QString, QString>>; // language -> key -> text

struct LanguageTextFile
{
    LanguageTexts texts;
    QJsonObject root; // the whole file, for what it carries besides the texts
};

// An unreadable file gives empty texts and a warning naming it.
APP_EXPORT LanguageTextFile readLanguageTextFile(const QString &path);
