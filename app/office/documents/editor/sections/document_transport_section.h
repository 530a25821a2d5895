#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"

#include <QList>
#include <QWidget>

class DocumentFormInputs;

// "TRANSPORTE": who pays the freight (a fixed list) and the shipping and vehicle fields.
class APP_EXPORT DocumentTransportSection : public QWidget
{
    Q_OBJECT
public:
    // The freight choices, in the order offered.
    static const QList<LookupValue> &freightModes();

    explicit DocumentTransportSection(DocumentFormInputs *inputs, QWidget *parent = nullptr);
};
