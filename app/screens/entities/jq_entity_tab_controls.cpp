/*
 * Builds the captioned controls of an entity tab: text inputs, value lists and file names. Each
 * builder takes a box from jqControlsHolder, adds its control and ends in jqControlsFinish, which
 * names the control and returns it with its box and note. The box's layout is a vertical one,
 * which the later steps rely on.
 */
#include "screens/entities/jq_entity_tab_controls.h"

#include "controls/jq_value_list.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "screens/entities/jq_entity_tab_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An empty caption adds no label; valueList uses this because its list receives the label through
// its own decoration.
QWidget *jqControlsHolder(const QString &caption, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, box);
        KivoStyle::setKind(label, KivoStyle::Kind::help);
        column->addWidget(label);
    }
    return box;
}

// Call this after the control is in the box, since the note is appended below what is already
// there. The note starts hidden, and without `withNote` it is null, so users of the result must
// check it.
JqEntityTabControls::Built jqControlsFinish(QWidget *box, QWidget *control, const QString &name, bool withNote)
{
    control->setObjectName(QStringLiteral("jqEntityTabField-") + name);
    QLabel *note = nullptr;
    if (withNote) {
        note = new QLabel(box);
        note->setObjectName(QStringLiteral("jqEntityTabNote-") + name);
        note->setWordWrap(true);
        KivoStyle::setKind(note, KivoStyle::Kind::help);
        note->hide();
        box->layout()->addWidget(note);
    }
    return {box, control, note};
}

} // namespace

namespace JqEntityTabControls {

Built textInput(const TextSetup &setup, QWidget *parent)
{
    const QString label = JqEntityTabRules::label(setup.name);
    QWidget *box = jqControlsHolder(label, parent);
    QWidget *control = nullptr;
    // The field's name picks the control: this one gets several lines, and its `number` setting
    // has no effect.
    if (setup.name == u"Observacoes") {
        auto *notes = new QPlainTextEdit(setup.text, box);
        // Room for four lines of text plus 14 pixels: a line spacing of 16 gives a height of 78.
        notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 4 + 14);
        notes->setReadOnly(setup.locked);
        control = notes;
    } else {
        auto *line = new QLineEdit(setup.text, box);
        // Read-only rather than disabled, so a locked text can still be focused and selected.
        line->setReadOnly(setup.locked);
        // The hints ask input methods not to suggest, capitalise or store what is typed, in
        // addition to the masked display.
        if (setup.name == u"Password" || setup.name == u"ConfirmPassword") {
            line->setEchoMode(QLineEdit::Password);
            line->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                      | Qt::ImhNoAutoUppercase);
        } else if (setup.number) {
            // This is a hint for on-screen keyboards; it does not reject other characters.
            line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        control = line;
    }
    control->setAccessibleName(label);
    box->layout()->addWidget(control);
    return jqControlsFinish(box, control, setup.name, !setup.locked);
}

Built valueList(const QString &name, bool locked, QWidget *parent)
{
    QWidget *box = jqControlsHolder(QString(), parent);
    auto *list = new JqValueList(JqFieldDecoration{JqEntityTabRules::label(name), {}, {}, {}, true}, QVariant(), {},
                                 JqValueList::OnChanged(), box);
    box->layout()->addWidget(list);
    return jqControlsFinish(box, list, name, !locked);
}

Built fileField(const QString &name, const QString &text, QWidget *parent)
{
    QWidget *box = jqControlsHolder(JqEntityTabRules::label(name), parent);
    auto *line = new QHBoxLayout;
    auto *shown = new QLineEdit(text, box);
    shown->setReadOnly(true);
    // Files are added from the files tab itself; this dialog only shows or deletes one.
    auto *attach = new QToolButton(box);
    attach->setIcon(KivoIcons::attach(KivoStyle::primary()));
    attach->setToolTip(QStringLiteral("Escolher ficheiro"));
    attach->setAutoRaise(true);
    attach->setEnabled(false);
    line->addWidget(shown, 1);
    line->addWidget(attach);
    // addLayout is not part of QLayout, hence the cast; it holds because jqControlsHolder always
    // creates a QVBoxLayout.
    static_cast<QVBoxLayout *>(box->layout())->addLayout(line);
    return jqControlsFinish(box, shown, name, false);
}

} // namespace JqEntityTabControls
