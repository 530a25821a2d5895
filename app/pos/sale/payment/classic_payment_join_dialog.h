#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDialog>
#include <QStringList>

class QPushButton;

// Picks the other open tickets to join into this one. Closes (through the Navigator) with the
// ticket numbers in the order they were ticked, or with none on "Cancelar".
class APP_EXPORT ClassicPaymentJoinDialog : public QDialog
{
    Q_OBJECT
public:
    ClassicPaymentJoinDialog(const Rows &candidates, const PosText &texts, QWidget *parent = nullptr);

    QStringList selection() const { return m_selection; }

private:
    void close(bool join);

    QPushButton *m_join = nullptr;
    QStringList m_selection;
};
