/*
 * Shows one document line in a modal form, checks it and hands back the edited row. m_texts is the
 * working copy: it is seeded from the line, the inputs write to it as they change, and validation,
 * the unsaved-edits question and the result read it instead of the widgets. m_opened is a snapshot
 * of it taken once the inputs exist, which tells edited fields from untouched ones. Saving
 * validates, stores the row in m_saved and closes; pickDocumentLine wraps this in a coroutine that
 * ends with the row or with nothing.
 */
#include "office/documents/editor/lines/document_line_dialog.h"

#include "controls/fit_width.h"
#include "controls/jq_value_list.h"
#include "core/numbers/office_number.h"
#include "core/texts/field_rule_text.h"
#include "core/texts/office_texts.h"
#include "platform/field_rules.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString dialogKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

constexpr int kFieldGap = 12;
constexpr int kWarehouseWidth = 150;
constexpr int kWarehouseReserve = 170;

QList<JqValueListItem> valueItems(const QList<LookupValue> &values)
{
    QList<JqValueListItem> items;
    items.reserve(values.size());
    for (const LookupValue &value : values) {
        items.append({value.code, value.label});
    }
    return items;
}

QVariant chosenCode(const QString &code)
{
    // An empty code becomes an invalid QVariant, so the list is given no choice at all rather than
    // a choice with an empty code.
    return code.isEmpty() ? QVariant() : QVariant(code);
}
} // namespace

const QStringList &DocumentLineDialog::fieldNames()
{
    // The order matters: validate walks it to find the first refused field. Total_Linha and
    // Taxa_IVA have no input in the dialog, so they go back with the values they came with. A
    // field of the line that is not named here is left out of the result unless result adds it
    // itself.
    static const QStringList names = QStringLiteral(
                                         "Linha Referencia Descricao Quantidade Unidade Preco Desconto IVA Armazem Lote "
                                         "Observacoes Total_Linha Taxa_IVA")
                                         .split(QLatin1Char(' '));
    return names;
}

QString DocumentLineDialog::vatRateLabel(const QString &rate)
{
    const QString text = rate.trimmed();
    if (text.isEmpty()) {
        return QStringLiteral("IVA aplicado");
    }
    // With a comma as the user's decimal mark, 23.5 and 23,5 both give "IVA 23,50%". A text that
    // does not parse is shown as it is, still with the percent sign.
    QString shown = text;
    QString point = text;
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const std::optional<OfficeNumber::Decimal> number = OfficeNumber::parsePoint(point)) {
        // Exactly two decimals, the user's decimal mark, no grouping.
        shown = OfficeNumber::editable(*number, 2);
    }
    return QStringLiteral("IVA ") + shown + QLatin1Char('%');
}

QList<LookupValue> DocumentLineDialog::vatItems(const Row &line, const QList<LookupValue> &vatCodes)
{
    const QString current = line.value(dialogKey("IVA")).trimmed();
    // Codes must match exactly, case included. A code the list lacks is put in front under its
    // rate, so the line's present value can still be shown: code 7 with rate 23 becomes the first
    // entry.
    const bool listed = std::any_of(vatCodes.cbegin(), vatCodes.cend(),
                                    [&current](const LookupValue &item) { return item.code == current; });
    if (current.isEmpty() || listed) {
        return vatCodes;
    }
    QList<LookupValue> items{{current, vatRateLabel(line.value(dialogKey("Taxa_IVA")))}};
    items.append(vatCodes);
    return items;
}

