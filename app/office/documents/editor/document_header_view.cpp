/*
 * Builds the top of the document editor in two columns, with the company header, dates and seller
 * on the left and the customer or supplier, address, reference, discounts, type and series on the
 * right. The editable parts come from DocumentFormInputs, which gets a field name and a read-only
 * flag for each. The name and the two discounts are plain labels that this widget fills itself:
 * once they exist, it listens to the state's fieldChanged and rewrites the label whose field is
 * named.
 */
#include "office/documents/editor/document_header_view.h"

#include "core/numbers/office_number.h"
#include "office/documents/editor/document_company_header.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kDocumentHeaderHeight = 210;

QString headerKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The percentage with the office's decimal mark ("5.00" from the back end shows "5,00" in
// Portuguese); a text that is not a number shows as it came.
QString discountLine(const QString &caption, const QString &value)
{
    // A blank discount counts as zero, so the label shows a zero percentage and not a lone percent
    // sign.
    const QString text = value.trimmed();
    const std::optional<ExactDecimal> number = text.isEmpty() ? std::optional<ExactDecimal>(ExactDecimal())
                                                              : OfficeNumber::displayNumber(text);
    // Numbers are rounded to two places. A text that is not a number still gets the percent sign:
    // "abc" shows as "Desc. 1 abc%".
    return caption + (number ? OfficeNumber::editable(number->rounded(2).toDecimal(), 2) : text) + QLatin1Char('%');
}
} // namespace

