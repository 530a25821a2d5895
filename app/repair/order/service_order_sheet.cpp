/*
 * Builds a repair order as one editable page and says, field by field, why a text is refused. The
 * constructor stacks the parts from top to bottom; the part builders get their single-line inputs
 * from one factory, which files each under its back-end name in `edits`, and that name decides
 * masking, calendar, read-only state and checks. Refusals come from ServiceOrderDraft by two
 * paths: one text at a time as it changes, and all together when a caller hands over a draft.
 * Loading, saving and the clicks on search, calendar and clear are left to the owner, which
 * reaches the widgets through public pointers set during construction.
 */
#include "repair/order/service_order_sheet.h"

#include "repair/order/service_order_draft.h"
#include "repair/order/service_order_html.h"
#include "repair/order/service_order_pattern.h"

#include "core/texts/field_rule_text.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace ServiceOrderSheetParts {
const QString blue = QStringLiteral("#1f4e9c");
// One width for the captions that stand beside an input, so the inputs of a box start at the same
// x whatever the length of their labels.
constexpr int captionWidth = 96;
// Names that field() masks and gives a reveal button. They must match the names passed by
// accessBox() exactly, or the input shows its text in clear.
const QStringList secrets{QStringLiteral("Senha"), QStringLiteral("PinSIM")};
} // namespace ServiceOrderSheetParts

