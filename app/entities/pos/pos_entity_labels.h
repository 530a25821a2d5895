#pragma once

#include "platform/app_export.h"

#include <QString>

class QWidget;
class PosText;

// Words of the point-of-sale customer editor: tab and new-row labels from the editor's own
// table (English where a language lacks one), the rest through the point-of-sale texts,
// any other key as it stands. The back end's field names and the tables' column names
// ("Codigo_Postal", "Cód. Postal") are keys too, passed on to the word of the same thing.
class APP_EXPORT PosEntityLabels
{
public:
    static inline const QString tablePath = QStringLiteral(":/assets/pos_entity_labels.json");

    // In the till's language as `screen` sees it; a row of its country ("pt_BR") first.
    static QString jqText(const QWidget *screen, const QString &key);
    // `languageCode`: a bare lower-case language ("pt", "ga"); `texts` answers passed-on keys.
    static QString jqText(const QString &languageCode, const PosText &texts, const QString &key);
};
