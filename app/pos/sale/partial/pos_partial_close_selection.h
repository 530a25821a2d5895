#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_partial_close_line.h"

#include <QHash>
#include <QList>
#include <QString>

// The lines and quantities chosen for a partial close, without widgets. Only lines that can
// be split are offered; what is returned is always a strict part of the ticket.
class APP_EXPORT PosPartialCloseSelection
{
public:
    explicit PosPartialCloseSelection(const QList<LinhaPos> &lines);

    // The lines offered, in ticket order.
    const QList<LinhaPos> &eligible() const { return m_eligible; }
    // Numbered lines share a key; an unnumbered line's key also holds its place, so equal
    // unnumbered lines are chosen apart.
    QString key(int index) const;
    double chosen(int index) const;
    double lineQuantity(int index) const;
    // Adds `delta` to the line's chosen quantity, kept between 0 and the line's quantity.
    void change(int index, double delta);

    // The chosen lines in order, none above its own quantity.
    QList<PosPartialCloseLine> selectedLines() const;
    double chosenQuantity() const;
    double totalQuantity() const;
    // Some quantity, and less than the whole ticket.
    bool canContinue() const;
    // What the chosen lines are charged, and what stays on the ticket, in cents.
    qint64 chosenCents() const;
    qint64 remainingCents() const;

    // The money of one chosen line in cents: what the back end charges for the quantity chosen.
    static qint64 lineSelectedCents(const PosPartialCloseLine &line);

private:
    QList<LinhaPos> m_eligible;
    QList<int> m_positions; // place of each offered line in the ticket
    QHash<QString, double> m_chosen;
};