ServiceOrderSheet::ServiceOrderSheet(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("serviceOrderSheet"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    setAutoFillBackground(true);
    // The frame and title rules go by object name, so box() has to set exactly these names; the
    // input rules reach the line edits and text edits inside the sheet. Qt does not re-evaluate a
    // property selector such as readOnly by itself, so an input made read-only after it was first
    // styled keeps the old look until it is polished again.
    setStyleSheet(QStringLiteral("#serviceOrderSheet { background: white; } "
                                 "QFrame#serviceOrderBox { border: 1px solid #9a9a9a; background: white; } "
                                 "QLabel#serviceOrderBoxTitle { font-weight: bold; } "
                                 "QLineEdit, QPlainTextEdit { border: none; border-bottom: 1px solid #c8c8c8; "
                                 "background: white; color: black; } "
                                 // Shown, never typed into: no line to write on, a grey ground.
                                 "QLineEdit[readOnly=\"true\"] { border-bottom: none; background: #f2f2f2; "
                                 "color: #333333; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(8);
    layout->addWidget(headerPart());

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(customerBox(), 1);
    boxes->addWidget(equipmentBox(), 1);
    layout->addLayout(boxes);
    layout->addWidget(accessBox());

    description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("serviceOrderDescricaoCliente"));
    description->setPlaceholderText(ServiceOrderDraft::label(QStringLiteral("DescricaoCliente")));
    // Room for two lines of text plus 12 pixels for frame and margins: a line spacing of 14 gives
    // 2 * 14 + 12 = 40. It is worked out once, so a later font change does not resize the field.
    description->setFixedHeight(2 * description->fontMetrics().lineSpacing() + 12);
    layout->addWidget(box(QStringLiteral("Descrição do Cliente"), description));
    FieldSentence::reserve(description);
    // QPlainTextEdit's signal carries no text, hence the read from the widget. It also fires when
    // code fills the field, so loaded text is checked as well as typed text.
    connect(description, &QPlainTextEdit::textChanged, this, [this] {
        checkAsTyped(QStringLiteral("DescricaoCliente"), description, description->toPlainText());
    });

    conditions = new QLabel(this);
    conditions->setObjectName(QStringLiteral("serviceOrderConditions"));
    conditions->setWordWrap(true);
    // Without this QLabel guesses the format, and conditions that happen to contain tags would be
    // rendered as rich text instead of shown as written.
    conditions->setTextFormat(Qt::PlainText);
    conditions->setFont(QFont(QStringLiteral("Arial"), 7));
    layout->addWidget(box(QStringLiteral("Condições Gerais"), conditions));
    layout->addWidget(signatures());

    footer = new ServiceOrderHtml(9, QSize(260, 22), this);
    footer->setObjectName(QStringLiteral("serviceOrderFooter"));
    layout->addWidget(footer);
}

// Puts `content` under an upper-case title in a bordered frame. Adding it to the layout makes the
// frame its parent, so the parent a caller gave it is only temporary and the frame deletes it from
// then on.
QWidget *ServiceOrderSheet::box(const QString &title, QWidget *content)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("serviceOrderBox"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    auto *caption = new QLabel(title.toUpper(), frame);
    caption->setObjectName(QStringLiteral("serviceOrderBoxTitle"));
    layout->addWidget(caption);
    layout->addWidget(content);
    return frame;
}

// Makes caption and input for one back-end name, then adds what the name calls for: read-only
// state, mask and reveal button, calendar button, error line or check on change. Call it once per
// name: a second call would replace the entry in `edits`, leaving the first input on the page but
// out of reach of fieldOf(). The returned holder has to be put in a layout by the caller.
QWidget *ServiceOrderSheet::field(const QString &name, bool labelAbove)
{
    using namespace ServiceOrderSheetParts;
    auto *holder = new QWidget(this);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    const QString label = ServiceOrderDraft::label(name);
    auto *caption = new QLabel(label, holder);
    caption->setObjectName(QStringLiteral("serviceOrderLabel") + name);
    caption->setStyleSheet(QStringLiteral("color: #555555;"));
    // The caption joins the vertical layout before the input's row does, which is what places it
    // above; the other case puts it inside that row.
    if (labelAbove) {
        layout->addWidget(caption);
    }
    auto *line = new QHBoxLayout;
    auto *edit = new QLineEdit(holder);
    edit->setObjectName(QStringLiteral("serviceOrder") + name);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    edits.insert(name, edit);
    if (!labelAbove) {
        // The label stays beside the field once it is filled; the placeholder alone would go.
        caption->setFixedWidth(captionWidth);
        line->addWidget(caption);
    }
    line->addWidget(edit, 1);
    if (ServiceOrderDraft::readOnlyFields().contains(name)) {
        edit->setReadOnly(true);
        // A read-only line edit still takes focus; this drops it from the tab order, so the
        // keyboard goes from one writable field to the next. Code can still set its text.
        edit->setFocusPolicy(Qt::NoFocus);
    }
    if (secrets.contains(name)) {
        // Masked as the printed sheet masks it; shown while asked for.
        edit->setEchoMode(QLineEdit::Password);
        auto *reveal = new QToolButton(holder);
        reveal->setObjectName(QStringLiteral("serviceOrderReveal") + name);
        reveal->setText(QStringLiteral("Mostrar"));
        reveal->setAccessibleName(QStringLiteral("Mostrar ") + label);
        reveal->setCheckable(true);
        reveal->setAutoRaise(true);
        // The button starts unchecked with "Mostrar", matching the masked input, so only changes
        // need handling. With the input as context object, the connection ends when the input is
        // destroyed.
        connect(reveal, &QToolButton::toggled, edit, [edit, reveal](bool shown) {
            edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
            reveal->setText(shown ? QStringLiteral("Ocultar") : QStringLiteral("Mostrar"));
        });
        reveals.insert(name, reveal);
        line->addWidget(reveal);
    }
    // The button is only filed in `calendars` under the field's name; the owner connects its click
    // and writes the picked date.
    if (name == QStringLiteral("DataAbertura") || name == QStringLiteral("PrevisaoDiagnostico")) {
        auto *calendar = new QToolButton(holder);
        calendar->setObjectName(QStringLiteral("serviceOrderCalendar") + name);
        // A shipped picture: an emoji needs a font a plain desktop may not have.
        calendar->setIcon(QIcon(QStringLiteral(":/assets/icons/calendar.svg")));
        calendar->setIconSize(QSize(18, 18));
        calendar->setToolTip(QStringLiteral("Escolher data"));
        calendar->setAccessibleName(QStringLiteral("Escolher data"));
        calendar->setAutoRaise(true);
        calendars.insert(name, calendar);
        line->addWidget(calendar);
    }
    layout->addLayout(line);
    // The diagnosis date has an error line of its own, so it skips the general check in the branch
    // below. showRefusals() uses `diagnosisError` without a null test and therefore relies on this
    // field having been built.
    if (name == QStringLiteral("PrevisaoDiagnostico")) {
        auto *sentence = new FieldSentenceLine(holder);
        sentence->setObjectName(QStringLiteral("serviceOrderDiagnosisError"));
        sentence->setText(QStringLiteral("Data inválida (dd/mm/aaaa)"));
        sentence->hide();
        diagnosisError = sentence;
        layout->addWidget(diagnosisError);
        // Goes as soon as the date reads as one (or is emptied), not at the next save.
        connect(edit, &QLineEdit::textChanged, diagnosisError, [this](const QString &text) {
            // Only hides, so a date still being typed raises no error; showing the line is left to
            // showRefusals(). An empty date is accepted.
            if (text.trimmed().isEmpty() || ServiceOrderDraft::readDate(text.trimmed())) {
                diagnosisError->hide();
            }
        });
    } else if (ServiceOrderDraft::editableFields().contains(name)) {
        FieldSentence::reserve(edit);
        // textChanged, unlike textEdited, also fires on setText, so values filled in by code are
        // checked too.
        connect(edit, &QLineEdit::textChanged, this,
                [this, name, edit](const QString &text) { checkAsTyped(name, edit, text); });
    }
    return holder;
}

// Runs on each change, for accepted text as well. There is no separate clearing branch: show() is
// handed whatever sentence the check's result yields.
void ServiceOrderSheet::checkAsTyped(const QString &name, QWidget *field, const QString &text)
{
    FieldSentence::show(field, FieldRuleText::office(ServiceOrderDraft::checkText(name, text)));
}

// Works in three steps: the date line follows the draft's validity, each refused field gets its
// sentence, and the remaining editable fields are cleared. If only Nome is refused, `refused`
// holds that one name and an old sentence under Email goes.
ServiceOrderSheet::Refusal ServiceOrderSheet::showRefusals(const ServiceOrderDraft &draft)
{
    diagnosisError->setVisible(!draft.diagnosisDate().valid);
    QSet<QString> refused;
    for (const auto &[name, checked] : draft.refusals()) {
        refused.insert(name);
        // The square has no line under it: its sentence is said by the buttons.
        if (name != u"PadraoDesbloqueio") {
            FieldSentence::show(fieldOf(name), FieldRuleText::office(checked));
        }
    }
    // Each name in editableFields() needs an input that fieldOf() can find; a name added to the
    // draft without one here would pass a null widget to clear().
    for (const QString &name : ServiceOrderDraft::editableFields()) {
        if (!refused.contains(name)) {
            FieldSentence::clear(fieldOf(name));
        }
    }
    return firstRefusal(draft);
}

// The date is tested before the draft's own list, so an invalid diagnosis date together with a
// refused Nome returns the date. With nothing refused the result has a null field and an empty
// sentence, so callers can test `field`.
ServiceOrderSheet::Refusal ServiceOrderSheet::firstRefusal(const ServiceOrderDraft &draft) const
{
    if (!draft.diagnosisDate().valid) {
        return {edits.value(QStringLiteral("PrevisaoDiagnostico")),
                QStringLiteral("Previsão de diagnóstico: data inválida (dd/mm/aaaa).")};
    }
    // Kept in a local because the binding below refers into the list; taking constFirst() straight
    // from the returned temporary would leave `name` and `checked` dangling.
    const QList<std::pair<QString, FieldRules::Checked>> refused = draft.refusals();
    if (refused.isEmpty()) {
        return {};
    }
    const auto &[name, checked] = refused.constFirst();
    return {fieldOf(name), ServiceOrderDraft::label(name) + QStringLiteral(": ") + FieldRuleText::office(checked)};
}

QWidget *ServiceOrderSheet::fieldOf(const QString &name) const
{
    if (name == u"PadraoDesbloqueio") {
        return pattern;
    }
    // The cast gives both branches a common type, as the two input classes do not convert to each
    // other. value() yields null for an unknown name and, unlike operator[], adds no entry.
    return name == u"DescricaoCliente" ? static_cast<QWidget *>(description) : edits.value(name);
}

QWidget *ServiceOrderSheet::headerPart()
{
    using namespace ServiceOrderSheetParts;
    auto *part = new QWidget(this);
    part->setObjectName(QStringLiteral("serviceOrderHeader"));
    // Limited by object name so that the rule is drawn under the header only and not under each
    // widget inside it.
    part->setStyleSheet(QStringLiteral("#serviceOrderHeader { border-bottom: 2px solid %1; }").arg(blue));
    auto *layout = new QHBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 6);
    header = new ServiceOrderHtml(10, QSize(260, 70), part);
    header->setObjectName(QStringLiteral("serviceOrderCompanyHeader"));
    layout->addWidget(header, 1, Qt::AlignTop);

    auto *column = new QWidget(part);
    column->setFixedWidth(240);
    auto *right = new QVBoxLayout(column);
    right->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("ORDEM DE SERVIÇO"), column);
    title->setAlignment(Qt::AlignRight);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; color: %1;").arg(blue));
    right->addWidget(title);
    // List order is the order on the page, top to bottom; the same holds for the name lists of the
    // boxes below.
    for (const QString &name : {QStringLiteral("NumeroOrdem"), QStringLiteral("DataAbertura"),
                                QStringLiteral("PrevisaoDiagnostico")}) {
        right->addWidget(field(name, true));
    }
    layout->addWidget(column);
    return part;
}

