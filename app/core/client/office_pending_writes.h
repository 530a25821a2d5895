#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The writes that got no answer (the office's, the service desk's, the assistant's ratings), kept
// past their editor, a sign-out, a company switch and a restart: each with its request id and
// the request itself, so that it can be sent again as it was and the back end applies it once.
// One list per back end, company and user, held for the whole run and in the secure store.
class APP_EXPORT OfficePendingWrites
{
public:
    struct Write
    {
        QString key; // the editor kind and action it was sent for
        int kind = 0;
        QString comId;
        QString target;
        QString content;
        QString action;
        QString query;
        Row fields;
    };

    explicit OfficePendingWrites(QString scope);

    QList<Write> all() const;
    void put(Write write);
    // The write of `key` sent under `comId`; another write of the same key stays.
    void remove(const QString &key, const QString &comId);
    // Adds what an earlier run kept; once per scope and run, since the run's list is newer.
    QCoro::Task<void> load();

    // "office.write.pending." + SHA-256 of the scope, lower-case hex.
    static QString recordKey(const QString &scope);
    static QString recordText(const QList<Write> &writes);
    static QList<Write> readRecord(const QString &text);
    // Forgets this run's lists (as a restart does); the secure store keeps its own.
    static void forgetRunForTesting();

private:
    void save() const;

    QString m_scope;
};
