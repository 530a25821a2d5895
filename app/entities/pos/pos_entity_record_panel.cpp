/*
 * Builds the customer form and holds its state while it is edited. Typed texts live in their
 * widgets, picked codes in m_codes and the type in m_type, while m_record keeps the row as it was
 * opened for comparison. A pick goes through choose(), which clears the fields that depend on it,
 * rebuilds their boxes and then signals the owner; lists come back through setList(). text() knows
 * where each field's value lives, and texts() gathers them all. The hint under an input is written
 * by refreshNote(), and by validate() for missing required fields.
 */
#include "entities/pos/pos_entity_record_panel.h"

#include "core/texts/pos_text.h"
#include "entities/pos/pos_entity_record.h"
#include "pos/protocol/entity_tax_id_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each name here must be a field built by input(), because validate() uses its hint label without
// checking that there is one.
const QStringList &entityRequiredFields()
{
    static const QStringList fields{QStringLiteral("Nome"), QStringLiteral("Morada1"), QStringLiteral("Localidade"),
                                    QStringLiteral("Codigo_Postal"), QStringLiteral("Descricao_Postal")};
    return fields;
}

// The first word is the code that goes into the record, the second is what the box shows.
const QList<LookupValue> &entityColors()
{
    static const QList<LookupValue> items{{QStringLiteral("Blue"), QStringLiteral("Azul")},
                                          {QStringLiteral("Red"), QStringLiteral("Vermelho")},
                                          {QStringLiteral("Green"), QStringLiteral("Verde")},
                                          {QStringLiteral("Yellow"), QStringLiteral("Amarelo")},
                                          {QStringLiteral("Black"), QStringLiteral("Preto")}};
    return items;
}

QLabel *entitySmallLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

} // namespace