QWidget *ServiceOrderSheet::customerBox()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *nif = new QHBoxLayout;
    nif->addWidget(field(QStringLiteral("NIF"), false), 1);
    search = new QPushButton(QStringLiteral("Buscar"), content);
    search->setObjectName(QStringLiteral("serviceOrderSearch"));
    nif->addWidget(search);
    layout->addLayout(nif);
    found = new QListWidget(content);
    found->setObjectName(QStringLiteral("serviceOrderFound"));
    found->setMaximumHeight(96);
    // A hidden widget takes no room in a layout, so Nome follows NIF directly until the owner
    // shows the matches. Above 96 pixels the list scrolls instead of pushing the sheet down.
    found->hide();
    layout->addWidget(found);
    for (const QString &name : {QStringLiteral("Nome"), QStringLiteral("Morada"), QStringLiteral("Contacto"),
                                QStringLiteral("Email")}) {
        layout->addWidget(field(name, false));
    }
    return box(QStringLiteral("Cliente"), content);
}

QWidget *ServiceOrderSheet::equipmentBox()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString &name : {QStringLiteral("Tipo"), QStringLiteral("Marca"), QStringLiteral("Modelo"),
                                QStringLiteral("NumeroSerie"), QStringLiteral("IMEI")}) {
        layout->addWidget(field(name, false));
    }
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("Entrada"), content));
    // Two independent boxes: no button group ties them, so both or neither can be ticked.
    counter = new QCheckBox(QStringLiteral("Balcão"), content);
    counter->setObjectName(QStringLiteral("serviceOrderEntradaBalcao"));
    carrier = new QCheckBox(QStringLiteral("Transportadora"), content);
    carrier->setObjectName(QStringLiteral("serviceOrderEntradaTransportadora"));
    entry->addWidget(counter);
    entry->addWidget(carrier);
    entry->addStretch(1);
    layout->addLayout(entry);
    return box(QStringLiteral("Pedido / Equipamento"), content);
}

