/*
 * Builds and runs the customer/supplier form: the constructor copies the opened row into a draft,
 * lays the field boxes out in four groups and fills the value lists from that draft. A text line
 * writes its text into the draft on each change, while a value list calls choose(), which also
 * empties the places that depend on a new country or state. rebuild(), refreshNote() and
 * refreshBrazil() then bring lists, notes and visibility back in line with the draft. The builder
 * methods register their widgets by field name, so they have to run before anything that looks a
 * field up.
 */
#include "entities/office/entity_form_ficha.h"

#include "controls/fit_width.h"
#include "controls/jq_value_list.h"
#include "core/texts/field_rule_text.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString fichaKeptNote()
{
    return QStringLiteral("Campo vazio: o servidor mantém o valor anterior.");
}

// Spaces and case do not count, so " br " is Brazil, but only the two-letter code matches: "BRA"
// is not.
bool fichaIsBrazil(const QString &country)
{
    return country.trimmed().compare(QStringLiteral("BR"), Qt::CaseInsensitive) == 0;
}

QList<JqValueListItem> fichaItems(const QList<LookupValue> &values)
{
    QList<JqValueListItem> items;
    for (const LookupValue &value : values) {
        items.append({value.code, value.label});
    }
    return items;
}

// A blank code becomes an invalid QVariant, which the callbacks in lookup() and valueList() turn
// back into an empty text; " PT " gives "PT".
QVariant fichaCode(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

// A field's box: as wide as the form gives it, yet able to shrink with a narrow window (a
// fixed width would hold the whole form open).
class FichaFieldBox : public QWidget
{
public:
    FichaFieldBox(int width, QWidget *parent)
        : QWidget(parent)
        , m_width(width)
    {
        // group() gets plain QWidget pointers and reads the width from this property. setWidth()
        // leaves it alone, so it keeps the design width while m_width follows the window.
        setProperty("nominalWidth", width);
    }
    void setWidth(int width)
    {
        // An unchanged width is dropped, so the relayout() run on each resize asks for a new
        // layout only when a box really changes.
        if (width != m_width) {
            m_width = width;
            updateGeometry();
        }
    }
    QSize sizeHint() const override { return {m_width, QWidget::sizeHint().height()}; }
    // A box may shrink to 120 pixels, and one already narrower keeps its own width as the minimum:
    // 305 gives 120, 90 gives 90.
    QSize minimumSizeHint() const override { return {qMin(m_width, 120), QWidget::minimumSizeHint().height()}; }

private:
    int m_width = 0;
};

} // namespace