PosEntityRecordPanel::PosEntityRecordPanel(const Row &record, bool isNew, std::function<QString(QString)> label,
                                           QWidget *parent)
    : QWidget(parent)
    , m_record(record)
    , m_isNew(isNew)
    , m_label(std::move(label))
{
    // Must run before any field is built: input() and colorBox() take their first value from
    // m_codes.
    for (const QString &field : PosEntityRecord::fieldNames()) {
        m_codes.insert(field, PosEntityRecord::value(record, field));
    }
    const QString country = EntityTaxIdService::countryCode(m_codes.value(QStringLiteral("Pais")));
    // An existing Portuguese customer without a tax id is shown with this number. Only m_codes
    // gets it; m_record stays blank, and refreshNote() relies on that to recognise the case. A new
    // customer's field stays empty.
    if (!isNew && m_codes.value(QStringLiteral("Contribuinte")).trimmed().isEmpty() && country == u"PT") {
        m_codes.insert(QStringLiteral("Contribuinte"), QStringLiteral("999999990"));
    }
    const QString storedType = PosEntityRecord::value(record, QStringLiteral("Tipo_Entidade"));
    m_type = isNew || storedType.isEmpty() ? QStringLiteral("C") : storedType;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Group 1: identity.
    QList<QList<QWidget *>> identity;
    QList<QWidget *> flags;
    // A new customer gets no "Entidade" input, so text() answers for that field from m_codes.
    if (!isNew) {
        flags.append(input(QStringLiteral("Entidade"), m_label(QStringLiteral("entity")), 215));
        m_lines.value(QStringLiteral("Entidade"))->setReadOnly(true);
    }
    m_active = new QCheckBox(m_label(QStringLiteral("active")), this);
    m_active->setObjectName(QStringLiteral("pos-entity-active"));
    m_active->setChecked(PosEntityRecord::boolValue(record, QStringLiteral("Activo"), true));
    m_active->setEnabled(!isNew);
    m_private = new QCheckBox(m_label(QStringLiteral("private")), this);
    m_private->setObjectName(QStringLiteral("pos-entity-private"));
    m_private->setChecked(PosEntityRecord::boolValue(record, QStringLiteral("Privado"), false));
    // Connected after setChecked(), so opening a record that is already private sends nothing.
    // Unticking is not reported either.
    connect(m_private, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            Q_EMIT privateTicked();
        }
    });
    flags << m_active << m_private << typeBox();
    identity.append(flags);
    identity.append(QList<QWidget *>{input(QStringLiteral("Nome"), m_label(QStringLiteral("name")), 680)});
    identity.append(QList<QWidget *>{input(QStringLiteral("Alias"), m_label(QStringLiteral("shortName")), 215), colorBox()});
    identity.append(QList<QWidget *>{lookup(QStringLiteral("Pais"), m_label(QStringLiteral("country")), 215),
                     input(QStringLiteral("Contribuinte"), m_label(QStringLiteral("taxIdLabel")), 180)});
    identity.append(QList<QWidget *>{lookup(QStringLiteral("Actividade"), m_label(QStringLiteral("activity")), 655)});
    m_taxId = m_lines.value(QStringLiteral("Contribuinte"));
    // QLineEdit has no signal for losing focus that ignores the validity of the input, so
    // eventFilter() watches for it and sends taxIdLeft().
    m_taxId->installEventFilter(this);
    m_taxIdBusy = new QProgressBar(this);
    m_taxIdBusy->setObjectName(QStringLiteral("pos-entity-tax-id-busy"));
    // A range from 0 to 0 turns the bar into a running busy indicator without a percentage.
    m_taxIdBusy->setRange(0, 0);
    m_taxIdBusy->setFixedSize(40, 8);
    m_taxIdBusy->setTextVisible(false);
    m_taxIdBusy->hide();
    identity.last().append(m_taxIdBusy);
    // textEdited fires for typing only, so a number written by setText() is not reported as an
    // edit by the user.
    connect(m_taxId, &QLineEdit::textEdited, this, [this] { Q_EMIT taxIdEdited(); });

    // Group 2: contacts.
    QList<QList<QWidget *>> contacts{{input(QStringLiteral("Nome_Contacto"), m_label(QStringLiteral("contact")), 680)},
                                     {input(QStringLiteral("Telefone"), m_label(QStringLiteral("phone")), 680)},
                                     {input(QStringLiteral("Telemovel"), m_label(QStringLiteral("mobile")), 680)},
                                     {input(QStringLiteral("Fax"), QStringLiteral("Fax"), 680)},
                                     {input(QStringLiteral("E_Mail"), QStringLiteral("E-mail"), 680)}};

    // Group 3: address.
    QWidget *stateRegistration = input(QStringLiteral("Inscricao_Estadual"), PosText::of(this).ui(QStringLiteral("stateRegistration")), 190);
    QWidget *cityRegistration = input(QStringLiteral("Inscricao_Municipal"), PosText::of(this).ui(QStringLiteral("municipalRegistration")), 190);
    // These are the holders, not the line edits, so label, field and hint disappear together.
    m_brazilOnly = {stateRegistration, cityRegistration};
    QList<QList<QWidget *>> address{
        {input(QStringLiteral("Morada1"), m_label(QStringLiteral("address")), 560),
         input(QStringLiteral("Numero"), m_label(QStringLiteral("number")), 120)},
        {input(QStringLiteral("Morada2"), m_label(QStringLiteral("addressComplement")), 700)},
        {input(QStringLiteral("Localidade"), m_label(QStringLiteral("locality")), 700)},
        {lookup(QStringLiteral("Estado"), m_label(QStringLiteral("state")), 300), stateRegistration},
        {lookup(QStringLiteral("Municipio"), m_label(QStringLiteral("city")), 300), cityRegistration},
        {input(QStringLiteral("Codigo_Postal"), m_label(QStringLiteral("zipCode")), 165),
         input(QStringLiteral("Descricao_Postal"), m_label(QStringLiteral("zipDescription")), 520)}};
    // Unlike textEdited, textChanged also fires when setText() changes the field, so an owner that
    // writes a shortened code back gets this signal again while doing so.
    connect(m_lines.value(QStringLiteral("Codigo_Postal")), &QLineEdit::textChanged, this,
            [this] { Q_EMIT postalEdited(); });

    // Group 4: commercial terms.
    QList<QList<QWidget *>> terms{
        {lookup(QStringLiteral("Tipo_Preco"), m_label(QStringLiteral("priceType")), 240),
         input(QStringLiteral("Desconto1"), m_label(QStringLiteral("discount1")), 215),
         input(QStringLiteral("Desconto2"), m_label(QStringLiteral("discount2")), 215)},
        {lookup(QStringLiteral("Prazo_Pagamento"), m_label(QStringLiteral("paymentTerm")), 240),
         lookup(QStringLiteral("Codigo_Iva_Empresa"), m_label(QStringLiteral("companyVat")), 240),
         input(QStringLiteral("Limite_Credito"), m_label(QStringLiteral("creditLimit")), 215)},
        {input(QStringLiteral("Observacoes"), m_label(QStringLiteral("notes")), 700, true)}};

    auto *first = new QHBoxLayout;
    first->addWidget(group(identity), 1);
    first->addWidget(group(contacts), 1);
    auto *second = new QHBoxLayout;
    second->addWidget(group(address), 1);
    second->addWidget(group(terms), 1);
    layout->addLayout(first);
    layout->addLayout(second);
    layout->addStretch(1);

    // No list has arrived yet, so a box shows at most its stored code, with the code as its label,
    // and the type box offers its two built-in choices. The notes come last because the one for
    // the tax id also reads "Nome", which must exist by then.
    for (const QString &field : m_combos.keys()) {
        rebuild(field);
    }
    refreshRegistrations();
    for (const QString &field : m_hints.keys()) {
        refreshNote(field);
    }
}

