#pragma once

// What the receipt dialog's tests share: the sample company's workspace on the debts view,
// Hotel Mar Azul's debts ticked and the dialog opened over them, payments typed and added, and
// what was sent read back.

#include "office/finance/debts/receipt_dialog.h"
#include "office/shell/workspace_extensions.h"
#include "platform/data/row.h"

#include "workspace_fixture.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class DebtReceiptView;
struct DebtReceiptState;

// Prints that end only when the test opens the gate, one gate opening per print.
struct ReceiptPrintLog
{
    QStringList started;
    QStringList ended;
    QTimer gate;
};

class ReceiptDialogTestBase : public QObject
{
protected:
    // For init() and cleanup(): the dialogs are read in Portuguese, and the clock and the
    // workspace's extensions are put back afterwards.
    void setUpWorkspace();
    void tearDownWorkspace();

    DebtReceiptView *view() const;
    const DebtReceiptState &st() const;
    int sent(const char *action) const;
    Row lastFields(const char *action) const;
    QList<Row> allFields(const char *action) const;
    ReceiptDialog *shownDialog() const;

    // Hotel Mar Azul's debts searched; the first ordinary debts ticked, each with its amount
    // text when one is given; "Processar"; waits until the dialog has loaded. With a print log
    // set, the receipt's documents print through it.
    void openReceipt(const QStringList &amounts);
    void typeValue(const QString &text);
    // Types the amount, chooses cash and waits for the list read after the payment.
    void pay(const QString &amount);

    std::unique_ptr<WorkspaceFixture> m_fx;
    WorkspaceExtensions m_savedExtensions;
    QPointer<ReceiptDialog> m_dialog;
    QList<int> m_ticked;
    ReceiptPrintLog *m_printLog = nullptr;
};
