#pragma once

#include "office/catalogue/catalog_item_table.h"
#include "platform/app_export.h"

#include <QValidator>

// The filter of a number field: an edit stands only when the whole new text is empty, "-",
// or an optional "-", at most precision - scale digits and, with a scale, an optional "," or
// "." followed by at most scale digits. A refused edit leaves text and cursor as they were.
// It judges edits only: a loaded text is shown as it came.
class APP_EXPORT CatalogNumberValidator : public QValidator
{
    Q_OBJECT
public:
    explicit CatalogNumberValidator(CatalogNumericSpec spec, QObject *parent = nullptr);

    static bool accepts(const CatalogNumericSpec &spec, const QString &text);
    State validate(QString &input, int &pos) const override;

private:
    CatalogNumericSpec m_spec;
};
