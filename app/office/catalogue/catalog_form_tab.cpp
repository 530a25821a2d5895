/*
 * Builds the inputs of one editor tab from the item table and checks what was typed in them. Specs
 * are grouped into cards by panel, ordered by row and filled from the draft. Edits leave as
 * signals carrying the field's name; nothing is written to the draft here, so the checks rely on
 * the owner having applied those edits before it passes the draft back. Names of typed text fields
 * are remembered, which keeps untouched stored values from being refused. The cards move between
 * one and two columns as the width changes.
 */
#include "office/catalogue/catalog_form_tab.h"

#include "controls/jq_value_list.h"
#include "core/texts/field_rule_text.h"
#include "office/catalogue/catalog_colour_field.h"
#include "office/catalogue/catalog_item_table.h"
#include "office/catalogue/catalog_number_validator.h"
#include "platform/field_rules.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using FieldKind = CatalogFieldSpec::Kind;

// One entry of a panel in screen order: a field or a flag.
struct CatalogPanelEntry
{
    // Fields and flags share one numbering within a panel, so a flag can stand between two fields.
    int row = 0;
    // One of the two pointers is set. The constructor tests the flag first and takes a null flag
    // to mean that the field is there.
    const CatalogFieldSpec *field = nullptr;
    const CatalogFlagSpec *flag = nullptr;
};

QList<JqValueListItem> catalogListItems(const QList<LookupValue> &list, const QString &current)
{
    QList<JqValueListItem> out;
    // The current code goes in with the list, so the field can still offer it when the list is
    // empty or lacks it.
    for (const LookupValue &item : lookupWithCurrent(list, current)) {
        out.append(JqValueListItem{QVariant(item.code), item.label});
    }
    return out;
}

// Blank text becomes an invalid variant, meaning no choice, and "  A1 " becomes "A1". The change
// handler in buildField goes the other way, from invalid to empty text.
QVariant catalogCodeValue(const QString &text)
{
    const QString code = text.trimmed();
    return code.isEmpty() ? QVariant() : QVariant(code);
}

QList<JqValueListItem> catalogOrderItems()
{
    QList<JqValueListItem> out;
    for (int i = 0; i <= 99; ++i) {
        out.append(JqValueListItem{QVariant(i), QString::number(i)});
    }
    return out;
}
// A checked price ("10.005") with a digit other than zero past the cent.
bool catalogPriceBeyondCents(const QString &value)
{
    // Skips the point and two digits. In "10.005" the point is at 2, so the text from 5 on is "5"
    // and the price is refused; "10.500" leaves "0" and "10.5" leaves nothing, and both pass.
    const qsizetype point = value.indexOf(QLatin1Char('.'));
    if (point < 0) {
        return false;
    }
    const QString past = value.mid(point + 3);
    return std::any_of(past.cbegin(), past.cend(), [](QChar c) { return c != u'0'; });
}

} // namespace