DocumentLineDialog::DocumentLineDialog(DocumentLineDialogArgs args, QWidget *parent)
    : QDialog(parent)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("documentLineDialog"));
    setWindowTitle(QStringLiteral("Editar linha"));
    setModal(true);
    KivoStyle::apply(this);
    // Has to come before the inputs are made, since they take their first text from m_texts.
    for (const QString &field : fieldNames()) {
        m_texts.insert(field, m_args.line.value(field));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl);
    column->setSpacing(KivoStyle::spaceL);
    auto *title = new QLabel(QStringLiteral("Editar linha"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    column->addWidget(title);

    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("lineForm"));
    form->setFixedWidth(contentWidth);
    auto *flow = new FlowLayout(kFieldGap, kFieldGap, FlowLayout::Placement::left, form);
    const Check none;
    const Check required{std::nullopt, true};
    flow->addWidget(textField(dialogKey("Linha"), dialogKey("Linha"), 90, true, none));
    flow->addWidget(textField(dialogKey("Referencia"), QStringLiteral("Referência"), 170, true, required));

    m_article = new QPushButton(QIcon::fromTheme(QStringLiteral("system-search")), QStringLiteral("Artigo"), form);
    m_article->setObjectName(QStringLiteral("lineArticle"));
    m_article->setFixedWidth(120);
    m_article->setEnabled(false); // picking another article here is not settled
    KivoStyle::setKind(m_article, KivoStyle::Kind::outlinedButton);
    flow->addWidget(m_article);

    flow->addWidget(textField(dialogKey("Descricao"), QStringLiteral("Descrição"), 390, m_args.descriptionReadOnly, required));
    flow->addWidget(textField(dialogKey("Quantidade"), dialogKey("Qtd."), 100, false, {DocumentDecimalRule::quantity(), true}));
    flow->addWidget(textField(dialogKey("Unidade"), dialogKey("Un."), 90, false, none));
    flow->addWidget(textField(dialogKey("Preco"), QStringLiteral("Preço"), 110, false, {DocumentDecimalRule::price(), true}));
    flow->addWidget(textField(dialogKey("Desconto"), dialogKey("Desc."), 90, false, {DocumentDecimalRule::discount(), false}));

    // Trimmed only to match a list entry; m_texts keeps the text as received, so opening the
    // dialog does not count as an edit.
    const QString vatCode = m_texts.value(dialogKey("IVA")).trimmed();
    m_vat = new JqValueList(JqFieldDecoration{dialogKey("IVA"), {}, {}, {}, true}, chosenCode(vatCode),
                            valueItems(vatItems(m_args.line, m_args.vatCodes)),
                            [this](const QVariant &value) { m_texts.insert(dialogKey("IVA"), value.toString()); },
                            JqValueList::Options{false, {}}, form);
    m_vat->setObjectName(QStringLiteral("lineVat"));
    flow->addWidget(labelled(dialogKey("IVA"), QString(), m_vat, 160));

    const QString warehouse = m_texts.value(dialogKey("Armazem")).trimmed();
    // The warehouse list is sized from the parent's window, with 1400 used when there is no
    // parent.
    const int screenWidth = parent && parent->window() ? parent->window()->width() : 1400;
    m_warehouse = new JqValueList(JqFieldDecoration{QStringLiteral("Armazém"), {}, {}, {}, true}, chosenCode(warehouse),
                                  valueItems(lookupWithCurrent(m_args.warehouses, warehouse)),
                                  [this](const QVariant &value) { m_texts.insert(dialogKey("Armazem"), value.toString()); },
                                  JqValueList::Options{false, {}}, form);
    m_warehouse->setObjectName(QStringLiteral("lineWarehouse"));
    flow->addWidget(labelled(dialogKey("Armazem"), QString(), m_warehouse,
                             jqFitWidth(screenWidth, kWarehouseWidth, kWarehouseReserve)));

    m_notes = new QPlainTextEdit(m_texts.value(dialogKey("Observacoes")), form);
    m_notes->setObjectName(QStringLiteral("lineEdit_Observacoes"));
    m_notes->setFixedHeight(3 * m_notes->fontMetrics().lineSpacing() + 2 * KivoStyle::spaceM);
    connect(m_notes, &QPlainTextEdit::textChanged, this,
            [this] { m_texts.insert(dialogKey("Observacoes"), m_notes->toPlainText()); });
    flow->addWidget(labelled(dialogKey("Observacoes"), QStringLiteral("Observações"), m_notes, 760));
    column->addWidget(form);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_back = new QPushButton(QStringLiteral("VOLTAR"), this);
    m_back->setObjectName(QStringLiteral("lineBack"));
    KivoStyle::setKind(m_back, KivoStyle::Kind::textButton);
    m_save = new QPushButton(QStringLiteral("GUARDAR"), this);
    m_save->setObjectName(QStringLiteral("lineSave"));
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    actions->addWidget(m_back);
    actions->addWidget(m_save);
    column->addLayout(actions);
    // Taken after the inputs are built, because textField rewrites the numbers in m_texts to the
    // user's form. An earlier copy would hold 2.50 against a shown 2,50 and report an edit that
    // nobody made.
    m_opened = m_texts;
    // Esc, "VOLTAR", the window's close and a click outside ask before changed fields are dropped.
    m_guard = new UnsavedEditsGuard(this, [this] { return hasUnsavedEdits(); });
    connect(m_back, &QPushButton::clicked, this, [this] { m_guard->leave(); });
    connect(m_save, &QPushButton::clicked, this, &DocumentLineDialog::save);
}

