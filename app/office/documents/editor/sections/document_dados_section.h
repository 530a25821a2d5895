#pragma once

#include "platform/app_export.h"

#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;

// "DADOS": delivery terms, nature of the transaction, transport mode and the correction
// reason in a row, the two warehouses, and the remarks over four lines. Header fields that
// the editor's save sends.
class APP_EXPORT DocumentDadosSection : public QWidget
{
    Q_OBJECT
public:
    DocumentDadosSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);
};