// Each inner list becomes one row of the box. The widgets were created as children of the panel;
// adding them to the layout moves them into the box.
QWidget *PosEntityRecordPanel::group(const QList<QList<QWidget *>> &lines)
{
    auto *box = new QGroupBox(this);
    auto *column = new QVBoxLayout(box);
    for (const QList<QWidget *> &line : lines) {
        auto *row = new QHBoxLayout;
        for (QWidget *widget : line) {
            // Widgets that may grow beyond 400 pixels share the spare width: "Nome" at 680
            // stretches, "Alias" at 215 does not. The check boxes have no maximum of their own, so
            // Qt's very large default makes them stretch as well.
            row->addWidget(widget, widget->maximumWidth() > 400 ? 1 : 0);
        }
        row->addStretch(0);
        column->addLayout(row);
    }
    column->addStretch(1);
    return box;
}

// Stacks label, editor and hint in one holder and registers the editor in m_lines and the hint in
// m_hints, where the other methods find them by field name. The multi-line form fills the single
// m_notes instead, which text() and setText() tie to "Observacoes", so it can serve that field
// only.
QWidget *PosEntityRecordPanel::input(const QString &field, const QString &label, int width, bool multiLine)
{
    auto *holder = new QWidget(this);
    holder->setMaximumWidth(width);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(entitySmallLabel(label, holder));
    if (multiLine) {
        m_notes = new QPlainTextEdit(holder);
        m_notes->setObjectName(QStringLiteral("pos-entity-field-") + field);
        m_notes->setPlainText(m_codes.value(field));
        // Four lines of text plus 12 pixels: a line spacing of 16 gives a height of 76.
        m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 12);
        connect(m_notes, &QPlainTextEdit::textChanged, this, [this, field] { refreshNote(field); });
        column->addWidget(m_notes);
    } else {
        // The text is set before the signal is connected, so building the form triggers no note;
        // the constructor refreshes them all at the end.
        auto *line = new QLineEdit(m_codes.value(field), holder);
        line->setObjectName(QStringLiteral("pos-entity-field-") + field);
        connect(line, &QLineEdit::textChanged, this, [this, field] { refreshNote(field); });
        m_lines.insert(field, line);
        column->addWidget(line);
    }
    auto *hint = entitySmallLabel(QString(), holder);
    hint->setObjectName(QStringLiteral("pos-entity-hint-") + field);
    hint->setWordWrap(true);
    hint->hide();
    m_hints.insert(field, hint);
    column->addWidget(hint);
    return holder;
}

