#pragma once

// Sample office replies for the fake back end: sign-in (Access), companies, entity saves
// and the service module. Each install function answers one kind of request from data
// the caller gives, so tests and a local back end can share them.

#include "fake_backend.h"

#include "platform/data/row.h"

#include <QList>
#include <QString>

struct OfficeAccount
{
    QString user;
    QString password;     // compared exactly, as typed
    QList<Row> sessions;  // one "Session" row per company
};

namespace OfficeBackendFixture {

// Values a request carries, by element name: the children of the job's "xml" element for
// JQ requests, the children of the operation element otherwise (Access).
Row requestFields(const FakeBackend::Request &request);
// The ComId attribute of a JQ request, or empty.
QString comId(const FakeBackend::Request &request);

// Replies whose rows are `rowName` elements.
FakeBackend::Reply rowsReply(const QList<Row> &rows, const QString &rowName = QStringLiteral("Empresa"));
// One reply holding several result sets, each under its own element name.
FakeBackend::Reply resultSetsReply(const QList<std::pair<QString, QList<Row>>> &sets);

// Access: the account's "Session" rows when user (trimmed) and password match, otherwise
// a reply without any session.
void installAccess(FakeBackend &backend, QList<OfficeAccount> accounts);
// Company.List: the given rows.
void installCompanyList(FakeBackend &backend, QList<Row> companies);
// Company.Select: the rows whose "Empresa" equals the Query, ignoring case.
void installCompanySelect(FakeBackend &backend, QList<Row> sessions);
// Entity.Create and Entity.Update: accepted with "Erro" = "0"; a new record gets `newCode`.
void installEntitySave(FakeBackend &backend, QString newCode = QStringLiteral("C0001"));
// KIVO: the result sets of the named Operation; an unknown operation answers ACTION_UNKNOWN.
void installKivo(FakeBackend &backend, QList<std::pair<QString, QList<std::pair<QString, QList<Row>>>>> operations);

} // namespace OfficeBackendFixture
