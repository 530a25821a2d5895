#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/global_data.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

// Customer records and value lists for the point-of-sale screens, through the office
// operation JQ, named by their legacy action names. Each operation gives the reply text,
// or nothing when no answer came; PosSessionExpiredException is its only failure.
class APP_EXPORT PosJqEntityService
{
public:
    static QCoro::Task<std::optional<QString>> searchEntities(GlobalData session, QString query);
    static QCoro::Task<std::optional<QString>> readEntityDetail(GlobalData session, QString entityCode);
    // The record fields block is always sent, even when no field qualifies. `comId` is the
    // request id a kept save is sent again under; a new one when empty.
    static QCoro::Task<std::optional<QString>> saveEntityValues(bool isNew, GlobalData session, Row fields,
                                                                QString comId = QString());
    // Any action name; the record fields block only when a field qualifies.
    static QCoro::Task<std::optional<QString>> execute(QString actionName, GlobalData session, QString query,
                                                       Row fields);
    // "ReadCountry", "ReadActivity", "ReadState" and "ReadCity", or any action name.
    static QCoro::Task<std::optional<QString>> readLookup(QString listName, GlobalData session,
                                                          QString query = QString(),
                                                          std::optional<QString> state = std::nullopt);

    // The current action name for a legacy one ("Soap_Jq." prefix optional); unknown names pass through.
    static QString jqAction(const QString &name);
    // "<EntidadeFicha>" with one element per field whose name is an XML-safe identifier
    // and whose value is not blank, then "</EntidadeFicha>".
    static QString recordFieldsXml(const Row &fields);
    // Whether recordFieldsXml would write `name`'s entry (value aside).
    static bool isFieldName(const QString &name);
    // The whole JQ envelope.
    static QString envelope(const QString &sessionId, const QString &comId, const QString &action,
                            const QString &query, const QString &extra);
    // Service namespace followed by "JQ".
    static QString soapAction();

private:
    static QCoro::Task<std::optional<QString>> request(QString actionName, GlobalData session, QString query,
                                                       QString extra = QString(), QString comId = QString());
};
