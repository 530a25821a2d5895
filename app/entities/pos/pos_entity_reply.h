#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

#include <exception>
#include <optional>

class PosText;

// Readers of the replies that the point-of-sale customer search and editor get.
namespace PosEntityReply {

// Every "Empresa" or "Table" element with children, at any depth, as a row (child local
// name -> all its text, trimmed; a repeated name keeps its last value). With `entity`, rows
// without a code ("Entidade", else "Codigo", else "Entity") are left out. When no row is
// left, leaves whose text is itself XML are read the same way, up to three levels down.
// Throws XmlParseError when `text` is not well-formed.
APP_EXPORT Rows maps(const QString &text, bool entity);

// Whether the first search or read should give way to its fallback request: no text, or a
// text whose lower case holds a fault or exception marker anywhere.
APP_EXPORT bool isSoapFault(const std::optional<QString> &text);

// Whether a reply failed, judged on its structure: blank, a Fault element, or a marker word
// outside the rows' values (a customer named "Exception Lda" is no failure). A text that is
// not XML falls back to isSoapFault.
APP_EXPORT bool isFailedReply(const std::optional<QString> &text);

// The text of the first error row ("Erro", else "Error", not blank, "0" or "false"):
// its "Erro_Texto", else "Mensagem", else the error value; nothing when no row has one.
APP_EXPORT std::optional<QString> errorRowText(const Rows &rows);

// What a failed tab read or write shows, in the operator's words.
APP_EXPORT QString failureText(const std::exception_ptr &error, const PosText &text);

} // namespace PosEntityReply
