#pragma once

#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// What the point-of-sale customer editor is opened with; every read and write goes through
// these callbacks of the page that shows it.
struct PosEntityFormArgs
{
    Row record;
    bool isNew = false;
    // The company's country: it names the customer's tax number (NIF, CPF/CNPJ).
    QString companyCountry;
    // (legacy list name, query) -> rows; fails when the request itself fails.
    std::function<QCoro::Task<Rows>(QString, QString)> onLookup;
    // (legacy action name, entity code, fields) -> rows; fails on no or a failed reply.
    std::function<QCoro::Task<Rows>(QString, QString, Row)> onExecute;
    std::function<void()> onClose;
    // Fails with the text to show when the save was refused.
    std::function<QCoro::Task<void>(Row)> onSave;
};
