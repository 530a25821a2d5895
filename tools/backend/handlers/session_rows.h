#pragma once

#include "handler_context.h"
#include "soap_reply.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// Opens a new session of `user` in `company` and returns its sign-in row (Sessao, Empresa,
// Descricao, Utilizador, Codigo_Lingua, Pais, Nivel, Caminho, Cabecalho, POS, Vendedor).
// Caminho is this back end's own address as the client reached it, where images are found.
// The stored digest of a sign-in password (salted PBKDF2); seeds of other areas that add
// sign-in users store theirs the same way.
QByteArray passwordHash(const QString &password, const QByteArray &salt);

Fields openSession(const HandlerContext &context, const QString &user, const QString &company);

// The company's header as a back end keeps it: HTML paragraphs of its name, address, tax id and
// phone. The sign-in row carries it too, so reports and papers read the tax id from it.
QString companyHeaderHtml(const QSqlDatabase &db, const QString &company);
