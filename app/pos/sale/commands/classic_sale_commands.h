#pragma once

#include "platform/app_export.h"
#include "pos/sale/classic_sale_host.h"
#include "pos/sale/classic_workspace_pages.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ClassicKeypad;
class ClassicSaleClose;
class ClassicSaleCustomer;
class ClassicTerminal;
class ClassicTicket;

// What the commands ask of the page besides its pieces.
struct ClassicSaleCommandExits
{
    // A close of the sale as "Fechar" and "Quick" run it.
    std::function<std::shared_ptr<ClassicSaleClose>()> newClose;
    // Shows `text` in the status line and a snack bar.
    std::function<void(QString text)> say;
    std::function<void()> onExit;
    std::function<QCoro::Task<void>()> onConfigure;
};

// The commands of the sale screen: decides what each fixed action key does that is not the
// ticket's, the customer's or a close's own work. Nothing runs while the page is busy.
class APP_EXPORT ClassicSaleCommands : public QObject
{
    Q_OBJECT
public:
    ClassicSaleCommands(ClassicSaleHost host, const ClassicTerminal &terminal, ClassicTicket &ticket,
                        ClassicSaleCustomer &customer, ClassicSaleCommandExits exits);

    // The screen's onAction: runs the first rule that applies to `key`; what it raises is
    // shown in the status line and a snack bar (the screen does not wait for it).
    void action(const QString &key, ClassicKeypad *keypad, const QString &typedPosition);

private:
    QCoro::Task<void> dispatch(QString key, QPointer<ClassicKeypad> keypad, QString typedPosition);
    // Inserts the keypad's reference, trimmed; nothing when it is empty.
    void insertReference(ClassicKeypad *keypad, const QString &typedPosition);
    QCoro::Task<void> searchArticle(QPointer<ClassicKeypad> keypad, QString typedPosition);
    QCoro::Task<void> readBarcode(QPointer<ClassicKeypad> keypad, QString typedPosition);
    QCoro::Task<void> openSessionPage(ClassicWorkspacePages::SessionPage page);
    QCoro::Task<void> copyDocument();
    QCoro::Task<void> closeCommand(QString typedPosition, bool quick);
    QCoro::Task<void> deleteAllLines();
    // "Eliminar todas as linhas?": true for "Eliminar", false for "Cancelar", nothing when dismissed.
    QCoro::Task<std::optional<bool>> askDeleteAll();
    QCoro::Task<void> others(QPointer<ClassicKeypad> keypad);
    // "Calculadora": seeded with the active field's text, its result pressed into that field.
    QCoro::Task<void> calculate(QPointer<ClassicKeypad> keypad);
    // The key of the chosen further function, or nothing when dismissed.
    QCoro::Task<std::optional<QString>> chooseOther();
    QCoro::Task<void> renewImages();

    ClassicSaleHost m_host;
    const ClassicTerminal &m_terminal;
    ClassicTicket &m_ticket;
    ClassicSaleCustomer &m_customer;
    ClassicSaleCommandExits m_exits;
};