// The draft is filled first because input() and lookup() take their starting texts from it. The
// boxes come next, then the groups that hold them, and last the refresh passes, which need
// m_choices, m_hints and m_brazilOnly complete.
EntityFormFicha::EntityFormFicha(const Row &opened, bool isNew, QWidget *parent)
    : QWidget(parent)
    , m_opened(opened)
    , m_isNew(isNew)
    , m_draft(EntityFormRecord::EntityFichaDraft::fromRow(opened))
{
    setObjectName(QStringLiteral("entityFicha"));

    QList<QWidget *> identity;
    // A new record gets no code box, so "Entidade" then has no entry in m_lines.
    if (!isNew) {
        QWidget *code = input(QStringLiteral("Entidade"), QStringLiteral("Entidade"), 130, 8);
        QLineEdit *line = m_lines.value(QStringLiteral("Entidade"));
        // Read-only stops typing alone; setText() can still put a code here, cut to the 8
        // characters given above.
        line->setReadOnly(true);
        line->setInputMethodHints(Qt::ImhDigitsOnly);
        identity.append(code);
    }
    identity.append(boolBox(QStringLiteral("entityActive"), QStringLiteral("Ativo"), m_draft.active));
    identity.append(boolBox(QStringLiteral("entityPrivate"), QStringLiteral("Privado"), m_draft.isPrivate));
    // Counted from the end, because the code box may or may not stand in front; more boxes may
    // only be appended after this. boolBox() puts a single QCheckBox in its box, so findChild()
    // has one match.
    m_active = identity.at(identity.size() - 2)->findChild<QCheckBox *>();
    m_private = identity.last()->findChild<QCheckBox *>();
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) { m_draft.active = on; });
    // boolBox() has set the tick before this connection, so opening a private record emits
    // nothing. Unticking updates the draft without a signal.
    connect(m_private, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.isPrivate = on;
        if (on) {
            Q_EMIT privateTicked();
        }
    });
    identity.append(valueList(QStringLiteral("Tipo_Entidade"), QStringLiteral("Tipo"), 215));
    identity.append(input(QStringLiteral("Nome"), QStringLiteral("Nome"), 630));
    identity.append(input(QStringLiteral("Alias"), QStringLiteral("Nome Fantasia"), 400));
    identity.append(valueList(QStringLiteral("Cor"), QStringLiteral("Cor"), 215));
    identity.append(lookup(QStringLiteral("Pais"), QStringLiteral("País"), 305));
    identity.append(input(QStringLiteral("Contribuinte"), QStringLiteral("NIF/DNI/VAT"), 310));
    // These two go in both lists: identity places them in the group, and m_brazilOnly lets
    // refreshBrazil() hide them.
    m_brazilOnly = {input(QStringLiteral("IE"), QStringLiteral("Ins. Estadual"), 305),
                    input(QStringLiteral("Numero_Estadual"), QStringLiteral("Inscrição"), 310)};
    identity.append(m_brazilOnly);
    identity.append(lookup(QStringLiteral("Actividade"), QStringLiteral("Atividade"), 630));
    identity.append(input(QStringLiteral("Suframa"), QStringLiteral("BI/Etc"), 305, 25));

    const QList<QWidget *> contact{input(QStringLiteral("Nome_Contacto"), QStringLiteral("Contacto"), 680),
                                   input(QStringLiteral("Telefone"), QStringLiteral("Telefone"), 680),
                                   input(QStringLiteral("Telemovel"), QStringLiteral("Telemóvel"), 680),
                                   input(QStringLiteral("Fax"), QStringLiteral("Fax"), 680),
                                   input(QStringLiteral("E_Mail"), QStringLiteral("E-mail"), 680)};

    const QList<QWidget *> address{input(QStringLiteral("Morada1"), QStringLiteral("Morada"), 390),
                                   input(QStringLiteral("Numero"), QStringLiteral("Número"), 215),
                                   input(QStringLiteral("Morada2"), QStringLiteral("Complemento"), 630),
                                   input(QStringLiteral("Localidade"), QStringLiteral("Localidade"), 630),
                                   lookup(QStringLiteral("Estado"), QStringLiteral("Estado"), 305),
                                   lookup(QStringLiteral("Municipio"), QStringLiteral("Município"), 305),
                                   input(QStringLiteral("Codigo_Postal"), QStringLiteral("Código Postal"), 160),
                                   input(QStringLiteral("Descricao_Postal"), QStringLiteral("Descrição postal"), 455)};

    const QList<QWidget *> terms{lookup(QStringLiteral("Tipo_Preco"), QStringLiteral("Tipo de Preço"), 240),
                                 input(QStringLiteral("Desconto1"), QStringLiteral("Desc. 1 Geral (%)"), 215),
                                 input(QStringLiteral("Desconto2"), QStringLiteral("Desc. 2 Geral (%)"), 215),
                                 lookup(QStringLiteral("Prazo_Pagamento"), QStringLiteral("Prazo Pagamento"), 240),
                                 lookup(QStringLiteral("Codigo_Iva_Empresa"), QStringLiteral("IVA da Empresa"), 240),
                                 lookup(QStringLiteral("Zona"), QStringLiteral("Área"), 240),
                                 lookup(QStringLiteral("Codigo_Regime_Tributario"), QStringLiteral("CRT"), 240, true),
                                 input(QStringLiteral("Limite_Credito"), QStringLiteral("Limite Crédito"), 215),
                                 input(QStringLiteral("Observacoes"), QStringLiteral("Observações"), 700, 0, 4)};
    // A fixed list with no read in startLookups(). It has to be in m_lists before the rebuild pass
    // below, or the field would start without these regimes.
    m_lists.insert(QStringLiteral("Codigo_Regime_Tributario"), EntityFormRecord::taxRegimes());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // relayout() later turns both rows and sets their spacing. The equal stretch of 1 goes with
    // its sum, which gives each group half the width left after the 14 pixel gap.
    m_firstRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_firstRow->addWidget(group(QStringLiteral("entityIdentityGroup"), identity), 1);
    m_firstRow->addWidget(group(QStringLiteral("entityContactGroup"), contact), 1);
    m_secondRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_secondRow->addWidget(group(QStringLiteral("entityAddressGroup"), address), 1);
    m_secondRow->addWidget(group(QStringLiteral("entityTermsGroup"), terms), 1);
    layout->addLayout(m_firstRow);
    layout->addLayout(m_secondRow);
    layout->addStretch(1);

    // The lists were built without items; this gives them what offered() returns and selects the
    // draft's value. Items read later come in through setList().
    for (const QString &field : m_choices.keys()) {
        rebuild(field);
    }
    refreshBrazil();
    for (const QString &field : m_hints.keys()) {
        refreshNote(field);
    }
}