CatalogFormTab::CatalogFormTab(int tab, const CatalogItemDraft &draft, bool isNew, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("catalogFormTab%1").arg(tab));
    const CatalogItemTable &table = CatalogItemTable::get();
    QList<QList<CatalogPanelEntry>> panels;
    auto place = [&panels](const CatalogFieldSpec::Place &where, CatalogPanelEntry entry) {
        // Grows the list until the panel's index exists, as specs may come in any panel order. If
        // panel 2 comes first, three lists are made, and one that stays empty still becomes a
        // card.
        while (panels.size() <= where.panel) {
            panels.append(QList<CatalogPanelEntry>());
        }
        entry.row = where.row;
        panels[where.panel].append(entry);
    };
    for (const CatalogFieldSpec &field : table.fields()) {
        if (field.place && field.place->tab == tab) {
            place(*field.place, CatalogPanelEntry{0, &field, nullptr});
        }
    }
    for (const CatalogFlagSpec &flag : table.flags()) {
        if (flag.place.tab == tab) {
            place(flag.place, CatalogPanelEntry{0, nullptr, &flag});
        }
    }

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(panelGap);
    for (QList<CatalogPanelEntry> &entries : panels) {
        // std::sort does not keep the order of equal elements, so two entries with the same row
        // have no fixed order between them.
        std::sort(entries.begin(), entries.end(),
                  [](const CatalogPanelEntry &a, const CatalogPanelEntry &b) { return a.row < b.row; });
        auto *panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("catalogPanel%1_%2").arg(tab).arg(m_panels.size()));
        KivoStyle::setKind(panel, KivoStyle::Kind::card);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
        column->setSpacing(KivoStyle::spaceS);
        for (const CatalogPanelEntry &entry : entries) {
            if (entry.flag) {
                const QString name = entry.flag->name;
                auto *check = new QCheckBox(entry.flag->label, panel);
                check->setObjectName(QStringLiteral("flag_") + name);
                check->setLayoutDirection(Qt::RightToLeft); // the label before the box
                // Set before the connection below, so filling the box does not count as a toggle
                // by the user.
                check->setChecked(draft.flag(name));
                connect(check, &QCheckBox::toggled, this, [this, name](bool on) { Q_EMIT flagToggled(name, on); });
                m_checks.append(check);
                m_widgets.insert(name, check);
                // The box itself runs right to left, and a plain left alignment would be mirrored
                // for it. AlignAbsolute keeps it at the left edge.
                column->addWidget(check, 0, Qt::AlignLeft | Qt::AlignAbsolute);
            } else {
                column->addWidget(buildField(*entry.field, draft, isNew, panel));
            }
        }
        // Takes up the spare height, so the entries stay together at the top of the card.
        column->addStretch(1);
        m_panels.append(panel);
    }
    arrange(width());
}

