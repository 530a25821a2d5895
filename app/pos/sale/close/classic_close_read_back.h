#pragma once

#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_fiscal_data.h"
#include "pos/models/pos_iva_summary.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The waits of a close; tests shorten them.
struct APP_EXPORT ClassicCloseTimings
{
    // Before each check that the closed ticket left the table.
    std::chrono::milliseconds confirmationWait{350};
    // Between reads of the closed document's fiscal data.
    std::chrono::milliseconds fiscalWait{700};
    // The longest a Pos.Vat of the close may take.
    std::chrono::milliseconds vatBound{15000};

    static ClassicCloseTimings current();
    // nullopt restores the defaults.
    static void setForTesting(std::optional<ClassicCloseTimings> timings);
};

// The closed document as the back end issued it: its fiscal data and its lines.
struct APP_EXPORT ClassicIssuedDocument
{
    PosFiscalData fiscal;
    QList<LinhaPos> lines; // empty when the read carried none
};

// Reads what the back end made of a closed ticket: its definitive fiscal data, which may
// take a moment to appear, and its tax summary.
class APP_EXPORT ClassicCloseReadBack
{
public:
    static constexpr int fiscalReads = 6;

    // The first read that carries a fiscal identity; else the last one with any fields, or
    // empty data. `wait` passes before every read but the first.
    static QCoro::Task<PosFiscalData> fiscalData(GlobalData data, QString ticket, std::chrono::milliseconds wait);
    // The same reads, keeping the issued lines that come with the fiscal data.
    static QCoro::Task<ClassicIssuedDocument> issued(GlobalData data, QString ticket, std::chrono::milliseconds wait);
    // Empty when the back end gives nothing.
    static QCoro::Task<QList<PosIvaSummary>> taxSummary(GlobalData data, QString ticket);
    // The number of the document the history lists for `ticket` ("FS A/3"), or nothing.
    static QCoro::Task<std::optional<QString>> issuedDocument(GlobalData data, QString ticket);
};
