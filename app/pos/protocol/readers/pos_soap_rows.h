#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/produto_pos.h"

#include <QList>
#include <QString>

// The general point-of-sale reply reader: a record is any element whose leaf children
// include "Referencia", "Talao", "Tipo_Documento" or "Numero_Documento", wherever it
// stands (plain, escaped once or twice inside a result leaf, or cut over "XML_" leaves).
// Throws FormatError for a SOAP fault or a payload nested too deep, XmlParseError for
// malformed text.
APP_EXPORT Rows readPosSoapRows(const QString &reply);

// The products of an article search reply.
APP_EXPORT QList<ProdutoPos> parseProdutosFromXml(const QString &reply);
