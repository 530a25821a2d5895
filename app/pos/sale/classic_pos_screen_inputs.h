#pragma once

#include "pos/controls/classic/classic_brand.h"
#include "pos/models/classic_article.h"
#include "pos/models/classic_category.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class ClassicKeypad;
class ClassicTicketPanelNotifier;

// Everything the sale screen shows and every way it reaches its owner. The callbacks start
// work and return at once; the screen never waits for them. An empty optional callback means
// the control is absent or inert.
struct ClassicPosScreenInputs
{
    QList<ClassicArticle> articles;
    QList<ClassicCategory> categories;
    QPointer<ClassicTicketPanelNotifier> ticketPanel;
    QString imageScope;      // session path "|" company code
    QString imageSession;    // the sign-in that image failures are remembered for
    QString activeMesa;      // "0" on counter-zero terminals, empty while none is active
    QString user;
    QString entityLabel;     // the customer's tax id
    QString entityNameLabel;
    bool busy = false;
    bool mesaZero = false;
    bool entryOnly = false;  // waiter-entry terminal
    QString positionKind = QStringLiteral("Posição"); // or "Comanda"
    std::function<void()> onChoosePosition;
    std::function<void()> onEditVat;
    QString command = QStringLiteral("I"); // "I" insert, "E" delete
    std::optional<QString> positionText; // the position as shown; none while no position is open
    std::optional<QString> statusMessage;
    std::optional<QDateTime> ticketTime;
    std::optional<QDateTime> accessTime;
    ClassicBrand brand = ClassicBrand::tolvane;
    std::function<void(ClassicArticle, ClassicKeypad *, QString)> onInsert;
    std::function<void(QString, ClassicKeypad *, QString)> onAction;
    std::function<void(QString)> onCategory;
    std::function<void(QString)> onPositionChanged;
};
