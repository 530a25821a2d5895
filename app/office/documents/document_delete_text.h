#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

// The words of document deletion in eleven languages (assets/document_delete_texts.json),
// and the back end's refusal markers mapped to them.

// The key of the first refusal marker found anywhere in `text`, in the order hasPayments,
// notFound, closed, changed, notConfirmed, invalid; nullopt when there is none.
APP_EXPORT std::optional<QString> documentDeleteErrorKey(const QString &text);

// The text of `key` in the language of `languageCode` ("pt_BR", "en-US", "us", "fr-CH"),
// English for a language without a table, the notConfirmed text for an unknown key; each
// "{document}" replaced by `document`.
APP_EXPORT QString documentDeleteText(const QString &key, const QString &languageCode,
                                      const QString &document = QString());

// Where the table lives, for the tests that check it.
inline const QString documentDeleteTextsPath = QStringLiteral(":/assets/document_delete_texts.json");
