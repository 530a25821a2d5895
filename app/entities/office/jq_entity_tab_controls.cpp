/*
 * Builds the widgets of one dialog field, or of the dialog's button line, and hands back raw
 * pointers to them. A field passes through three steps that must keep their order: a box with a
 * caption is opened, the control goes into the box's layout, and the finishing step names the
 * control and puts the note last. The box holds caption, control and note as children, so whoever
 * owns the box owns them too. No signal is connected in this code.
 */
#include "entities/office/jq_entity_tab_controls.h"

#include "controls/jq_value_list.h"
#include "entities/office/jq_entity_tab_rules.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An empty caption adds no label, which is what the value list asks for because it carries its
// own. The layout must stay a QVBoxLayout: the file field casts it back to that type.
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

// Called after the control is in the box, since the note is appended at the end of the layout. The
// field's name ends up in the object names, so "Pais" gives "jqEntityTabField-Pais" and
// "jqEntityTabNote-Pais". Without a note the returned pointer is null and callers have to test it.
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
    if (setup.name == u"Observacoes") {
        auto *notes = new QPlainTextEdit(setup.text, box);
        // Four text lines plus 14 pixels: a line spacing of 16 gives 16 * 4 + 14 = 78.
        notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 4 + 14);
        notes->setReadOnly(setup.locked);
        control = notes;
    } else {
        auto *line = new QLineEdit(setup.text, box);
        line->setReadOnly(setup.locked);
        if (setup.name == u"Password" || setup.name == u"ConfirmPassword") {
            line->setEchoMode(QLineEdit::Password);
            line->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                      | Qt::ImhNoAutoUppercase);
        } else if (setup.number) {
            // Only a hint to the input method: other characters can still be typed or pasted, so
            // the text needs its own check before it is sent.
            line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        control = line;
    }
    // The caption is a separate label that is not tied to the control, so a screen reader gets the
    // name from here.
    control->setAccessibleName(label);
    box->layout()->addWidget(control);
    return jqControlsFinish(box, control, setup.name, !setup.locked);
}

Built valueList(const QString &name, bool locked, QWidget *parent)
{
    QWidget *box = jqControlsHolder(QString(), parent);
    // `locked` does not reach the list itself, it only decides whether there is a note. The list
    // can be chosen from once the dialog gives it a callback.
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
    // QLayout has no addLayout, hence the cast.
    static_cast<QVBoxLayout *>(box->layout())->addLayout(line);
    return jqControlsFinish(box, shown, name, false);
}

} // namespace JqEntityTabControls

// A button that is not wanted stays null in the result, and `saveBusy` is null whenever `save` is.
// The row layout has no owner until the caller adds it to a layout of its own.
JqEntityTabControls::Buttons JqEntityTabControls::buttonRow(bool canDelete, bool canSave, QWidget *parent)
{
    Buttons out;
    out.row = new QHBoxLayout;
    if (canDelete) {
        out.remove = new QPushButton(QStringLiteral("Eliminar"), parent);
        out.remove->setObjectName(QStringLiteral("jqEntityTabDelete"));
        KivoStyle::setKind(out.remove, KivoStyle::Kind::outlinedButton);
        out.row->addWidget(out.remove);
    }
    out.row->addStretch(1);
    out.close = new QPushButton(QStringLiteral("Fechar"), parent);
    out.close->setObjectName(QStringLiteral("jqEntityTabClose"));
    KivoStyle::setKind(out.close, KivoStyle::Kind::textButton);
    out.row->addWidget(out.close);
    if (canSave) {
        out.save = new QPushButton(QStringLiteral("Gravar"), parent);
        out.save->setObjectName(QStringLiteral("jqEntityTabSave"));
        KivoStyle::setKind(out.save, KivoStyle::Kind::filledButton);
        // A layout on the button itself centres the spinner over it; the dialog blanks the
        // button's text while the spinner shows.
        auto *saveLine = new QHBoxLayout(out.save);
        saveLine->setContentsMargins(0, 0, 0, 0);
        out.saveBusy = new BusySpinner(16, KivoStyle::onPrimary(), out.save);
        out.saveBusy->hide();
        saveLine->addStretch(1);
        saveLine->addWidget(out.saveBusy);
        saveLine->addStretch(1);
        out.row->addWidget(out.save);
    }
    // QPushButtons inside a QDialog are auto-default unless told otherwise, and Enter in a
    // one-line input would then press one of them.
    for (QPushButton *button : {out.remove, out.close, out.save}) {
        if (button) {
            button->setAutoDefault(false);
        }
    }
    return out;
}