QWidget *ServiceOrderSheet::accessBox()
{
    auto *content = new QWidget(this);
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    for (const QString &name : {QStringLiteral("Senha"), QStringLiteral("PinSIM"), QStringLiteral("Acessorios"),
                                QStringLiteral("EstadoGeral")}) {
        left->addWidget(field(name, false));
    }
    layout->addLayout(left, 1);
    auto *column = new QWidget(content);
    // The fixed width leaves all extra room to the text fields, whose layout has the only stretch.
    column->setFixedWidth(140);
    auto *right = new QVBoxLayout(column);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(new QLabel(QStringLiteral("Padrão de Desbloqueio"), column));
    pattern = new ServiceOrderPattern(column);
    right->addWidget(pattern, 0, Qt::AlignHCenter);
    clearPattern = new QPushButton(QStringLiteral("Limpar"), column);
    clearPattern->setObjectName(QStringLiteral("serviceOrderClearPattern"));
    right->addWidget(clearPattern, 0, Qt::AlignHCenter);
    layout->addWidget(column);
    return box(QStringLiteral("Password / Acessórios"), content);
}

QWidget *ServiceOrderSheet::signatures()
{
    auto *part = new QWidget(this);
    auto *layout = new QHBoxLayout(part);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(32);
    for (const QString &caption : {QStringLiteral("Assinatura Rececionista"), QStringLiteral("Assinatura Cliente")}) {
        auto *block = new QWidget(part);
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(caption.toUpper(), block));
        // Blank height for signing by hand on paper, above the one-pixel frame that serves as the
        // line.
        column->addSpacing(36);
        auto *line = new QFrame(block);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: black;"));
        column->addWidget(line);
        layout->addWidget(block, 1);
    }
    return part;
}
