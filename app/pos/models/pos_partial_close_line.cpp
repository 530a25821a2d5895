/*
 * Carries one ticket line into a partial close and back: fromLinha copies the line beside the
 * chosen quantity, and toLinhaPos gives a line of that quantity with its total worked out anew.
 * The total held in between stays that of the whole ticket line, because chosenCents derives the
 * part from it.
 */
#include "pos/models/pos_partial_close_line.h"

#include "pos/models/pos_line_charge.h"
#include "pos/models/pos_numbers.h"

PosPartialCloseLine PosPartialCloseLine::fromLinha(const LinhaPos &line, double chosenQuantity)
{
    PosPartialCloseLine out;
    out.lineNumber = line.numeroLinha;
    out.documentLineNumber = line.numeroLinhaDocumento;
    out.reference = line.referencia;
    out.description = line.descricao;
    out.quantity = chosenQuantity;
    // Text that does not read gives 0 here, and partCents then receives 0 as the whole quantity.
    out.ticketQuantity = PosNumbers::parseMoney(line.quantidade);
    out.unitValue = line.valor;
    out.lineTotal = line.valorLinhaTotal;
    out.vatRate = line.percentagemImposto;
    out.details = line.flavours;
    out.law = line.lei;
    out.discount = line.desconto;
    out.chargedPercent = line.descontoCobrado;
    return out;
}

qint64 PosPartialCloseLine::chosenCents() const
{
    // A charged percentage that is not blank wins: with "14,5" charged and a discount of "10",
    // partCents gets 14.5. A blank one falls back to the discount.
    const QString stated = chargedPercent.trimmed().isEmpty() ? discount : chargedPercent;
    return PosLineCharge::partCents(quantity, ticketQuantity, PosNumbers::moneyCents(lineTotal),
                                    PosNumbers::moneyCents(unitValue), PosNumbers::parseMoney(stated));
}

LinhaPos PosPartialCloseLine::toLinhaPos() const
{
    LinhaPos line;
    line.numeroLinha = lineNumber;
    line.numeroLinhaDocumento = documentLineNumber;
    line.referencia = reference;
    line.descricao = description;
    line.quantidade = PosNumbers::formatQuantity(quantity);
    line.valor = unitValue;
    // Replaces the whole line's total, so fromLinha on this result would take the chosen part as a
    // whole line.
    line.valorLinhaTotal = PosNumbers::formatCents(chosenCents());
    line.percentagemImposto = vatRate;
    line.flavours = details;
    line.lei = law;
    line.desconto = discount;
    line.descontoCobrado = chargedPercent;
    return line;
}