// Builds the box empty and registers it in m_combos; rebuild() fills it. The button reads nothing
// itself but passes the field name to the owner, whose answer arrives through setList(). Lookups
// get no hint label, which is why refreshNote() has to cope with a field that has none.
QWidget *PosEntityRecordPanel::lookup(const QString &field, const QString &label, int width)
{
    auto *holder = new QWidget(this);
    holder->setMaximumWidth(width);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(entitySmallLabel(label, holder));
    auto *line = new QHBoxLayout;
    auto *combo = new QComboBox(holder);
    combo->setObjectName(QStringLiteral("pos-entity-lookup-") + field);
    // The width follows the minimum of eight characters rather than the longest item, so a list
    // with long names does not widen the form.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    // activated fires only for a choice made by the user, so refilling the box in rebuild() never
    // ends up in choose().
    connect(combo, &QComboBox::activated, this, [this, field](int index) { choose(field, index); });
    auto *refresh = new QToolButton(holder);
    refresh->setObjectName(QStringLiteral("pos-entity-refresh-") + field);
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(PosText::of(this).ui(QStringLiteral("refresh")));
    connect(refresh, &QToolButton::clicked, this, [this, field] { Q_EMIT reloadRequested(field); });
    line->addWidget(combo, 1);
    line->addWidget(refresh);
    column->addLayout(line);
    m_combos.insert(field, combo);
    m_refresh.insert(field, refresh);
    return holder;
}

QWidget *PosEntityRecordPanel::colorBox()
{
    m_color = new QComboBox(this);
    m_color->setObjectName(QStringLiteral("pos-entity-color"));
    m_color->setFixedWidth(108);
    const QString current = m_codes.value(QStringLiteral("Cor")).trimmed();
    for (const LookupValue &item : entityColors()) {
        m_color->addItem(item.label, item.code);
    }
    // The comparison respects case, so only the exact codes of the list are found; any other text
    // is put on top as an entry of its own.
    const int index = m_color->findData(current.isEmpty() ? QStringLiteral("Green") : current);
    if (index < 0) {
        // A colour of another system stays as it is until one is picked.
        m_color->insertItem(0, current, current);
        m_color->setCurrentIndex(0);
    } else {
        m_color->setCurrentIndex(index);
    }
    // The pick goes straight into m_codes, where text() finds it. This box is not in m_combos, so
    // setSaving() has to switch it separately.
    connect(m_color, &QComboBox::activated, this,
            [this](int i) { m_codes.insert(QStringLiteral("Cor"), m_color->itemData(i).toString()); });
    auto *holder = new QWidget(this);
    holder->setMaximumWidth(120);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(entitySmallLabel(m_label(QStringLiteral("color")), holder));
    column->addWidget(m_color);
    return holder;
}

// A new customer sees a fixed caption, as its type is settled in the constructor. For an existing
// one the box joins m_combos, so rebuild(), setList() and setSaving() treat it like a lookup, but
// its pick is kept in m_type and not in m_codes.
QWidget *PosEntityRecordPanel::typeBox()
{
    auto *holder = new QWidget(this);
    holder->setMaximumWidth(215);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(entitySmallLabel(m_label(QStringLiteral("type")), holder));
    if (m_isNew) {
        auto *fixed = new QLineEdit(m_label(QStringLiteral("customer")), holder);
        fixed->setObjectName(QStringLiteral("pos-entity-type-fixed"));
        fixed->setReadOnly(true);
        column->addWidget(fixed);
        return holder;
    }
    m_typeCombo = new QComboBox(holder);
    m_typeCombo->setObjectName(QStringLiteral("pos-entity-type"));
    connect(m_typeCombo, &QComboBox::activated, this,
            [this](int i) { m_type = i < 0 ? QStringLiteral("C") : m_typeCombo->itemData(i).toString(); });
    column->addWidget(m_typeCombo);
    m_combos.insert(QStringLiteral("Tipo_Entidade"), m_typeCombo);
    return holder;
}

