#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_iva_summary.h"

#include <QList>
#include <QString>

// Reads the tax summary of a document: every element whose children carry a tax name,
// base, rate or amount gives one line, also inside XML text held by an element (two
// levels at most). A payload is read once, however many elements enclose it.
class APP_EXPORT PosIvaParser
{
public:
    // Throws XmlParseError when the reply is not XML; nested texts that do not read are skipped.
    static QList<PosIvaSummary> parse(const QString &text);

private:
    static void collectRows(const QString &text, QList<PosIvaSummary> &out, int depth);
};
