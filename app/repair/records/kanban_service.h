#pragma once

#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_field.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

class QuenzorService;

// The card board's client: every operation is one "Kanban." request through the office
// client. It keeps nothing between calls, so several may run at once.
class APP_EXPORT KanbanService
{
public:
    // `service` is lent and must outlive every request of this client.
    KanbanService(QuenzorService *service, QuenzorSession session);

    const QuenzorSession &session() const { return m_session; }
    // Whose unanswered board writes they are: the board's, for this back end, company and user.
    WriteOutbox::Owner outboxOwner() const;

    // "Kanban." + operation, `id` as the query, every field sent even when blank; `comId` is
    // the user action's request id (empty: a fresh one).
    QCoro::Task<Rows> call(QString operation, QString id = QString(), Row fields = Row(), QString comId = QString());
    // call(), then requires a confirmation row (see confirmed()).
    QCoro::Task<Rows> write(QString operation, QString id, Row fields, QString comId = QString());
    // The boards of a "Query".
    QCoro::Task<QList<KanbanBoard>> boards(Row fields);
    // The data fields of a card ("Read").
    QCoro::Task<QList<KanbanField>> fields(QString cardId);

    // The boards held in the rows' Payloads: one row holding the whole list, or one board per
    // row. Throws FormatError when the text is not readable or not a list.
    static QList<KanbanBoard> readBoards(const Rows &rows);
    // One field per row with a Payload (strict JSON objects); throws FormatError otherwise.
    static QList<KanbanField> readFields(const Rows &rows);
    // Throws QuenzorException unless some row's Confirmado is exactly "1" or "true".
    static void requireConfirmation(const Rows &rows);
    // A random version-4 UUID in lower case.
    static QString newId();
    // The document of the fields whose new value in `values` (by bind) differs from the one
    // they were read with; read-only and object fields never count.
    static QString changedFields(const QList<KanbanField> &fields, const QHash<QString, QString> &values);

private:
    QuenzorService *m_service;
    QuenzorSession m_session;
};