// Refills a box from its list and selects the current code again. A field without a box is
// ignored, as with the type of a new customer, whose list may still be delivered.
void PosEntityRecordPanel::rebuild(const QString &field)
{
    QComboBox *combo = m_combos.value(field);
    if (!combo) {
        return;
    }
    QList<LookupValue> items = m_lists.value(field);
    QString current = m_codes.value(field).trimmed();
    // The type's current code is in m_type; m_codes still holds what was loaded. Without a list,
    // customer and supplier are offered so that the box is usable at once.
    if (field == u"Tipo_Entidade") {
        current = m_type;
        if (items.isEmpty()) {
            items = {{QStringLiteral("C"), m_label(QStringLiteral("customer"))},
                     {QStringLiteral("S"), m_label(QStringLiteral("supplier"))}};
        }
    }
    items = PosEntityRecord::withCurrent(items, current);
    // Clearing and refilling move the current index several times; blocking the signals keeps
    // listeners from taking that for a change.
    const QSignalBlocker blocker(combo);
    combo->clear();
    int selected = -1;
    for (const LookupValue &item : std::as_const(items)) {
        // The count before adding is the index the item will get: with PT and ES, a current "es"
        // selects 1. The first match wins if a code occurs twice.
        if (selected < 0 && !current.isEmpty() && item.code.compare(current, Qt::CaseInsensitive) == 0) {
            selected = combo->count();
        }
        combo->addItem(item.label, item.code);
    }
    // Needed even when nothing matched: a box selects its first item by itself when filled, and -1
    // undoes that so a blank field does not look chosen.
    combo->setCurrentIndex(selected);
}

void PosEntityRecordPanel::choose(const QString &field, int index)
{
    QComboBox *combo = m_combos.value(field);
    const QString code = index < 0 ? QString() : combo->itemData(index).toString();
    if (field == u"Tipo_Entidade") {
        return;
    }
    m_codes.insert(field, code);
    if (field == u"Pais") {
        // State and city belong to the old country. Their codes must be cleared before the
        // rebuilds, or withCurrent() would put the old ones back as items. The signal goes out
        // last, so a listener already finds the new country and empty dependants.
        m_codes.insert(QStringLiteral("Estado"), QString());
        m_codes.insert(QStringLiteral("Municipio"), QString());
        m_lists.remove(QStringLiteral("Estado"));
        m_lists.remove(QStringLiteral("Municipio"));
        rebuild(QStringLiteral("Estado"));
        rebuild(QStringLiteral("Municipio"));
        refreshRegistrations();
        Q_EMIT countryChosen();
    } else if (field == u"Estado") {
        // A new state voids only the city; the country and the list of states stay.
        m_codes.insert(QStringLiteral("Municipio"), QString());
        m_lists.remove(QStringLiteral("Municipio"));
        rebuild(QStringLiteral("Municipio"));
        Q_EMIT stateChosen();
    }
}

// Shows the two registration fields for Brazil only. Hiding them does not clear them, so texts()
// still returns what they hold.
void PosEntityRecordPanel::refreshRegistrations()
{
    const bool brazil = EntityTaxIdService::countryCode(m_codes.value(QStringLiteral("Pais"))) == u"BR";
    for (QWidget *widget : std::as_const(m_brazilOnly)) {
        widget->setVisible(brazil);
    }
}

// Picks one note by priority. A tax id error beats everything; next comes an input emptied
// although the opened record had a value, such as an "Alias" of "Ana" now blank; last, the
// customer's name under the tax id of a Portuguese record that came without one. A new customer
// can only get the error. With no note the label is hidden and takes no room.
void PosEntityRecordPanel::refreshNote(const QString &field)
{
    QLabel *hint = m_hints.value(field);
    if (!hint) {
        return;
    }
    QString note;
    QString color = QStringLiteral("#666");
    const QString now = text(field);
    if (field == u"Contribuinte" && !m_taxIdError.isEmpty()) {
        note = m_taxIdError;
        color = QStringLiteral("#c62828");
    } else if (!m_isNew && now.trimmed().isEmpty()
               && !PosEntityRecord::value(m_record, field).trimmed().isEmpty()) {
        note = m_label(QStringLiteral("keptOnServer"));
    } else if (field == u"Contribuinte" && !m_isNew
               && PosEntityRecord::value(m_record, field).trimmed().isEmpty()
               && EntityTaxIdService::countryCode(m_codes.value(QStringLiteral("Pais"))) == u"PT"
               && !text(QStringLiteral("Nome")).trimmed().isEmpty()) {
        note = text(QStringLiteral("Nome")).trimmed();
    }
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    hint->setText(note);
    hint->setVisible(!note.isEmpty());
}

