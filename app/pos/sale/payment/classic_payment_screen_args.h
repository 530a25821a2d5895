#pragma once

#include "pos/controls/classic/classic_brand.h"
#include "pos/models/global_data.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/models/pos_partial_close_line.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// The ticket as the back end holds it after a discount or a join: total in cents and lines.
using ClassicPaymentTicket = std::pair<qint64, QList<LinhaPos>>;

// Everything the sale workspace gives the payment page, in the order it fills it.
struct ClassicPaymentScreenArgs
{
    // Applies a percent or value discount and answers with the re-read ticket.
    std::function<QCoro::Task<ClassicPaymentTicket>(double percent, double value)> onApplyDiscount;
    // The registered customer of a tax id, or nothing.
    std::function<QCoro::Task<std::optional<PosEntitySearchResult>>(QString taxId)> onFindEntityByVat;
    // Joins other tickets into this one; empty on terminals without tables (no join button).
    std::function<QCoro::Task<ClassicPaymentTicket>(QStringList tickets)> onJoinTables;
    QString ticket;
    GlobalData session;
    qint64 totalCents = 0;
    QList<LinhaPos> lines;
    QString position;
    QString positionKind; // "Comanda" on order-card terminals, else "Posição"
    QString seller;
    QString warehouse; // always empty; the page starts without a warehouse
    QString documentType; // the terminal's type for tickets
    QString taxId;
    QString customerName;
    QString customerEmail;
    QString entityCode;
    bool customerAttached = false;
    ClassicBrand brand = ClassicBrand::tolvane;
    bool hidePosition = false; // table-zero terminals
    QString operatorUser;
    QString companyCountry = QStringLiteral("PT");
    // A partial selection the page opens with: the one the cashier had chosen when a pending
    // close of the ticket was sent again first. Empty: the whole ticket.
    QList<PosPartialCloseLine> partialLines;
};
