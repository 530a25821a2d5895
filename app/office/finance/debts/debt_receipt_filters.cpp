/*
 * Builds the filter panel and keeps its widgets in step with the shared debt-receipt state. Data
 * runs in a circle: a choice leaves as a signal, the owner changes the state, and refresh copies
 * the state back into the widgets and decides which of them are open. The dates and the amount to
 * distribute are the exception, as those fields work on the state's own texts. The constructor
 * must create both halves, the progress bar and the error label before its first refresh.
 */
#include "office/finance/debts/debt_receipt_filters.h"

#include "controls/search_date_field.h"
#include "core/errors/office_failure_text.h"
#include "core/numbers/office_number.h"
#include "office/finance/debts/debt_receipt_state.h"
#include "platform/ui/kivo_style.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>

namespace {
QList<JqValueListItem> debtItems(const QList<DebtListEntry> &entries)
{
    QList<JqValueListItem> items;
    for (const DebtListEntry &entry : entries) {
        items.append({entry.value, entry.label});
    }
    return items;
}

// The comparison is exact, so a difference in case or spaces counts as another value.
bool debtListHas(const QList<JqValueListItem> &items, const QString &value)
{
    for (const JqValueListItem &item : items) {
        if (item.value.toString() == value) {
            return true;
        }
    }
    return false;
}

// The current value is shown chosen only when it is among the entries.
// Only a change of openness touches the callback, so a list whose own choice is being handled
// never loses the callback that runs.
void debtListShow(JqValueList *list, const QList<JqValueListItem> &items, const QString &value, bool open,
                  const JqValueList::OnChanged &onChanged)
{
    list->setItems(items);
    // A value outside the entries shows as no choice, but the state keeps it. For instance, the
    // currency "EUR" is not shown as chosen until the currencies are loaded.
    list->setInitialValue(debtListHas(items, value) ? QVariant(value) : QVariant());
    // The disabled flag stands for a closed list. The test is true only on a change: a disabled
    // list that should open gets the callback, an enabled one that should close gets an empty one.
    if (list->testAttribute(Qt::WA_Disabled) == open) {
        list->setOnChanged(open ? onChanged : JqValueList::OnChanged());
    }
}

QVBoxLayout *debtColumn(QWidget *block)
{
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    return column;
}

QString debtCode(const QVariant &value)
{
    // An invalid variant, meaning no choice, becomes an empty code.
    return value.isValid() ? value.toString() : QString();
}
} // namespace

DebtReceiptFilters::DebtReceiptFilters(DebtReceiptState *state, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("debtReceiptFilters"));
    // The callbacks are kept as members because refresh hands them to the lists again after a
    // load; they must be set before the first refresh.
    m_onKind = [this](const QVariant &value) { Q_EMIT kindChosen(debtCode(value)); };
    m_onCustomer = [this](const QVariant &value) { Q_EMIT customerChosen(debtCode(value)); };
    m_onAddress = [this](const QVariant &value) { Q_EMIT addressChosen(debtCode(value)); };
    m_onCurrency = [this](const QVariant &value) { Q_EMIT currencyChosen(debtCode(value)); };
    KivoStyle::setKind(this, KivoStyle::Kind::card);
    auto *paper = new QVBoxLayout(this);
    paper->setContentsMargins(14, 10, 14, 10);
    m_halves = new QBoxLayout(QBoxLayout::TopToBottom);
    m_halves->setSpacing(KivoStyle::spaceL);
    // The halves start stacked, matching m_sideBySide, and their equal stretch shares out the room
    // between them.
    m_halves->addWidget(leftHalf(), 1);
    m_halves->addWidget(rightHalf(), 1);
    paper->addLayout(m_halves);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("debtProgress"));
    // A range of 0 to 0 makes Qt show a moving busy bar, as the length of a load is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    paper->addWidget(m_progress);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("debtError"));
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    paper->addWidget(m_error);
    refresh();
}

