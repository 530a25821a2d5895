#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

// A read of the back end for the print openers: action name and query text to rows.
using DocumentQuery = std::function<QCoro::Task<Rows>(QString action, QString query)>;

// The e-mail addresses a printed document could be sent to: its entity's, its contacts' and
// the signed-in user's own. The entity read and the contact list run together, then every
// contact-method read together; any failed read fails the whole load.
// `entity` blank: the entity is read from the document ("Document.Read").
APP_EXPORT QCoro::Task<QStringList> loadDocumentEmailRecipients(QString document, QString entity, DocumentQuery query,
                                                                QString userEmail);

// Trimmed, single valid addresses only, each address once ignoring case (its first spelling),
// in the order given.
APP_EXPORT QStringList documentEmailRecipients(const QStringList &texts);

// One address and nothing else: at most 254 characters, one "@", a dotted domain, no blank,
// "@", ",", ";", "<" or ">" anywhere else.
APP_EXPORT bool isSingleDocumentEmail(const QString &text);

// Every address in the address fields of `rows` (a name that holds "email" once lower-cased
// and without "_", or is "mail" or "numero"), values split at ",", ";" and blanks.
APP_EXPORT QStringList emailsInRows(const Rows &rows);
