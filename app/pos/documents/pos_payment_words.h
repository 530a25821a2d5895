#pragma once

#include "platform/app_export.h"
#include "pos/documents/pos_document_language.h"

#include <QString>

#include <optional>

class PosText;

// The one word for each payment method, wherever one is named: on the papers (58 mm, 80 mm,
// preview, PDF), on the till's screens and in the reports. The words are the texts tables'
// ("cash", "multibanco", ...), so that a whole close and a partial close, a ticket and its
// copy from history, name cash alike.
namespace PosPaymentWords {

// The texts key of a method, from its code ("N", "MB", ...) or else from the name a back end
// gave it ("Numerário", "Cartão de Débito"); absent for a method the tables do not name.
APP_EXPORT std::optional<QString> key(const QString &code, const QString &name = QString());

// The method in `texts`' language; a method without a key keeps its name (else its code),
// and a blank one is "payment".
APP_EXPORT QString shown(const PosText &texts, const QString &code, const QString &name = QString());

// The method on a document: the Portuguese word, with the second language's after " / " as
// every printed label has it.
APP_EXPORT QString onPaper(const QString &code, const QString &name, PosDocumentLanguage language);

} // namespace PosPaymentWords
