/*
 * Records payments of a document and lists those already held. A press on the save button checks
 * date and amount, rewrites a grouped amount in the field and then runs the payment action through
 * the form state. Errors the state reports while that action runs are also shown under the fields.
 * The table and the save button follow the state's signals through refresh(), not the click
 * itself.
 */
#include "office/documents/editor/sections/document_payments_section.h"

#include "core/errors/office_failure_text.h"
#include "core/numbers/office_number.h"
#include "core/texts/field_rule_text.h"
#include "office/documents/editor/sections/document_complement_writes.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/sections/document_section_model.h"
#include "office/documents/editor/sections/document_section_table.h"
#include "office/documents/editor/document_text_input.h"
#include "office/documents/editor/document_write_panel.h"
#include "platform/field_rules.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
QString paymentsKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

DocumentSectionModel::Column paymentsColumn(const QString &title, const char *field, bool numeric = false)
{
    const QString key = paymentsKey(field);
    return {title, [key](const Row &row) { return row.value(key); }, numeric};
}
} // namespace

// The entry with the empty code comes first and is there even when no accounts are known, so
// leaving the account out can always be picked.
QList<LookupValue> DocumentPaymentsSection::accountItems(const QList<LookupValue> &accounts)
{
    QList<LookupValue> items{{QString(), QStringLiteral("Nenhuma")}};
    items.append(accounts);
    return items;
}

DocumentLookupInput *DocumentPaymentsSection::paymentAccountLookup(DocumentFormDialogState *state,
                                                                   DocumentFormInputs *inputs, QWidget *parent)
{
    QPointer<DocumentFormDialogState> guard(state);
    DocumentLookupSpec spec;
    spec.field = paymentsKey("Pagamento_Conta");
    spec.label = QStringLiteral("Conta");
    // Reads the list at each call, so accounts that arrive after the input was built are still
    // offered. It captures a guarded pointer because this function is static and the input could
    // outlast the state.
    spec.values = [guard] {
        return accountItems(guard ? guard->lookups().lists().paymentAccounts : QList<LookupValue>{});
    };
    spec.width = 240;
    // Only "Nenhuma" and the accounts: a code from elsewhere is not offered.
    spec.offerListUnchanged = true;
    spec.emptyCodeIsItem = true;
    return inputs->lookup(std::move(spec), parent);
}