// Puts the boxes in a card and notes the nominal width of each, from which relayout() works. The
// boxes have to come from holder() or boolBox(), because relayout() casts them to FichaFieldBox.
QFrame *EntityFormFicha::group(const QString &objectName, const QList<QWidget *> &fields)
{
    auto *box = new QFrame(this);
    box->setObjectName(objectName);
    KivoStyle::setKind(box, KivoStyle::Kind::card);
    auto *flow = new FlowLayout(12, 10, FlowLayout::Placement::left, box);
    flow->setContentsMargins(KivoStyle::spaceM, KivoStyle::spaceM, KivoStyle::spaceM, KivoStyle::spaceM);
    QList<Field> sized;
    for (QWidget *field : fields) {
        flow->addWidget(field);
        sized.append(Field{field, field->property("nominalWidth").toInt()});
    }
    m_groupFields.insert(box, sized);
    m_groups.append(box);
    return box;
}

// Makes the box and column that a field is built in. lookup() and valueList() pass no label, since
// JqValueList gets it instead. The column has to stay a QVBoxLayout, as lookup() casts to that.
QWidget *EntityFormFicha::holder(const QString &label, int width)
{
    auto *box = new FichaFieldBox(width, this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!label.isEmpty()) {
        auto *caption = new QLabel(label, box);
        KivoStyle::setKind(caption, KivoStyle::Kind::help);
        column->addWidget(caption);
    }
    return box;
}

// Adds a hidden note at the bottom of the column, so it is called once the field's own widget is
// in place. refreshNote() and validate() find it again through m_hints.
QLabel *EntityFormFicha::hint(const QString &field, QWidget *holder)
{
    auto *note = new FieldSentenceLine(holder);
    note->setObjectName(QStringLiteral("entityHint-") + field);
    note->hide();
    holder->layout()->addWidget(note);
    m_hints.insert(field, note);
    return note;
}

// More than one line builds the notes editor; otherwise a QLineEdit is made and recorded in
// m_lines. Either is filled before its handler is connected, so building the form does not write
// to the draft. m_notes holds one editor, so only one field may ask for several lines.
QWidget *EntityFormFicha::input(const QString &field, const QString &label, int width, int maxLength, int lines)
{
    QWidget *box = holder(label, width);
    if (lines > 1) {
        m_notes = new QPlainTextEdit(m_draft.texts.value(field), box);
        m_notes->setObjectName(QStringLiteral("entityField-") + field);
        // With a line spacing of 16, four lines give 16 * 4 + 14 = 78 pixels.
        m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * lines + 14);
        connect(m_notes, &QPlainTextEdit::textChanged, this, [this, field] {
            m_draft.texts.insert(field, m_notes->toPlainText());
            refreshNote(field);
        });
        box->layout()->addWidget(m_notes);
        FieldSentence::clearOnEdit(m_notes);
    } else {
        auto *line = new QLineEdit(m_draft.texts.value(field), box);
        line->setObjectName(QStringLiteral("entityField-") + field);
        if (maxLength > 0) {
            line->setMaxLength(maxLength);
        }
        box->layout()->addWidget(line);
        // The field's sentence and its note share the line under it; an edit clears the
        // sentence before the note is worked out again.
        FieldSentence::useLabel(line, hint(field, box));
        // Qt runs slots in the order they were connected, so this stays above the handler below:
        // refreshNote() leaves a line alone while it is marked invalid.
        FieldSentence::clearOnEdit(line);
        connect(line, &QLineEdit::textChanged, this, [this, field](const QString &text) {
            m_draft.texts.insert(field, text);
            refreshNote(field);
            if (field == u"Pais") {
                refreshBrazil();
            }
        });
        m_lines.insert(field, line);
        return box;
    }
    hint(field, box);
    return box;
}

