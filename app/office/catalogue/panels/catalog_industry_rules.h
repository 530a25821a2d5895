#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

#include <optional>

// One number field of an industrialisation line: its label, the digits it takes before and
// after the decimal mark, and what a new line starts with.
struct APP_EXPORT CatalogIndustryField
{
    QString name;
    QString label;
    int before = 0;
    int after = 0;
    QString start;
};

// What the industrialisation editor holds while open.
struct APP_EXPORT CatalogIndustryDraft
{
    bool isNew = true;
    Row row; // the line being changed; empty for a new one
    QString reference;
    QString description;
    bool fixed = true;
    Row texts; // the six number fields as typed
};

// The industrialisation panel's rules, free of widgets.
namespace CatalogIndustryRules {

// Quantidade, Factor, Largura, Altura, Preco_Custo, Resto, in the editor's order.
APP_EXPORT const QList<CatalogIndustryField> &fields();
// The line's article: the cell Referencia_Industria.
APP_EXPORT QString article(const Row &line);
// 1, true or sim, trimmed, any case: how the editor writes the flag and how it reads it back.
APP_EXPORT bool isFixed(const QString &text);
// The filter as typed (not trimmed), any case, over the description and the article.
APP_EXPORT bool passes(const Row &line, const QString &filter);
// 1 to `before` digits, then "," or "." and 1 to `after` digits; nothing else.
APP_EXPORT bool numberValid(const QString &text, int before, int after);

APP_EXPORT CatalogIndustryDraft open(const std::optional<Row> &line);
// The fields the editor closes with, in the order they are sent.
APP_EXPORT Row result(const CatalogIndustryDraft &draft);

} // namespace CatalogIndustryRules
