/*
 * Maps a company's document type, trimmed and upper-cased, to the preview's source type; an
 * unsupported one fails with a keyed error that carries the normalized type.
 */
#include "pos/protocol/close/pos_table_preview_contract.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/format_error.h"

QString PosTablePreviewContract::sourceDocumentType(const QString &companyDocumentType)
{
    const QString type = companyDocumentType.trimmed().toUpper();
    if (type == u"VB" || type == u"VR" || type == u"CF") {
        return type;
    }
    if (type == u"CFE") {
        return QStringLiteral("CFe");
    }
    throw KeyedError<FormatError>(QStringLiteral("tablePreviewUnsupported"), {{QStringLiteral("type"), type}});
}