DocumentPaymentsSection::DocumentPaymentsSection(DocumentFormDialogState *state, DocumentFormInputs *inputs,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementPayments"));
    using namespace DocumentWritePanel;
    using Keyboard = DocumentInputSpec::Keyboard;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);
    column->addWidget(heading(QStringLiteral("Pagamentos"), this));

    QPointer<DocumentFormDialogState> guard(state);
    DocumentLookupSpec method;
    method.field = paymentsKey("Pagamento_Forma");
    method.label = QStringLiteral("Forma de pagamento");
    method.values = [guard] { return guard ? guard->lookups().lists().paymentMethods : QList<LookupValue>{}; };
    method.width = 260;
    m_account = paymentAccountLookup(state, inputs, this);
    m_save = new QPushButton(QStringLiteral("Gravar"), this);
    m_save->setObjectName(QStringLiteral("paymentSave"));
    // Inside a dialog, push buttons are auto-default and Enter in a field can press one; turning
    // that off keeps Enter from recording a payment.
    m_save->setAutoDefault(false);
    m_save->setFixedWidth(130);
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    m_date = inputs->dateInput({paymentsKey("Pagamento_Data"), QStringLiteral("Data"), 150, false, false}, this);
    m_amount = inputs->input({paymentsKey("Pagamento_Valor"), QStringLiteral("Valor"), 150, Keyboard::number}, this);
    // Left empty it does not hold the document's own save back; "Gravar" here asks for it.
    m_amount->setCheck([](const QString &text) { return amountError(text, false); });
    column->addWidget(flowRow(
        {inputs->lookup(std::move(method), this), m_date, m_amount, m_account,
         inputs->input({paymentsKey("Pagamento_Numero_Deposito"), QStringLiteral("N.º depósito / referência"), 250}, this),
         m_save},
        this));
    // What went wrong with a payment shows here, under its fields, besides the editor's line.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("paymentError"));
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    m_error->hide();
    column->addWidget(m_error);
    auto *hint = new QLabel(
        QStringLiteral("Um pagamento registado por engano anula-se registando o mesmo valor com sinal menos (por exemplo "
                       "-10,00)."),
        this);
    hint->setObjectName(QStringLiteral("paymentHint"));
    hint->setWordWrap(true);
    KivoStyle::setKind(hint, KivoStyle::Kind::help);
    column->addWidget(hint);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_state) {
            return;
        }
        // A wrong date or amount is refused at its field and nothing is sent.
        const bool dateOk = m_date->showError(DocumentFormInputs::documentDateError(m_date->text(), true));
        // Both checks have run before either result is tested, so two wrong fields both show their
        // message. The focus then goes to the date first.
        const bool amountOk = m_amount->showError(amountError(m_amount->text(), true));
        if (!dateOk || !amountOk) {
            (dateOk ? m_amount : m_date)->lineEdit()->setFocus();
            return;
        }
        const QString typed = m_amount->text().trimmed();
        // Plain forms such as "1234,5" or "-10.00" go on as typed; only an amount that passed the
        // check but does not fit this pattern is rewritten.
        static const QRegularExpression plain(QStringLiteral("^-?[0-9]+([.,][0-9]+)?$"));
        if (!plain.match(typed).hasMatch()) {
            // Grouped ("1 234,50"): written as the editor reads it back, cents kept.
            const FieldRules::Checked amount = FieldRules::number(typed, FieldRules::NumberRule{QString(), QString(), 2, true});
            // The checked value has a point as decimal mark. "1 234,50" becomes 1234 and its
            // cents, and is written back as "1234,50".
            QStringList parts = amount.value.split(QLatin1Char('.'));
            // Pads on the right, so a single decimal 5 becomes 50 and not 05. Without decimals
            // value(1) is an empty string, which gives "00".
            const QString cents = parts.value(1).leftJustified(2, QLatin1Char('0'));
            m_state->editField(paymentsKey("Pagamento_Valor"), parts.value(0) + QLatin1Char(',') + cents);
        }
        // Must be set before the action starts, since the error handler below ignores errors that
        // arrive while it is false.
        m_saving = true;
        m_error->hide();
        QPointer<DocumentPaymentsSection> self(this);
        // The action may end after this section has been destroyed, hence the guarded pointer in
        // place of a plain this.
        const auto finished = [self] {
            if (self) {
                self->m_saving = false;
            }
        };
        // The same callback serves success and failure. If the failure path left the flag set,
        // later errors from other work would show up as payment errors.
        TaskRunner::run(m_state, m_state->actions().documentAction(paymentsKey("Document.Payment.Save")), finished,
                        [finished](std::exception_ptr) { finished(); });
    });
    // The state's errors are shared by the whole editor, so only those raised while a payment from
    // here runs are copied. A cleared error leaves the text in place; the next accepted press
    // hides it.
    connect(state, &DocumentFormDialogState::errorsChanged, this, [this] {
        if (m_saving && m_state && m_state->error()) {
            m_error->setText(OfficeFailureText::localize(*m_state->error()));
            m_error->show();
        }
    });

    // The description is worked out from the payment methods whenever a row is read, so it depends
    // on the lookups as well as on the row. The amount keeps its sign, which lets a reversal be
    // told from a payment.
    m_model = new DocumentSectionModel(
        {{QStringLiteral("Descrição"),
          [guard](const Row &row) {
              return DocumentComplementWrites::paymentDescription(
                  guard ? guard->lookups().lists().paymentMethods : QList<LookupValue>{},
                  row.value(paymentsKey("Tipo_Pagamento")));
          },
          false},
         {QStringLiteral("Valor"),
          [](const Row &row) { return OfficeNumber::documentDisplaySigned(row.value(paymentsKey("Valor"))); }, true},
         paymentsColumn(QStringLiteral("Banco"), "Banco"),
         paymentsColumn(QStringLiteral("Número"), "Numero"),
         paymentsColumn(QStringLiteral("N.º depósito"), "Numero_Deposito"),
         paymentsColumn(QStringLiteral("Data"), "Data_Pagamento")},
        this);
    auto *table = new DocumentSectionTable(m_model, this);
    table->setObjectName(QStringLiteral("paymentsTable"));
    column->addWidget(table);

    connect(state, &DocumentFormDialogState::sectionChanged, this, [this](const QString &action) {
        if (action == u"Document.Payment.Query") {
            refresh();
        }
    });
    // Payment methods may arrive after the rows; filling the table again lets the descriptions be
    // worked out with the new list.
    connect(state, &DocumentFormDialogState::lookupsChanged, this, &DocumentPaymentsSection::refresh);
    // A pending payment is set and cleared inside a write, so busy tells when to look again.
    connect(state, &DocumentFormDialogState::busyChanged, this, &DocumentPaymentsSection::refresh);
    refresh();
}

// The required flag decides only about an empty text: with false it passes, which the field's own
// check uses, and with true it is refused, which the save button uses. "-10,00" passes both ways,
// "0,00" and "10,005" are refused.
std::optional<QString> DocumentPaymentsSection::amountError(const QString &text, bool required)
{
    // As far as the back end keeps money; a negative amount takes back a payment made by mistake.
    const FieldRules::NumberRule rule{QStringLiteral("-99999999999.99"), QStringLiteral("99999999999.99"), 2, required};
    const FieldRules::Checked checked = FieldRules::number(text, rule);
    if (!checked.ok()) {
        return FieldRuleText::office(checked);
    }
    // The empty test comes first, so an optional amount left blank is not taken for a zero.
    if (!checked.value.isEmpty() && FieldRules::compareDecimal(checked.value, QStringLiteral("0")) == 0) {
        return QStringLiteral("Indique um valor diferente de zero.");
    }
    return std::nullopt;
}

void DocumentPaymentsSection::refresh()
{
    if (!m_state) {
        return;
    }
    m_model->replaceAll(m_state->sections().section(paymentsKey("Document.Payment.Query")));
    // Off while any write is busy and also while a payment is pending, so a second press cannot
    // start another one meanwhile.
    m_save->setEnabled(!m_state->busy() && !m_state->actions().paymentPending());
}