// For typed fields the widget is the truth: m_codes keeps only the loaded text or the last one
// given to setText(), so reading it directly would miss what the user typed.
QString PosEntityRecordPanel::text(const QString &field) const
{
    if (const QLineEdit *line = m_lines.value(field)) {
        return line->text();
    }
    if (field == u"Observacoes" && m_notes) {
        return m_notes->toPlainText();
    }
    return m_codes.value(field);
}

// A line edit that changes sends textChanged, which refreshes its note. For a lookup the box is
// rebuilt, adding the code if the list lacks it, but neither countryChosen() nor stateChosen() is
// sent and dependent fields keep their values.
void PosEntityRecordPanel::setText(const QString &field, const QString &text)
{
    m_codes.insert(field, text);
    if (QLineEdit *line = m_lines.value(field)) {
        line->setText(text);
    } else if (field == u"Observacoes" && m_notes) {
        m_notes->setPlainText(text);
    } else {
        rebuild(field);
    }
}

// Covers every field of the save order, shown or not. "Tipo_Entidade" comes from m_codes and so is
// the loaded code; a type picked since then is in m_type.
Row PosEntityRecordPanel::texts() const
{
    Row out;
    for (const QString &field : PosEntityRecord::fieldNames()) {
        out.insert(field, text(field));
    }
    return out;
}

bool PosEntityRecordPanel::active() const
{
    return m_active->isChecked();
}

bool PosEntityRecordPanel::isPrivate() const
{
    return m_private->isChecked();
}

// The current code survives a new list, even one that lacks it, so a list that arrives late does
// not undo a choice.
void PosEntityRecordPanel::setList(const QString &field, QList<LookupValue> items)
{
    m_lists.insert(field, std::move(items));
    rebuild(field);
}

void PosEntityRecordPanel::setSaving(bool saving)
{
    m_saving = saving;
    for (QComboBox *combo : std::as_const(m_combos)) {
        combo->setEnabled(!saving);
    }
    m_color->setEnabled(!saving);
    // "Activo" can never be changed on a new customer, so the end of a save must not enable it.
    m_active->setEnabled(!saving && !m_isNew);
    m_private->setEnabled(!saving);
    // The refresh buttons depend on both flags. Passing the stored one again works them out
    // afresh: if a save ends while lists are still loading, they stay disabled.
    setLookupsLoading(m_lookupsLoading);
}

void PosEntityRecordPanel::setLookupsLoading(bool loading)
{
    m_lookupsLoading = loading;
    for (QToolButton *button : std::as_const(m_refresh)) {
        button->setEnabled(!m_saving && !loading);
    }
}

// The error is remembered, not just shown, so that later refreshes of the note keep it. An empty
// text removes it and lets the other notes appear again.
void PosEntityRecordPanel::setTaxIdError(const QString &error)
{
    m_taxIdError = error;
    refreshNote(QStringLiteral("Contribuinte"));
}

void PosEntityRecordPanel::setCheckingTaxId(bool checking)
{
    m_taxIdBusy->setVisible(checking);
}

// Checks all required fields without stopping at the first gap, so each missing one is marked in a
// single pass. A text of blanks counts as missing, and the mark replaces any other note until the
// field changes.
bool PosEntityRecordPanel::validate()
{
    bool ok = true;
    const QString required = PosText::of(this).ui(QStringLiteral("required"));
    for (const QString &field : entityRequiredFields()) {
        QLabel *hint = m_hints.value(field);
        if (text(field).trimmed().isEmpty()) {
            ok = false;
            hint->setStyleSheet(QStringLiteral("color: #c62828;"));
            hint->setText(required);
            hint->show();
        } else if (hint->text() == required) {
            refreshNote(field);
        }
    }
    return ok;
}

// Focus can leave without an edit, for instance when the window is switched, so taxIdLeft() does
// not mean that the number changed. The event is passed on because the line edit needs it for its
// own handling.
bool PosEntityRecordPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_taxId && event->type() == QEvent::FocusOut) {
        Q_EMIT taxIdLeft();
    }
    return QWidget::eventFilter(watched, event);
}