// Builds a value list with a refresh button and a note. A click on the button only emits the
// field's name; the new items arrive through setList().
QWidget *EntityFormFicha::lookup(const QString &field, const QString &label, int width, bool listIcon)
{
    QWidget *box = holder(QString(), width);
    auto *line = new QHBoxLayout;
    line->setSpacing(2);
    auto *list = new JqValueList(JqFieldDecoration{label, {}, {}, {}, true}, fichaCode(m_draft.texts.value(field)), {},
                                 [this, field](const QVariant &value) {
                                     choose(field, value.isValid() ? value.toString() : QString());
                                 },
                                 box);
    list->setObjectName(QStringLiteral("entityLookup-") + field);
    auto *refresh = new QToolButton(box);
    refresh->setObjectName(QStringLiteral("entityRefresh-") + field);
    refresh->setToolTip(QStringLiteral("Atualizar"));
    refresh->setAutoRaise(true);
    if (listIcon) {
        refresh->setText(QStringLiteral("☰"));
    } else {
        refresh->setIcon(KivoIcons::refresh(KivoStyle::primary()));
    }
    connect(refresh, &QToolButton::clicked, this, [this, field] { Q_EMIT reloadRequested(field); });
    line->addWidget(list, 1);
    line->addWidget(refresh);
    static_cast<QVBoxLayout *>(box->layout())->addLayout(line);
    m_choices.insert(field, list);
    m_refresh.insert(field, refresh);
    // The refresh button is kept out of m_savingOff because it also depends on the loading flag.
    // Enabled along with the rest after a save, it would ignore a read still under way.
    m_savingOff.append(list);
    hint(field, box);
    return box;
}

// Like lookup(), but with no refresh button and no note, so refreshNote() does nothing for these
// fields. The starting value is left empty because the constructor's rebuild pass selects it.
QWidget *EntityFormFicha::valueList(const QString &field, const QString &label, int width)
{
    QWidget *box = holder(QString(), width);
    auto *list = new JqValueList(JqFieldDecoration{label, {}, {}, {}, true}, QVariant(), {},
                                 [this, field](const QVariant &value) {
                                     choose(field, value.isValid() ? value.toString() : QString());
                                 },
                                 box);
    list->setObjectName(QStringLiteral("entityChoice-") + field);
    box->layout()->addWidget(list);
    m_choices.insert(field, list);
    m_savingOff.append(list);
    return box;
}

QWidget *EntityFormFicha::boolBox(const QString &objectName, const QString &label, bool checked)
{
    auto *box = new FichaFieldBox(120, this);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, box);
    KivoStyle::setKind(caption, KivoStyle::Kind::help);
    auto *check = new QCheckBox(box);
    check->setObjectName(objectName);
    check->setChecked(checked);
    check->setAccessibleName(label);
    line->addWidget(caption);
    line->addWidget(check);
    line->addStretch(1);
    m_savingOff.append(check);
    return box;
}

// The types fall back to the built-in pair until a list that is not empty has been set, and the
// colours are fixed. Other fields combine their stored list with the draft's code, since that list
// may still be empty when the form opens.
QList<LookupValue> EntityFormFicha::offered(const QString &field) const
{
    if (field == u"Tipo_Entidade") {
        const QList<LookupValue> types = m_lists.value(field);
        return types.isEmpty() ? EntityFormRecord::defaultTypes() : types;
    }
    if (field == u"Cor") {
        return EntityFormRecord::colours();
    }
    return lookupWithCurrent(m_lists.value(field), m_draft.texts.value(field).trimmed());
}

