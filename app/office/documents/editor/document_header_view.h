#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class QLabel;

// The header of an existing document, on top of both views: the company header, the dates
// and the seller at the left; the customer, address, reference, general discounts, type and
// series at the right. Read-only on "DOCUMENTOS"; editable on the complementary view but
// for the type, which never changes once the document exists.
class APP_EXPORT DocumentHeaderView : public QWidget
{
    Q_OBJECT
public:
    DocumentHeaderView(DocumentFormDialogState *state, DocumentFormInputs *inputs, bool readOnly,
                       QWidget *parent = nullptr);

    // "Desc. 1 5,00%" and "Desc. 2 0,00%" as shown.
    QString discountText(int which) const;

private:
    void refresh(const QString &field);

    QPointer<DocumentFormDialogState> m_state;
    QLabel *m_name = nullptr;
    QLabel *m_discount1 = nullptr;
    QLabel *m_discount2 = nullptr;
};