DocumentHeaderView::DocumentHeaderView(DocumentFormDialogState *state, DocumentFormInputs *inputs, bool readOnly,
                                       QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("documentHeader"));
    setMinimumHeight(kDocumentHeaderHeight);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(KivoStyle::spaceL);

    auto *left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(KivoStyle::spaceS);
    leftColumn->addWidget(new DocumentCompanyHeader(state, left));
    auto *dates = new QHBoxLayout;
    dates->setSpacing(KivoStyle::spaceS);
    dates->addWidget(inputs->dateInput({headerKey("Data"), QStringLiteral("Data documento"), 175, readOnly, false}, left));
    // The due date input is tied to "Data" by its field name, so that name must match the one
    // given to the input above.
    dates->addWidget(inputs->dateNotBefore(
        inputs->dateInput({headerKey("Data_Vencimento"), QStringLiteral("Vencimento"), 175, readOnly, true}, left),
        headerKey("Data"), true));
    dates->addStretch();
    leftColumn->addLayout(dates);
    // The list closures below may be called after the state is gone; they then return an empty
    // list instead of reading a dead object.
    QPointer<DocumentFormDialogState> guard(state);
    DocumentLookupSpec seller;
    seller.field = headerKey("Vendedor");
    seller.label = QStringLiteral("Vendedor");
    // Read from the state at each call and not copied now, because the value lists can arrive
    // after this widget is built.
    seller.values = [guard] { return guard ? guard->lookups().lists().sellers : QList<LookupValue>{}; };
    seller.width = 330;
    seller.readOnly = readOnly;
    leftColumn->addWidget(inputs->lookup(seller, left));
    leftColumn->addStretch();
    // Both columns have a stretch of 1 and so share the width equally, while the rule between them
    // keeps its own.
    columns->addWidget(left, 1);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    // A plain frame is drawn in the foreground colour, so the role set next gives the line the
    // palette's mid tone instead of the text colour.
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    columns->addWidget(rule);

    auto *right = new QWidget(this);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(KivoStyle::spaceXs);
    // Chosen once, when the widget is built; a later change of supplierSide would not reach the
    // caption.
    auto *caption = new QLabel(state->callbacks().supplierSide ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente"),
                               right);
    KivoStyle::setKind(caption, KivoStyle::Kind::help);
    rightColumn->addWidget(caption);
    m_name = new QLabel(right);
    m_name->setObjectName(QStringLiteral("headerCustomer"));
    // QLabel otherwise guesses the format, and a name that holds markup would be rendered instead
    // of shown as typed.
    m_name->setTextFormat(Qt::PlainText);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    rightColumn->addWidget(m_name);
    // No value list is set here, unlike the other lookups: this one goes through addressLookup,
    // not lookup.
    DocumentLookupSpec address;
    address.field = headerKey("Morada");
    address.label = QStringLiteral("Morada");
    address.readOnly = readOnly;
    rightColumn->addWidget(inputs->addressLookup(address, right));
    rightColumn->addWidget(inputs->input({headerKey("Referencia"), QStringLiteral("- Referência externa"), 0,
                                          DocumentInputSpec::Keyboard::text, 1, readOnly},
                                         right));
    auto *discounts = new QHBoxLayout;
    discounts->setSpacing(KivoStyle::spaceL);
    m_discount1 = new QLabel(right);
    m_discount1->setObjectName(QStringLiteral("headerDiscount1"));
    m_discount2 = new QLabel(right);
    m_discount2->setObjectName(QStringLiteral("headerDiscount2"));
    discounts->addWidget(m_discount1);
    discounts->addWidget(m_discount2);
    discounts->addStretch();
    rightColumn->addLayout(discounts);
    auto *kind = new QHBoxLayout;
    kind->setSpacing(KivoStyle::spaceS);
    DocumentLookupSpec type;
    type.field = headerKey("Tipo");
    type.label = QStringLiteral("Tipo de documento");
    type.values = [guard] { return guard ? guard->lookups().lists().documentTypes : QList<LookupValue>{}; };
    type.width = 210;
    // Fixed even when the rest of the editor can be edited. The series below follows readOnly, and
    // its list is that of the current type.
    type.readOnly = true;
    kind->addWidget(inputs->lookup(type, right));
    DocumentLookupSpec series;
    series.field = headerKey("Serie");
    series.label = QStringLiteral("Série");
    series.values = [guard] { return guard ? guard->lookups().lists().series : QList<LookupValue>{}; };
    // The rest of the row, so that a series shows its description whole.
    series.width = 0;
    series.readOnly = readOnly;
    kind->addWidget(inputs->lookup(series, right), 1);
    rightColumn->addLayout(kind);
    rightColumn->addStretch();
    columns->addWidget(right, 1);

    // Connected only after the three labels exist, since refresh writes to them. With `this` as
    // the receiver, Qt drops the connection when the widget is destroyed.
    connect(state, &DocumentFormDialogState::fieldChanged, this, &DocumentHeaderView::refresh);
    // The signal reports only later changes, so the values the state already holds are shown by
    // hand; without this the labels would stay empty until an edit.
    for (const char *field : {"Nome", "DescontoGeral1", "DescontoGeral2"}) {
        refresh(headerKey(field));
    }
}

// The label's whole text, caption and percent sign included. Any number but 1 gives the second
// discount.
QString DocumentHeaderView::discountText(int which) const
{
    return which == 1 ? m_discount1->text() : m_discount2->text();
}

// Runs for every field that changes and ignores those without a label here, so a new label needs a
// branch here and a name in the constructor's first fill.
void DocumentHeaderView::refresh(const QString &field)
{
    // Without a state the labels keep the text they last showed.
    if (!m_state) {
        return;
    }
    if (field == u"Nome") {
        const QString name = m_state->field(field).trimmed();
        // A blank name shows a prompt, so the line never stands empty.
        m_name->setText(name.isEmpty() ? QStringLiteral("Selecione um cliente") : name);
    } else if (field == u"DescontoGeral1") {
        m_discount1->setText(discountLine(QStringLiteral("Desc. 1 "), m_state->field(field)));
    } else if (field == u"DescontoGeral2") {
        m_discount2->setText(discountLine(QStringLiteral("Desc. 2 "), m_state->field(field)));
    }
}
