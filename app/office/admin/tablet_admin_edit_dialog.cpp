/*
 * Makes one editor widget per field of an edit form and hands the edited values back to a waiting
 * coroutine. ask opens the dialog through the navigator and suspends; save collects the editors'
 * texts with draft, lets editResult turn them into a row, and pops the route with that row packed
 * in a QVariant, which ask unpacks. The editors are kept in the same order as the form's fields,
 * and draft pairs the two lists by index.
 */
#include "office/admin/tablet_admin_edit_dialog.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/toggle_switch.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The result travels through the route as (name, value) pairs, in order.
QVariant toVariant(const Row &row)
{
    QVariantList out;
    for (const auto &[name, value] : row) {
        // Pairs in a list keep the row's order, where a QVariantMap would sort the names.
        out.append(QVariant(QStringList{name, value}));
    }
    return out;
}

Row fromVariant(const QVariant &value)
{
    Row out;
    for (const QVariant &pair : value.toList()) {
        const QStringList entry = pair.toStringList();
        // An entry that is not exactly a name and a value is skipped. A value that is no list
        // gives an empty row, which ask still returns as a result, unlike a cancelled dialog.
        if (entry.size() == 2) {
            out.insert(entry.at(0), entry.at(1));
        }
    }
    return out;
}

// Handles the two editor kinds the constructor makes. Anything that is no QLineEdit is cast to
// QPlainTextEdit unchecked, so a third kind needs its own branch here.
QString editorText(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor)) {
        return line->text();
    }
    return static_cast<const QPlainTextEdit *>(editor)->toPlainText();
}
} // namespace

TabletAdminEditDialog::TabletAdminEditDialog(AdminRows::EditForm form, const AdminRows::Language &language,
                                             QWidget *parent)
    : QDialog(parent)
    , m_form(std::move(form))
{
    setObjectName(QStringLiteral("adminEditDialog"));
    // Reads the member, since the form argument has been moved from by now.
    setWindowTitle(m_form.title);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);
    auto *title = new QLabel(m_form.title, this);
    title->setObjectName(QStringLiteral("adminEditTitle"));
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);

    auto *fields = new QFormLayout;
    for (const AdminRows::EditField &field : std::as_const(m_form.fields)) {
        QWidget *editor = nullptr;
        if (field.lines > 1) {
            // QPlainTextEdit has no length limit of its own, so the starting text is cut here and
            // later input in the handler below.
            auto *text = new QPlainTextEdit(field.value.left(field.maxLength), this);
            // Room for the wanted number of lines plus a margin: 3 lines at a spacing of 16 px
            // make 48 px, and twice spaceM is added.
            text->setFixedHeight(text->fontMetrics().lineSpacing() * field.lines + 2 * KivoStyle::spaceM);
            const int limit = field.maxLength;
            connect(text, &QPlainTextEdit::textChanged, text, [text, limit] {
                if (text->toPlainText().size() > limit) {
                    // Setting the text fires textChanged again, but that second run finds the text
                    // at the limit and stops. With a limit of 2000, pasting up to 2100 characters
                    // keeps the first 2000. The cursor would jump to the start, hence the move to
                    // the end.
                    text->setPlainText(text->toPlainText().left(limit));
                    text->moveCursor(QTextCursor::End);
                }
            });
            editor = text;
        } else {
            auto *line = new QLineEdit(field.value, this);
            // This also cuts a starting value that is longer than the limit.
            line->setMaxLength(field.maxLength);
            line->setReadOnly(!field.editable);
            line->setEnabled(field.editable);
            if (field.numeric) {
                // Only a hint for on-screen keyboards: it checks nothing, and the text goes out as
                // typed.
                line->setInputMethodHints(Qt::ImhDigitsOnly);
            }
            editor = line;
        }
        editor->setObjectName(QStringLiteral("adminEditField_") + field.name);
        fields->addRow(field.label, editor);
        // Exactly one editor per field, in field order; skipping one would make draft read the
        // wrong texts or run past the end.
        m_editors.append(editor);
    }
    column->addLayout(fields);

    m_active = new ToggleSwitch(this);
    m_active->setObjectName(QStringLiteral("adminEditActive"));
    m_active->setText(language.t(QStringLiteral("Ativo"), QStringLiteral("Active")));
    m_active->setChecked(m_form.active);
    column->addWidget(m_active);
    if (m_form.seriesNote) {
        auto *note = new QLabel(language.t(QStringLiteral("A gravação pode comunicar a série à AT automaticamente, "
                                                          "conforme a configuração fiscal."),
                                           QStringLiteral("Saving may communicate the series to AT automatically, "
                                                          "according to the fiscal settings.")),
                                this);
        note->setObjectName(QStringLiteral("adminEditNote"));
        note->setWordWrap(true);
        KivoStyle::setKind(note, KivoStyle::Kind::help);
        column->addWidget(note);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(language.t(QStringLiteral("Cancelar"), QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("adminEditCancel"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    auto *save = new QPushButton(language.t(QStringLiteral("Gravar"), QStringLiteral("Save")), this);
    save->setObjectName(QStringLiteral("adminEditSave"));
    // Enter in a single-line field saves; in a multi-line one it starts a new line.
    save->setDefault(true);
    KivoStyle::setKind(save, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &TabletAdminEditDialog::save);
    KivoStyle::apply(this);
}

AdminRows::EditForm TabletAdminEditDialog::draft() const
{
    // Works on a copy, so m_form keeps the values the dialog was opened with.
    AdminRows::EditForm out = m_form;
    for (qsizetype i = 0; i < out.fields.size(); ++i) {
        out.fields[i].value = editorText(m_editors.at(i));
    }
    out.active = m_active->isChecked();
    return out;
}

void TabletAdminEditDialog::save()
{
    const AdminRows::EditForm now = draft();
    const QVariant result = toVariant(AdminRows::editResult(now.fields, now.active));
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, result);
    } else {
        // Without a navigator there is no route to carry the row; the dialog closes as accepted
        // and its values can still be read with draft().
        accept();
    }
}

// The form and the language are taken by value, so the coroutine holds its own copies while it is
// suspended.
QCoro::Task<std::optional<Row>> TabletAdminEditDialog::ask(QWidget *context, AdminRows::EditForm form,
                                                           AdminRows::Language language)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        // No navigator looks the same to the caller as a cancelled dialog: nothing gets written.
        co_return std::nullopt;
    }
    auto *dialog = new TabletAdminEditDialog(std::move(form), language);
    const RouteResult result = co_await navigator->showDialog(dialog, DialogOptions{true});
    if (!result) {
        co_return std::nullopt;
    }
    co_return fromVariant(*result);
}