// Shows the draft in the field's value list again, after either the items or the value changed.
// Fields without a value list are passed over.
void EntityFormFicha::rebuild(const QString &field)
{
    JqValueList *list = m_choices.value(field);
    if (!list) {
        return;
    }
    list->setItems(fichaItems(offered(field)));
    QVariant current;
    if (field == u"Tipo_Entidade") {
        current = m_draft.type;
    } else if (field == u"Cor") {
        const QString colour = m_draft.texts.value(field).trimmed();
        // An empty colour is shown as Green, but the draft's text stays empty until a colour is
        // chosen.
        current = colour.isEmpty() ? QStringLiteral("Green") : colour;
    } else {
        current = fichaCode(m_draft.texts.value(field));
    }
    list->setInitialValue(current);
    list->reset();
}

// Writes a choice into the draft, shows it, and then empties what hangs on it. The signals go out
// last, so a listener that reads draft() finds the finished state.
void EntityFormFicha::choose(const QString &field, const QString &code)
{
    // The lists are disabled during a save, but this method is public, so a call from elsewhere is
    // dropped here too.
    if (m_saving) {
        return;
    }
    if (field == u"Tipo_Entidade") {
        // Only draft.type changes. The "Tipo_Entidade" text keeps what was opened, and values()
        // writes the type over it.
        m_draft.type = code.isEmpty() ? QStringLiteral("C") : code;
        rebuild(field);
        Q_EMIT typeChosen();
        return;
    }
    m_draft.texts.insert(field, code);
    rebuild(field);
    refreshNote(field);
    if (field == u"Pais") {
        // State and city belong to the former country. Going from BR with state SP and a city to
        // PT leaves PT and two empty texts, ready for countryChosen().
        for (const QString &emptied : {QStringLiteral("Estado"), QStringLiteral("Municipio")}) {
            m_draft.texts.insert(emptied, QString());
            rebuild(emptied);
            refreshNote(emptied);
        }
        refreshBrazil();
        Q_EMIT countryChosen();
    } else if (field == u"Estado") {
        m_draft.texts.insert(QStringLiteral("Municipio"), QString());
        rebuild(QStringLiteral("Municipio"));
        refreshNote(QStringLiteral("Municipio"));
        Q_EMIT stateChosen();
    }
}

// Lines and the notes editor are set through their widgets, whose change handlers then update the
// draft and the note. A lookup field is written straight to the draft; unlike choose(), this
// empties no dependent field, emits no signal and also works during a save. A caller can therefore
// set country, state and city one after another.
void EntityFormFicha::setText(const QString &field, const QString &text)
{
    if (QLineEdit *line = m_lines.value(field)) {
        line->setText(text);
    } else if (field == u"Observacoes" && m_notes) {
        m_notes->setPlainText(text);
    } else {
        m_draft.texts.insert(field, text);
        rebuild(field);
        refreshNote(field);
        refreshBrazil();
    }
}

// Replaces the items and keeps the draft's choice. The list is stored first because rebuild()
// reads it through offered().
void EntityFormFicha::setList(const QString &field, QList<LookupValue> items)
{
    m_lists.insert(field, std::move(items));
    rebuild(field);
}

// The note shows only for an existing record whose field had text when opened and is blank now.
// With "123" opened as "Fax", clearing the line shows it and typing again hides it; spaces alone
// count as blank.
void EntityFormFicha::refreshNote(const QString &field)
{
    QLabel *note = m_hints.value(field);
    if (!note) {
        return;
    }
    if (const QLineEdit *line = m_lines.value(field); line && line->property("kivoInvalid").toBool()) {
        return; // the sentence stays until the field is edited
    }
    const bool emptied = !m_isNew && m_draft.texts.value(field).trimmed().isEmpty()
        && !EntityFormRecord::value(m_opened, field).trimmed().isEmpty();
    // validate() may have given this same label the error style, so the help style is set again
    // each time.
    KivoStyle::setKind(note, KivoStyle::Kind::help);
    note->setText(emptied ? fichaKeptNote() : QString());
    note->setVisible(emptied);
}

// Hiding leaves the draft's texts alone, so they are there again when the country goes back to BR.
void EntityFormFicha::refreshBrazil()
{
    const bool brazil = fichaIsBrazil(m_draft.texts.value(QStringLiteral("Pais")));
    for (QWidget *widget : std::as_const(m_brazilOnly)) {
        widget->setVisible(brazil);
    }
}

