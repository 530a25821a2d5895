#pragma once

#include "core/client/kept_write_rule.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// How the customer editor reads its record again after a lost reply and recognises its own
// writes there, for the one rule beside the outbox: a customer made by a create (in the list,
// by the name and tax id sent, among the customers not there before), a change (the record
// holds what was sent), and the rows of its tabs and files (by what was sent, against the rows
// the tab held before).
namespace EntityKeptWrites {

using Lookup = std::function<QCoro::Task<Rows>(QString action, QString query)>;

// The customers a create is told apart from: the list rows of its name just before it went.
APP_EXPORT QString createBaseline(const Rows &listed);
// What the list shows of a customer made from `sent`.
APP_EXPORT SentRowShape createShape(const Row &sent);
// Whether `typed` goes on with the customer `sent` created: the same name or the same tax id.
APP_EXPORT bool sameCustomer(const Row &sent, const Row &typed);
// The customer list's rows of the name `sent` carries.
APP_EXPORT QString createQuery(const Row &sent);
// A change, by the record read again: applied when every field sent that the record shows
// holds the value sent; notApplied when one differs; cannotTell when nothing could be compared.
APP_EXPORT KeptWriteFinding changeFound(const Rows &read, const Row &sent);

// The tabs whose row creates are told apart by what was sent (contacts, addresses, portal
// users) and the files tab (6).
APP_EXPORT bool tellsTab(int tab);
APP_EXPORT QString tabBaseline(int tab, const Rows &rows);
APP_EXPORT SentRowShape tabShape(int tab, const Row &sent);
// The field naming a stored row of `tab` in a change ("Codigo_Morada"); empty when the tab's
// rows are not changed (a portal user, a file).
APP_EXPORT QString tabRowKey(int tab);
// The tab a sub-record action writes ("Entity.Address.Create" -> 2); 0 for none.
APP_EXPORT int tabOf(const QString &action);

// The area of the customer record: creates and changes of the customer, row creates of its
// tabs and its file uploads, each read through `lookup`.
APP_EXPORT KeptWriteRule::Area area(Lookup lookup);

// What the clerk is told about a kept write of `action`, by what the read found.
APP_EXPORT QString sentence(const QString &action, KeptWriteFinding finding);
// The customer another program (or an earlier try) already made from this form's create.
APP_EXPORT QString takenOverText(const QString &code);
// Beside the form's buttons while its save waits in the outbox for an answer.
APP_EXPORT QString keptOnFormText(bool isNew);
// A tab row or file that was created as first sent and has no change to carry a correction.
APP_EXPORT QString keptAsSentText(int tab);

} // namespace EntityKeptWrites
