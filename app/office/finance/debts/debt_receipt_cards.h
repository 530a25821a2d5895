#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
struct DebtReceiptState;

// The four summary cards of the debt-receipt view: documents' value, total debt, overdue
// debt and the selected total; four in a row from 900 px, two from 480 px, else one.
class APP_EXPORT DebtReceiptCards : public QWidget
{
    Q_OBJECT
public:
    explicit DebtReceiptCards(const DebtReceiptState *state, QWidget *parent = nullptr);

    void refresh();
    int perRow() const { return m_perRow; }
    // The amount shown on card `index` (0 to 3).
    QString valueText(int index) const;
    static int perRowFor(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int perRow);

    const DebtReceiptState *m_state = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cards;
    QList<QLabel *> m_values;
    int m_perRow = 0;
};
