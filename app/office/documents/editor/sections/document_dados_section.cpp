/*
 * Lays out the general header fields of a document in one column: a wrapping row of lookups, a
 * heading with the two warehouse lookups, and the remarks. It holds no values itself: each control
 * comes from the shared inputs object, built from a spec that names its form field. Lookup choices
 * are fetched from the state through a callback, while the lock is read once, during construction.
 */
#include "office/documents/editor/sections/document_dados_section.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
using DadosList = QList<LookupValue> DocumentFormLookupLists::*;

// The list is passed as a pointer to member, so one helper serves every lookup here: the caller
// names which list of the state's lookups to read, not its present contents.
DocumentLookupSpec dadosLookup(DocumentFormDialogState *state, const char *field, const QString &label, DadosList list,
                               int width)
{
    QPointer<DocumentFormDialogState> guard(state);
    DocumentLookupSpec spec;
    spec.field = QString::fromLatin1(field);
    spec.label = label;
    // Reads the list at each call, so choices loaded after the section was built are still found.
    // The guard makes the callback return an empty list once the state is gone, instead of using a
    // dangling pointer.
    spec.values = [guard, list] { return guard ? guard->lookups().lists().*list : QList<LookupValue>{}; };
    spec.width = width;
    // A closed or cancelled document no longer changes: a choice it would only drop is not offered.
    spec.readOnly = state && state->linesLocked();
    return spec;
}
} // namespace

DocumentDadosSection::DocumentDadosSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("complementDados"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);

    auto *terms = new QWidget(this);
    auto *termsFlow = new FlowLayout(KivoStyle::spaceS, KivoStyle::spaceS, FlowLayout::Placement::left, terms);
    termsFlow->setContentsMargins(0, 0, 0, 0);
    termsFlow->addWidget(inputs->lookup(
        dadosLookup(state, "CODENT", QStringLiteral("Condição de entrega"), &DocumentFormLookupLists::codentValues, 260),
        terms));
    termsFlow->addWidget(inputs->lookup(
        dadosLookup(state, "NATTRA", QStringLiteral("Natureza da transação"), &DocumentFormLookupLists::nattraValues,
                    340),
        terms));
    termsFlow->addWidget(inputs->lookup(
        dadosLookup(state, "Via", QStringLiteral("Modo de transporte"), &DocumentFormLookupLists::transportModes, 300),
        terms));
    termsFlow->addWidget(inputs->lookup(dadosLookup(state, "AEATTipoFactura", QStringLiteral("Motivo da retificação (AEAT)"),
                                                    &DocumentFormLookupLists::aeatInvoiceTypes, 340),
                                        terms));
    column->addWidget(terms);

    auto *heading = new QLabel(QStringLiteral("Armazéns"), this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    auto *stores = new QWidget(this);
    auto *storesFlow = new FlowLayout(KivoStyle::spaceS, KivoStyle::spaceS, FlowLayout::Placement::left, stores);
    storesFlow->setContentsMargins(0, 0, 0, 0);
    // Both warehouse fields choose from the same list and differ only in the form field they are
    // bound to.
    storesFlow->addWidget(inputs->lookup(
        dadosLookup(state, "Armazem_Saida", QStringLiteral("Armazém de saída"), &DocumentFormLookupLists::warehouses, 520),
        stores));
    storesFlow->addWidget(inputs->lookup(
        dadosLookup(state, "Armazem_Entrada", QStringLiteral("Armazém de entrada"), &DocumentFormLookupLists::warehouses,
                    520),
        stores));
    column->addWidget(stores);

    // The remarks take the same lock as the lookups, passed directly because they do not go
    // through dadosLookup.
    column->addWidget(inputs->input({QStringLiteral("Observacoes"), QStringLiteral("Observações"), 0,
                                     DocumentInputSpec::Keyboard::text, 4, state && state->linesLocked()},
                                    this));
}