QWidget *DebtReceiptFilters::leftHalf()
{
    auto *block = new QWidget(this);
    QVBoxLayout *column = debtColumn(block);
    m_company = new QLabel(block);
    KivoStyle::setKind(m_company, KivoStyle::Kind::heading);
    column->addWidget(m_company);
    auto *line = new QHBoxLayout;
    // Both date fields are made here with the same bounds. The field gets a pointer into the
    // state, and its `edited` signal goes on as datesEdited without telling which date changed.
    const auto dateField = [this, block](QString *text, const QString &label, const char *name) {
        auto *field = new SearchDateField(text, label, block);
        field->setObjectName(QString::fromLatin1(name));
        field->setBounds(QDate(1900, 1, 1), QDate(2100, 1, 1));
        field->setFixedWidth(150);
        connect(field, &SearchDateField::edited, this, &DebtReceiptFilters::datesEdited);
        return field;
    };
    m_start = dateField(&m_state->startDate, QStringLiteral("Data inicial"), "debtStartDate");
    line->addWidget(m_start);
    auto *to = new QLabel(QStringLiteral("· a"), block);
    KivoStyle::setKind(to, KivoStyle::Kind::help);
    line->addWidget(to);
    m_end = dateField(&m_state->endDate, QStringLiteral("Data final"), "debtEndDate");
    line->addWidget(m_end);
    // The kinds are fixed here, and refresh passes these same entries back to the list. Their
    // values are the texts the state is compared with, such as "vendas" in sales().
    m_kind = new JqValueList(JqFieldDecoration{QStringLiteral("Ver"), {}, {}, {}, true}, m_state->kind,
                             {{QStringLiteral("documentos"), QStringLiteral("Documentos")},
                              {QStringLiteral("duplicatas"), QStringLiteral("Duplicatas")},
                              {QStringLiteral("vendas"), QStringLiteral("Vendas")}},
                             {}, JqValueList::Options{false, {}}, block);
    m_kind->setObjectName(QStringLiteral("debtKind"));
    m_kind->setMinimumWidth(140);
    line->addWidget(m_kind, 1, Qt::AlignBottom);
    column->addLayout(line);
    column->addStretch(1);
    return block;
}

QWidget *DebtReceiptFilters::rightHalf()
{
    auto *block = new QWidget(this);
    QVBoxLayout *column = debtColumn(block);
    auto *line = new QHBoxLayout;
    m_customer = new JqValueList(
        JqFieldDecoration{QStringLiteral("Cliente"), QStringLiteral("Selecione uma entidade"), {}, {}, true}, QVariant(),
        {}, {}, block);
    m_customer->setObjectName(QStringLiteral("debtCustomer"));
    line->addWidget(m_customer, 1);
    m_search = new QPushButton(QStringLiteral("Pesquisar"), block);
    m_search->setObjectName(QStringLiteral("debtSearch"));
    KivoStyle::setKind(m_search, KivoStyle::Kind::filledButton);
    connect(m_search, &QPushButton::clicked, this, &DebtReceiptFilters::searchRequested);
    line->addWidget(m_search);
    m_print = new QPushButton(QStringLiteral("Imprimir"), block);
    m_print->setObjectName(QStringLiteral("debtPrint"));
    KivoStyle::setKind(m_print, KivoStyle::Kind::outlinedButton);
    connect(m_print, &QPushButton::clicked, this, &DebtReceiptFilters::printRequested);
    line->addWidget(m_print);
    column->addLayout(line);

    line = new QHBoxLayout;
    const JqValueList::Options plain{false, {}};
    m_address = new JqValueList(JqFieldDecoration{QStringLiteral("Morada"), {}, {}, {}, true}, QVariant(), {}, {},
                                plain, block);
    m_address->setObjectName(QStringLiteral("debtAddress"));
    line->addWidget(m_address, 2);
    m_currency = new JqValueList(JqFieldDecoration{QStringLiteral("Moeda"), {}, {}, {}, true}, QVariant(), {}, {},
                                 plain, block);
    m_currency->setObjectName(QStringLiteral("debtCurrency"));
    line->addWidget(m_currency, 1);
    column->addLayout(line);

    auto *divider = new QFrame(block);
    KivoStyle::setKind(divider, KivoStyle::Kind::divider);
    column->addWidget(divider);

    line = new QHBoxLayout;
    m_distribute = new QLineEdit(block);
    m_distribute->setObjectName(QStringLiteral("debtDistribute"));
    m_distribute->setPlaceholderText(QStringLiteral("VALOR A DISTRIBUIR"));
    m_distribute->setToolTip(QStringLiteral("VALOR A DISTRIBUIR"));
    m_distribute->setAlignment(Qt::AlignRight);
    m_distribute->setText(m_state->distributeText);
    // Connected after the first setText, so only later changes are written. Typing goes straight
    // to the state without a signal or a refresh; the text is read when a distribution is
    // requested.
    connect(m_distribute, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->distributeText = text; });
    line->addWidget(m_distribute, 1);
    m_allocate = new QPushButton(QStringLiteral("Selecionar mais antigos"), block);
    m_allocate->setObjectName(QStringLiteral("debtAllocate"));
    KivoStyle::setKind(m_allocate, KivoStyle::Kind::outlinedButton);
    connect(m_allocate, &QPushButton::clicked, this, &DebtReceiptFilters::allocateRequested);
    line->addWidget(m_allocate);
    column->addLayout(line);

    line = new QHBoxLayout;
    m_total = new QLineEdit(block);
    m_total->setObjectName(QStringLiteral("debtTotal"));
    m_total->setReadOnly(true);
    m_total->setToolTip(QStringLiteral("PAGAR/RECEBER"));
    m_total->setAlignment(Qt::AlignRight);
    auto *totalLabel = new QLabel(QStringLiteral("PAGAR/RECEBER"), block);
    KivoStyle::setKind(totalLabel, KivoStyle::Kind::help);
    line->addWidget(totalLabel);
    line->addWidget(m_total, 1);
    m_process = new QPushButton(QStringLiteral("Processar"), block);
    m_process->setObjectName(QStringLiteral("debtProcess"));
    KivoStyle::setKind(m_process, KivoStyle::Kind::filledButton);
    connect(m_process, &QPushButton::clicked, this, &DebtReceiptFilters::processRequested);
    line->addWidget(m_process);
    column->addLayout(line);
    return block;
}

