#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_partial_close_line.h"

#include <QList>
#include <QString>

// What a reply to a partial close says about its request id. A close is issued once the
// reply acknowledges that id, whatever else the reply carries; a close is known not to be
// issued only when the back end refused its content (and the ticket still shows its lines,
// which the workspace checks); everything else (faults, HTTP errors, database errors,
// unknown replies) leaves the outcome unknown and the record pending.
class APP_EXPORT ClassicPendingCloseJudge
{
public:
    enum class Verdict { issued, refused, uncertain };

    static Verdict judge(const QString &reply, const QString &comId);
    // True when a fresh read of the ticket still holds every chosen line, by its document
    // line number, with at least the quantity it had when the close was asked.
    static bool linesStillOnTicket(const QList<PosPartialCloseLine> &chosen, const QList<LinhaPos> &ticketLines);
    // What is left of a partial selection on a fresh read of the ticket: each chosen line
    // still there (by its document line number) with at least the chosen quantity, made
    // anew from the ticket's line; empty when nothing is left or what is left is the whole
    // ticket (a partial close is a strict part of it).
    static QList<PosPartialCloseLine> stillOpen(const QList<PosPartialCloseLine> &chosen,
                                                const QList<LinhaPos> &ticketLines);
};