// Returns a box holding the caption, the input with its hint, and the "Obrigatório" line if the
// field needs one. It also registers the input by name in the maps that setLists, setSaving and
// the checks go through; an input missing from them is passed over there.
QWidget *CatalogFormTab::buildField(const CatalogFieldSpec &field, const CatalogItemDraft &draft, bool isNew, QWidget *panel)
{
    const QString name = field.name;
    const QString text = draft.text(name);
    auto *box = new QWidget(panel);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *line = new QHBoxLayout;
    line->setSpacing(KivoStyle::spaceS);
    QWidget *input = nullptr;

    if (field.kind == FieldKind::valueList || field.kind == FieldKind::orderList) {
        JqFieldDecoration decoration;
        decoration.labelText = field.label;
        JqValueList *list = nullptr;
        if (field.kind == FieldKind::orderList) {
            // An order field has no blank state in the draft: clearing the list reports "0", where
            // a value list reports empty text.
            const JqValueList::OnChanged changed = [this, name](const QVariant &value) {
                Q_EMIT textEdited(name, value.isValid() ? QString::number(value.toInt()) : QStringLiteral("0"));
            };
            list = new JqValueList(decoration, QVariant(CatalogItemLists::orderIndex(text)), catalogOrderItems(), changed, box);
        } else {
            const JqValueList::OnChanged changed = [this, name](const QVariant &value) {
                Q_EMIT textEdited(name, value.isValid() ? value.toString() : QString());
            };
            // Starts with no list but the field's own code; setLists fills in the rest. Order
            // lists are not put in m_listIndex, so setLists leaves their fixed items alone.
            list = new JqValueList(decoration, catalogCodeValue(text), catalogListItems({}, text), changed, box);
            m_listIndex.insert(name, field.list);
        }
        m_lists.insert(name, list);
        input = list;
    } else {
        auto *caption = new QLabel(field.label, box);
        KivoStyle::setKind(caption, KivoStyle::Kind::help);
        column->addWidget(caption);
        if (field.kind == FieldKind::colour) {
            auto *colour = new CatalogColourField(text, box);
            connect(colour, &CatalogColourField::textChanged, this, [this, name](const QString &value) { Q_EMIT textEdited(name, value); });
            m_colours.append(colour);
            input = colour;
        } else if (field.kind == FieldKind::longText) {
            auto *edit = new QPlainTextEdit(text, box);
            edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 5 + 2 * KivoStyle::spaceM);
            connect(edit, &QPlainTextEdit::textChanged, this, [this, name, edit] {
                m_touched.insert(name);
                Q_EMIT textEdited(name, edit->toPlainText());
            });
            FieldSentence::clearOnEdit(edit);
            input = edit;
        } else {
            auto *edit = new QLineEdit(text, box);
            // A field marked readOnlyWhenStored can be typed in for a new item and is locked once
            // the item exists.
            edit->setReadOnly(field.readOnly || (field.readOnlyWhenStored && !isNew));
            if (field.maxLength > 0) {
                // A longer stored text is kept whole rather than cut.
                edit->setMaxLength(qMax(field.maxLength, int(text.size())));
            }
            // Read-only numbers stay out of this map, so checkNumbers does not judge a value the
            // user cannot change here. Without a numeric spec, -1 is passed on as the number of
            // decimals.
            if ((field.kind == FieldKind::number || field.kind == FieldKind::plainNumber) && !edit->isReadOnly()) {
                m_numberDecimals.insert(name, field.numeric ? field.numeric->scale : -1);
            }
            FieldSentence::clearOnEdit(edit);
            if (field.kind == FieldKind::number && field.numeric) {
                // The validator gets the field's own scale even for the sale price, whose sentence
                // speaks of 2 decimals; checkNumbers applies the limit of whole cents.
                edit->setValidator(new CatalogNumberValidator(*field.numeric, edit));
                // A key the number cannot take is not lost without a word: the field says why.
                // The sale price keeps no more decimals than the till charges, whatever the field
                // could hold, and says so.
                const int decimals = name == u"Preco_Venda" ? 2 : field.numeric->scale;
                const QString sentence =
                    decimals > 0 ? QStringLiteral("Escreva um número com até %1 casas decimais, por exemplo 12,50.").arg(decimals)
                                 : QStringLiteral("Escreva um número inteiro.");
                connect(edit, &QLineEdit::inputRejected, edit, [edit, sentence] { FieldSentence::show(edit, sentence); });
                // Letters stay as typed ("1e308" is not 1308): said now, refused on saving.
                // After the sentence is cleared on the change (textEdited comes before it).
                connect(edit, &QLineEdit::textChanged, edit, [edit, sentence](const QString &typed) {
                    // isModified is false after a setText from code, so the sentence answers the
                    // user's own typing.
                    if (edit->isModified() && CatalogNumberValidator::holdsForeign(typed)) {
                        FieldSentence::show(edit, sentence);
                    }
                });
                edit->setInputMethodHints(field.numeric->scale > 0 ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
            } else if (field.kind == FieldKind::plainNumber) {
                edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            }
            // Connected after the stored text was set, so a field starts untouched. textChanged
            // also fires for a setText from code, which would then mark the field as typed.
            connect(edit, &QLineEdit::textChanged, this, [this, name](const QString &value) {
                m_touched.insert(name);
                Q_EMIT textEdited(name, value);
            });
            input = edit;
        }
    }
    input->setObjectName(QStringLiteral("field_") + name);
    m_widgets.insert(name, input);
    line->addWidget(input, 1);
    if (!field.hint.isEmpty()) {
        auto *hint = new QLabel(field.hint, box);
        hint->setWordWrap(true);
        // The width is measured from a sample phrase in the label's font: a longer hint wraps,
        // within a height of two lines.
        hint->setMaximumWidth(hint->fontMetrics().horizontalAdvance(QStringLiteral("(cada barra/garrafa")) + KivoStyle::spaceS);
        hint->setMaximumHeight(hint->fontMetrics().lineSpacing() * 2 + 2);
        KivoStyle::setKind(hint, KivoStyle::Kind::help);
        line->addWidget(hint);
    }
    column->addLayout(line);
    // The lines under a field keep their room, so nothing below moves when a sentence shows.
    if (m_numberDecimals.contains(name)) {
        // Depends on the entry made above, so it covers the numbers that can be edited.
        FieldSentence::reserve(input);
    }
    if (field.required) {
        auto *required = new FieldSentenceLine(box);
        required->setText(QStringLiteral("Obrigatório"));
        required->setObjectName(QStringLiteral("required_") + name);
        required->hide();
        m_required.insert(name, required);
        column->addWidget(required);
    }
    return box;
}

