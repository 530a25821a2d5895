/*
 * Reads the document type lookup for a session and reduces its rows to a code-to-description map
 * for the copy dialog. copyDocumentTypesLoader() wraps that read in a callable holding its own
 * copy of the session data, so every call starts a new read. isCopyDocumentNumber() stands apart
 * and checks the text typed as the number.
 */
#include "pos/sale/copy/copy_document_types.h"

#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_jq_entity_service.h"

#include <optional>
#include <utility>

CopyDocumentTypes copyDocumentTypesFromRows(const Rows &rows)
{
    CopyDocumentTypes types;
    for (const Row &row : rows) {
        if (row.value(QStringLiteral("Activo")).trimmed() != u"1"
            || row.value(QStringLiteral("Documento")).trimmed() != u"0") {
            continue;
        }
        // "Codigo" counts only when the "Tipo_Documento" column is absent. A blank
        // "Tipo_Documento" does not fall back; the row is skipped below.
        const QString code = (row.contains(QStringLiteral("Tipo_Documento")) ? row.value(QStringLiteral("Tipo_Documento"))
                                                                             : row.value(QStringLiteral("Codigo")))
                                 .trimmed();
        const QString description = row.value(QStringLiteral("Descricao")).trimmed();
        if (code.isEmpty() || description.isEmpty()) {
            continue;
        }
        types.insert(code, description);
    }
    return types;
}

bool isCopyDocumentNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    // Only ASCII digits pass, so signs, inner blanks and digits of other scripts are refused
    // before the conversion.
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    bool ok = false;
    const qulonglong value = trimmed.toULongLong(&ok);
    // ok is false when the digits overflow 64 bits. "2147483648" converts but is one over the
    // limit, and "000" gives 0 and is refused.
    return ok && value >= 1 && value <= 2147483647ULL;
}

QCoro::Task<CopyDocumentTypes> loadCopyDocumentTypes(GlobalData data)
{
    const std::optional<QString> reply =
        co_await PosJqEntityService::readLookup(QStringLiteral("Lookup.DocumentType"), std::move(data));
    // Has to come before *reply, which needs a value to be there.
    ClassicPosRepository::requireNoFault(reply);
    co_return copyDocumentTypesFromRows(ClassicPosRepository::rows(*reply));
}

CopyDocumentTypesLoader copyDocumentTypesLoader(GlobalData data)
{
    // Not a coroutine itself: the session is handed to the task by value.
    return [data]() { return loadCopyDocumentTypes(data); };
}