// Turning the direction of the one layout keeps the same widgets, so typed text and chosen values
// survive the change.
void DebtReceiptFilters::arrange(bool sideBySide)
{
    m_sideBySide = sideBySide;
    m_halves->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_customer->setMinimumWidth(sideBySide ? 380 : 280);
}

void DebtReceiptFilters::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The limit is exclusive: 1000 px still stacks the halves, 1001 px puts them side by side.
    const bool wide = event->size().width() > sideBySideOver;
    if (wide != m_sideBySide) {
        arrange(wide);
    }
}

void DebtReceiptFilters::refresh()
{
    const DebtReceiptState &s = *m_state;
    const bool busy = s.loading;
    const bool hasRows = s.selection.size() > 0;
    m_company->setText(s.company);
    // The text is set only when it differs, because setText on a line edit moves the cursor to the
    // end and the view refreshes in answer to an edit.
    if (m_start->editor()->text() != s.startDate) {
        m_start->editor()->setText(s.startDate);
    }
    if (m_end->editor()->text() != s.endDate) {
        m_end->editor()->setText(s.endDate);
    }
    m_start->setEnabled(!busy);
    m_end->setEnabled(!busy);
    debtListShow(m_kind, m_kind->items(), s.kind, !busy, m_onKind);
    debtListShow(m_customer, debtItems(s.entities), s.entity, !busy, m_onCustomer);
    // "%" is the state's starting address, so this entry comes first and is there even before the
    // customer's addresses are loaded.
    QList<JqValueListItem> addresses{{QStringLiteral("%"), QStringLiteral("Todas")}};
    addresses.append(debtItems(s.addresses));
    debtListShow(m_address, addresses, s.address, !busy, m_onAddress);
    debtListShow(m_currency, debtItems(s.currencies), s.currency, !busy, m_onCurrency);
    if (m_distribute->text() != s.distributeText) {
        m_distribute->setText(s.distributeText);
    }
    m_distribute->setEnabled(!busy);
    m_total->setText(OfficeNumber::debtMoney(s.selection.total()));
    // A running address load closes only this button; the lists and dates look at `loading` alone.
    m_search->setEnabled(!busy && !s.loadingAddresses);
    m_print->setEnabled(!busy && hasRows && s.kind == u"documentos");
    // Sales are shown for reading only: they can be neither distributed nor processed.
    m_allocate->setEnabled(!busy && hasRows && !s.sales());
    // One unreadable amount blocks processing even when its row is not ticked, and at least one
    // row must be ticked.
    m_process->setEnabled(!busy && !s.sales() && s.invalidRows.isEmpty() && !s.selection.selected().empty());
    m_progress->setVisible(busy || s.loadingAddresses);
    m_error->setText(s.errorText.isEmpty() ? QString() : OfficeFailureText::localize(s.errorText));
    // The label is hidden without a text, so it takes no room in the panel.
    m_error->setVisible(!s.errorText.isEmpty());
}