bool DocumentLineDialog::hasUnsavedEdits() const
{
    if (m_saved) {
        return false;
    }
    for (const QString &field : fieldNames()) {
        if (m_texts.value(field) != m_opened.value(field)) {
            return true;
        }
    }
    return false;
}

// Puts an editor into a fixed-width box, with an optional caption above and a hidden error line
// below that is registered in m_errors. The editor must already have a parent: the box takes that
// parent, then the editor moves into the box. The value lists pass an empty label because their
// decoration carries the caption. Narrow fields get more lines for the sentence: 90 pixels give
// four, 170 three and 390 two.
QWidget *DocumentLineDialog::labelled(const QString &field, const QString &label, QWidget *editor, int width)
{
    auto *box = new QWidget(editor->parentWidget());
    box->setObjectName(QStringLiteral("lineField_") + field);
    box->setFixedWidth(width);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(KivoStyle::spaceXs);
    if (!label.isEmpty()) {
        auto *caption = new QLabel(label, box);
        KivoStyle::setKind(caption, KivoStyle::Kind::help);
        layout->addWidget(caption);
    }
    editor->setParent(box);
    layout->addWidget(editor);
    // Room for a sentence of a few words under a narrow field: nothing below moves when it shows.
    auto *error = new FieldSentenceLine(box, width < 120 ? 4 : (width < 200 ? 3 : 2));
    error->setObjectName(QStringLiteral("lineError_") + field);
    error->hide();
    layout->addWidget(error);
    m_errors.insert(field, error);
    return box;
}

QWidget *DocumentLineDialog::textField(const QString &field, const QString &label, int width, bool readOnly, Check check)
{
    if (check.rule) {
        // A number as the clerk writes it: the user's decimal mark, every decimal kept.
        m_texts.insert(field, OfficeNumber::editableText(m_texts.value(field)));
    }
    auto *edit = new QLineEdit(m_texts.value(field), this);
    edit->setObjectName(QStringLiteral("lineEdit_") + field);
    edit->setReadOnly(readOnly);
    if (check.rule) {
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) { m_texts.insert(field, text); });
    m_lines.insert(field, edit);
    m_checks.insert(field, check);
    // Has to run before useLabel, because it creates the error line that is then fetched from
    // m_errors.
    QWidget *box = labelled(field, label, edit, width);
    // The reason a value is refused shows in the line under the field, which is marked too.
    FieldSentence::useLabel(edit, m_errors.value(field));
    FieldSentence::clearOnEdit(edit);
    return box;
}