void EntityFormFicha::setSaving(bool saving)
{
    m_saving = saving;
    for (QWidget *widget : std::as_const(m_savingOff)) {
        widget->setEnabled(!saving);
    }
    // The refresh buttons depend on both flags, so they are worked out again with the new m_saving
    // and the loading state as it was.
    setLookupsLoading(m_lookupsLoading);
}

void EntityFormFicha::setLookupsLoading(bool loading)
{
    m_lookupsLoading = loading;
    for (QToolButton *button : std::as_const(m_refresh)) {
        // If loading ends during a save, the buttons stay off until setSaving(false) runs this
        // again.
        button->setEnabled(!m_saving && !loading);
    }
}

// Goes through the blank required fields first and the rules for typed values second. The missing
// set links the two: a blank text may well pass its own rule, and the second pass must not then
// wipe the "Obrigatório" just shown.
bool EntityFormFicha::validate()
{
    bool ok = true;
    QSet<QString> missing;
    for (const QString &field : EntityFormRecord::requiredFields()) {
        if (!m_draft.texts.value(field).trimmed().isEmpty()) {
            refreshNote(field);
            continue;
        }
        ok = false;
        missing.insert(field);
        if (QLineEdit *line = m_lines.value(field)) {
            FieldSentence::show(line, QStringLiteral("Obrigatório"));
            continue;
        }
        // A required field that is not a text line needs an entry in m_hints, because the note is
        // used at once. The present five are all text lines.
        QLabel *note = m_hints.value(field);
        KivoStyle::setKind(note, KivoStyle::Kind::errorText);
        note->setText(QStringLiteral("Obrigatório"));
        note->show();
    }
    QWidget *firstWrong = nullptr;
    for (const EntityFormRecord::EntityFieldCheck &check : EntityFormRecord::checks(m_draft)) {
        // The notes editor is not in m_lines, so it is picked by name.
        QWidget *line = check.field == u"Observacoes" ? static_cast<QWidget *>(m_notes) : m_lines.value(check.field);
        if (!check.checked.ok()) {
            FieldSentence::show(line, FieldRuleText::office(check.checked));
        } else if (line && !missing.contains(check.field) && line->property("kivoInvalid").toBool()) {
            // A mark can be out of date without an edit of its own line: the rule for
            // "Contribuinte" also takes "Pais", so a new country can make the same number valid.
            // The mark goes first, since refreshNote() skips a marked line.
            FieldSentence::clear(line);
            refreshNote(check.field);
        }
        // A field not on this form is left to the back end, which says what is wrong in words.
        if (!check.checked.ok() && line) {
            ok = false;
            // First in the order of checks(), which is not the order on the screen.
            firstWrong = firstWrong ? firstWrong : line;
        }
    }
    if (firstWrong) {
        firstWrong->setFocus();
    }
    return ok;
}

void EntityFormFicha::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Fits the form to its width: two groups side by side from 900 pixels, otherwise one above the
// other. At 1000 each group gets (1000 - 14) / 2 = 493 pixels, less spaceM on both sides for its
// fields.
void EntityFormFicha::relayout()
{
    const bool sideBySide = width() >= 900;
    for (QBoxLayout *row : {m_firstRow, m_secondRow}) {
        row->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        row->setSpacing(sideBySide ? 14 : 12);
    }
    const int screen = window()->width();
    const int groupWidth = sideBySide ? (width() - 14) / 2 : width();
    // The floor of 120 keeps the width from reaching zero or below in a very narrow window.
    const int inner = qMax(120, groupWidth - 2 * KivoStyle::spaceM);
    for (auto it = m_groupFields.cbegin(); it != m_groupFields.cend(); ++it) {
        for (const Field &field : it.value()) {
            // Starts from the nominal width each time, so repeated resizes do not add up. Wider
            // boxes are capped at 630, and a group narrower than that scales them in proportion:
            // with 420 inside, 630 becomes 420 and 305 becomes 305 * 420 / 630 = 203, so two such
            // boxes still fit next to each other.
            int w = qMin(jqFitWidth(screen, field.width), 630);
            if (inner < 630) {
                w = w * inner / 630;
            }
            static_cast<FichaFieldBox *>(field.holder)->setWidth(qMin(w, inner));
        }
    }
}
