#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QStringList>

#include <optional>

// Which links an article panel shows: what the article is made of, or what goes with it.
enum class CatalogLinkKind { component, compatible };

// What the links editor holds while open.
struct APP_EXPORT CatalogLinkDraft
{
    CatalogLinkKind kind = CatalogLinkKind::component;
    bool isNew = true;
    Row row; // the link being changed; empty for a new one
    QString target;
    QString targetDescription;
    bool shown = true; // Apresenta
    bool fixed = true; // Fixo
    Row texts;         // Quantidade, Factor, Largura, Altura, Resto, Preco_Venda, Observacoes
};

// The links panels' rules, free of widgets.
namespace CatalogLinkRules {

APP_EXPORT QString action(CatalogLinkKind kind, const QString &suffix);
APP_EXPORT QString targetKey(CatalogLinkKind kind);
// "componente" / "compatível".
APP_EXPORT QString title(CatalogLinkKind kind);
APP_EXPORT std::optional<CatalogLinkKind> kindOf(const QString &name);
// The component number fields in the editor's order, and their decimals.
APP_EXPORT const QStringList &numberFields();
APP_EXPORT int decimals(const QString &field);

APP_EXPORT QString cell(const Row &row, const QString &name);
APP_EXPORT QString target(CatalogLinkKind kind, const Row &row);
// 1, true, sim or yes, trimmed, any case; missing is false.
APP_EXPORT bool isTrue(const QString &text);
// The filter as typed (not trimmed), any case, over the description and the target.
APP_EXPORT bool passes(CatalogLinkKind kind, const Row &row, const QString &filter);
// 1 to 13 digits, then "," or "." and 1 to `decimals` digits; no sign, never empty.
APP_EXPORT bool numberValid(const QString &text, int decimals);

APP_EXPORT CatalogLinkDraft open(CatalogLinkKind kind, const std::optional<Row> &row);
// The fields the editor closes with, in the order they are sent.
APP_EXPORT Row result(const CatalogLinkDraft &draft);
// The description an article picked shows, and its reference.
APP_EXPORT QString pickedReference(const Row &article);
APP_EXPORT QString pickedDescription(const Row &article);

} // namespace CatalogLinkRules