QString DocumentLineDialog::errorText(const QString &field) const
{
    const QLabel *error = m_errors.value(field);
    // isHidden looks at the label's own flag, so the sentence can be read even while the dialog is
    // not on screen.
    return error && !error->isHidden() ? error->text() : QString();
}

bool DocumentLineDialog::validate()
{
    // The loop goes on after a refusal, so all refused fields show their sentences at once.
    bool valid = true;
    for (const QString &field : fieldNames()) {
        // Only fields made by textField have a check; IVA, Armazem and Observacoes are passed
        // over.
        const auto check = m_checks.constFind(field);
        if (check == m_checks.cend()) {
            continue;
        }
        const QString value = m_texts.value(field);
        std::optional<QString> message;
        // At most one message for a field: a decimal rule decides alone, the required flag is read
        // only for plain texts, and the length limit is tested last.
        if (check->rule) {
            message = documentDecimalError(value, *check->rule);
        } else if (check->required && value.trimmed().isEmpty()) {
            message = officeTexts().ui(QStringLiteral("required"));
        } else if (const FieldRules::Checked text = FieldRules::text(value, FieldRules::textLimit(field)); !text.ok()) {
            message = FieldRuleText::office(text); // as long as the back end keeps it
        }
        QLineEdit *edit = m_lines.value(field);
        // Called for passing fields too, with an empty text, so a sentence from an earlier try
        // does not stay.
        FieldSentence::show(edit, message.value_or(QString()));
        if (!message) {
            continue;
        }
        if (valid && !edit->isReadOnly()) {
            edit->setFocus(); // the first refused field, in the order they are shown
        }
        valid = false;
    }
    return valid;
}

Row DocumentLineDialog::result() const
{
    // Numero_Linha_Documento is not among fieldNames, so it is carried over here.
    Row out{{dialogKey("Numero_Linha_Documento"), m_args.line.value(dialogKey("Numero_Linha_Documento"))}};
    for (const QString &field : fieldNames()) {
        // A field left as it was shown goes back as it came.
        const bool kept = m_texts.value(field) == m_opened.value(field);
        // A price received as 2.50 and shown as 2,50 returns as 2.50 if untouched, but one changed
        // to 3,00 returns as 3,00. Typing a value and then restoring it counts as untouched.
        out.insert(field, (kept ? m_args.line.value(field) : m_texts.value(field)).trimmed());
    }
    return out;
}

void DocumentLineDialog::save()
{
    if (!validate()) {
        return;
    }
    // Set before closing, because hasUnsavedEdits then answers no and the guard has nothing to ask
    // about.
    m_saved = result();
    if (Navigator *navigator = Navigator::of(this)) {
        // Under a Navigator the row travels as the route's result; otherwise accept closes the
        // dialog and the caller collects the row through savedRow.
        navigator->popRoute(this, QVariant::fromValue(*m_saved));
        return;
    }
    accept();
}

// Ends with the saved row, or with nullopt when the dialog was left without saving. args is taken
// by value because the coroutine outlives the call that started it; context is used only before
// the first co_await.
QCoro::Task<std::optional<Row>> pickDocumentLine(QWidget *context, DocumentLineDialogArgs args)
{
    auto *dialog = new DocumentLineDialog(std::move(args), context ? context->window() : nullptr);
    if (Navigator *navigator = Navigator::of(context)) {
        const RouteResult result = co_await navigator->showDialog(dialog, DialogOptions{false});
        if (result && result->canConvert<Row>()) {
            co_return result->value<Row>();
        }
        co_return std::nullopt;
    }
    // The parent window can destroy the dialog while this waits, so the guard is tested before the
    // dialog is touched again.
    QPointer<DocumentLineDialog> guard(dialog);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    if (!guard) {
        co_return std::nullopt;
    }
    const std::optional<Row> saved = outcome == QDialog::Accepted ? guard->savedRow() : std::nullopt;
    guard->deleteLater();
    co_return saved;
}
