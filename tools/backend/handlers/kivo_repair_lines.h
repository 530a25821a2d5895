#pragma once

// The sections of one repair (credentials, actions, parts, services, variables, files):
// rows stored per repair whose fields keep their order and may differ from row to row.

#include "soap_reply.h"

#include <QSqlDatabase>
#include <QString>

namespace KivoRepairLines {

inline const QString credential = QStringLiteral("credential");
inline const QString action = QStringLiteral("action");
inline const QString product = QStringLiteral("product");
inline const QString service = QStringLiteral("service");
inline const QString variable = QStringLiteral("variable");
inline const QString file = QStringLiteral("file");

// The schema of the sections, applied once after the repairs table.
QStringList schema();

// The rows of one section of a repair, in line order.
QList<Fields> read(const QSqlDatabase &db, const QString &company, int repair, const QString &section);
// The row of `line`; empty when there is none.
Fields readLine(const QSqlDatabase &db, const QString &company, int repair, const QString &section, int line);
// Appends a row to a section; returns its line number (1 for the first).
int append(const QSqlDatabase &db, const QString &company, int repair, const QString &section, const Fields &fields);
// Replaces the row of `line`.
void replace(const QSqlDatabase &db, const QString &company, int repair, const QString &section, int line,
             const Fields &fields);

QString value(const Fields &fields, const QString &name);
void set(Fields &fields, const QString &name, const QString &value);

// A few rows of every section for each sample repair already stored.
void seed(QSqlDatabase &db);

// A part or a service of the workshop's own price list.
struct CatalogueItem
{
    const char *reference;
    const char *description;
    const char *price;
    bool service;
};
const CatalogueItem *catalogueItem(const QString &reference);

} // namespace KivoRepairLines
