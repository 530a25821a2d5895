#pragma once

#include "office/catalogue/catalog_item_table.h"
#include "platform/app_export.h"

#include <QValidator>

// The filter of a number field: an edit stands only when the whole new text is empty, "-",
// or an optional "-", at most precision - scale digits and, with a scale, an optional "," or
// "." followed by at most scale digits. A refused edit leaves text and cursor as they were.
// It judges edits only: a loaded text is shown as it came. A text holding anything but digits,
// marks and a minus ("1e308", "nan") is kept as typed, never trimmed to digits that would
// read as another number: the form refuses it beside the field and nothing is saved.
class APP_EXPORT CatalogNumberValidator : public QValidator
{
    Q_OBJECT
public:
    explicit CatalogNumberValidator(CatalogNumericSpec spec, QObject *parent = nullptr);

    static bool accepts(const CatalogNumericSpec &spec, const QString &text);
    // Holds a character no number has (a letter, a blank, a sign other than a leading minus).
    static bool holdsForeign(const QString &text);
    State validate(QString &input, int &pos) const override;

private:
    CatalogNumericSpec m_spec;
};