// Reads the codes from the draft and not from the inputs, so a choice made before the lists
// arrived is kept. An index beyond the lists gives an empty list.
void CatalogFormTab::setLists(const QList<QList<LookupValue>> &lists, const CatalogItemDraft &draft)
{
    for (auto it = m_listIndex.cbegin(); it != m_listIndex.cend(); ++it) {
        if (JqValueList *list = m_lists.value(it.key())) {
            const QString text = draft.text(it.key());
            list->setItems(catalogListItems(lists.value(it.value()), text));
            list->setInitialValue(catalogCodeValue(text));
        }
    }
}

void CatalogFormTab::setSaving(bool saving)
{
    m_saving = saving;
    for (JqValueList *list : std::as_const(m_lists)) {
        list->setEnabled(!saving);
    }
    for (QCheckBox *check : std::as_const(m_checks)) {
        check->setEnabled(!saving);
    }
    for (CatalogColourField *colour : std::as_const(m_colours)) {
        colour->setSwatchEnabled(!saving);
    }
}

// Goes through all the required fields without stopping early, so every blank one shows its line
// and every filled one loses it. Text made of spaces counts as blank.
bool CatalogFormTab::checkRequired(const CatalogItemDraft &draft)
{
    bool ok = true;
    for (auto it = m_required.cbegin(); it != m_required.cend(); ++it) {
        const bool blank = draft.text(it.key()).trimmed().isEmpty();
        it.value()->setVisible(blank);
        ok = ok && !blank;
    }
    return ok;
}

