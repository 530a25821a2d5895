#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

#include <memory>

// One editable data field of a card: a copy of the JSON object of its row's Payload, and the
// row's change stamp. Every getter reads the copy afresh.
class APP_EXPORT KanbanField
{
public:
    KanbanField(const OrderedJson &data, QString stamp);

    const OrderedJson &data() const { return *m_data; }
    const QString &stamp() const { return m_stamp; }
    // "bind": the field's id and the key of its value.
    QString id() const;
    QString label() const;
    // Lower case; "text" when absent.
    QString type() const;
    bool readOnly() const;
    bool required() const;
    bool object() const;
    // The "value" the field was read with, as text; empty when absent.
    QString value() const;
    // One row per object of "options": "Code" and "Label" ("Sem descrição" without a name);
    // empty unless "options" is a list.
    Rows options() const;

private:
    std::shared_ptr<const OrderedJson> m_data;
    QString m_stamp;
};
