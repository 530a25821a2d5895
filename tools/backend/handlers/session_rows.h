#pragma once

#include "handler_context.h"
#include "soap_reply.h"

#include <QSqlDatabase>
#include <QString>

// Opens a new session of `user` in `company` and returns its sign-in row (Sessao, Empresa,
// Descricao, Utilizador, Codigo_Lingua, Pais, Nivel, Caminho, Cabecalho, POS, Vendedor).
// Caminho is this back end's own address as the client reached it, where images are found.
Fields openSession(const HandlerContext &context, const QString &user, const QString &company);

// The salted digest a user's sign-in password is kept as; passwords are never stored.
QByteArray passwordDigest(const QString &password, const QByteArray &salt);