// Works in three passes: typed numbers, typed texts, then minimum and maximum pairs. All refusals
// are shown together, and the focus goes to the first one met, which follows the maps' order and
// not the order on screen.
bool CatalogFormTab::checkNumbers(const CatalogItemDraft &draft)
{
    // Stock on hand may fall below zero; every other amount, price or measure may not.
    static const QSet<QString> signedFields{QStringLiteral("Existencias")};
    static const QSet<QString> percentages{QStringLiteral("Retencao_Fonte"), QStringLiteral("Desconto_Maximo"),
                                           QStringLiteral("Percentagem_Comissao")};
    // A maximum of 0 means none.
    static const QList<std::pair<QString, QString>> bounds{
        {QStringLiteral("Preco_Minimo_Venda"), QStringLiteral("Preco_Maximo_Venda")},
        {QStringLiteral("Stock_Minimo"), QStringLiteral("Stock_Maximo")}};
    QWidget *first = nullptr;
    const auto refuse = [&first](QWidget *field, const QString &sentence) {
        FieldSentence::show(field, sentence);
        if (!first) {
            first = field;
        }
    };
    // Only what was typed here: a stored value is not held against the user.
    for (auto it = m_numberDecimals.cbegin(); it != m_numberDecimals.cend(); ++it) {
        if (!m_touched.contains(it.key())) {
            continue;
        }
        QWidget *field = m_widgets.value(it.key());
        FieldRules::NumberRule rule;
        rule.decimals = it.value();
        // The sale price is what the till charges: never left blank.
        rule.required = it.key() == u"Preco_Venda";
        if (signedFields.contains(it.key())) {
            rule.minimum.clear();
        }
        if (percentages.contains(it.key())) {
            rule.maximum = QStringLiteral("100");
        }
        const FieldRules::Checked checked = FieldRules::number(draft.text(it.key()), rule);
        // The later tests need a value that has passed the rule, so a refused number goes no
        // further.
        if (!checked.ok()) {
            refuse(field, FieldRuleText::office(checked));
            continue;
        }
        if (it.key() == u"Preco_Venda" && catalogPriceBeyondCents(checked.value)) {
            refuse(field, QStringLiteral("O preço de venda é cobrado ao cêntimo: use no máximo 2 casas decimais."));
            continue;
        }
        // Removes the sentence left by an earlier refusal now that the number passes.
        FieldSentence::clear(field);
    }
    // Every text typed here no longer than the back end keeps it.
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        const bool text = qobject_cast<QLineEdit *>(it.value()) || qobject_cast<QPlainTextEdit *>(it.value());
        // Numbers are left out because the first pass has judged them; a text check that passed
        // would clear the sentence just shown. The casts pass over check boxes and lists, which
        // are in the same map.
        if (!text || !m_touched.contains(it.key()) || m_numberDecimals.contains(it.key())) {
            continue;
        }
        const FieldRules::Checked checked = FieldRules::text(draft.text(it.key()), FieldRules::textLimit(it.key()));
        if (!checked.ok()) {
            refuse(it.value(), FieldRuleText::office(checked));
        } else {
            FieldSentence::clear(it.value());
        }
    }
    for (const auto &[low, high] : bounds) {
        // This pass has to come last: the first one clears the sentence of a typed maximum that is
        // valid by itself, and would wipe the refusal made here. A pair stored as it is and not
        // typed in stays unjudged.
        if (!m_touched.contains(low) && !m_touched.contains(high)) {
            continue;
        }
        const FieldRules::Checked lowValue = FieldRules::number(draft.text(low));
        const FieldRules::Checked highValue = FieldRules::number(draft.text(high));
        // A side that is not a valid number cannot be compared, and a maximum without an input on
        // this tab has no place for the sentence.
        if (!lowValue.ok() || !highValue.ok() || !m_widgets.contains(high)) {
            continue;
        }
        const QString minimum = lowValue.value;
        const QString maximum = highValue.value;
        // Compared as decimals, since as text "9" would sort after "10". A minimum of 12.50 with a
        // maximum of 10 is refused; a maximum that is equal, blank or 0 passes.
        if (!minimum.isEmpty() && !maximum.isEmpty() && FieldRules::compareDecimal(maximum, QStringLiteral("0")) != 0
            && FieldRules::compareDecimal(maximum, minimum) < 0) {
            // The sentence goes to the maximum even when the minimum is what was typed.
            refuse(m_widgets.value(high), QStringLiteral("O máximo não pode ser inferior ao mínimo."));
        }
    }
    if (first) {
        first->setFocus();
    }
    return !first;
}

void CatalogFormTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void CatalogFormTab::arrange(int width)
{
    // A single card stays in one column however wide the tab is.
    const int columns = width >= twoColumnWidth && m_panels.size() > 1 ? 2 : 1;
    // Most resize events leave the column count as it was, and then the grid needs no rebuilding.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    for (QWidget *panel : std::as_const(m_panels)) {
        // Leaves the grid but stays a child of this tab, so the card and what was typed in it
        // survive the move.
        m_grid->removeWidget(panel);
    }
    for (qsizetype i = 0; i < m_panels.size(); ++i) {
        // Fills row by row: three cards in two columns go to (0,0), (0,1) and (1,0). Top alignment
        // keeps a short card from stretching to its neighbour's height.
        m_grid->addWidget(m_panels.at(i), int(i / columns), int(i % columns), Qt::AlignTop);
    }
    // Goes over both columns even when one is used, because a stretch left on the second would
    // keep taking half the width.
    for (int c = 0; c < 2; ++c) {
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    }
    // The division rounds up to the first row below the cards, which takes the spare height: three
    // cards in two columns give (3 + 1) / 2 = 2, and in one column 3.
    m_grid->setRowStretch(int((m_panels.size() + columns - 1) / columns), 1);
}
