/*
 * Builds the shared pieces of a small catalogue dialog and wraps its save call. addHead and
 * addFoot append to the same column, so the order of the calls is the order on screen;
 * addNumberRow fills a form that the caller places between them. The widgets belong to the dialog,
 * and the caller sets the article button's text and connects the buttons it gets back. send turns
 * an exception into a value the caller can test.
 */
#include "office/catalogue/panels/catalog_editor_parts.h"

#include "core/errors/quenzor_exception.h"
#include "platform/ui/kivo_style.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace CatalogEditorParts {

QPushButton *addHead(QDialog *dialog, QVBoxLayout *column, const QString &title, const QString &articleName,
                     bool articleChosenHere)
{
    dialog->setWindowTitle(title);
    auto *heading = new QLabel(title, dialog);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    auto *article = new QPushButton(dialog);
    article->setObjectName(articleName);
    article->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    KivoStyle::setKind(article, KivoStyle::Kind::outlinedButton);
    // A disabled button emits no clicked signal, so an existing line shows its article but cannot
    // swap it.
    article->setEnabled(articleChosenHere);
    column->addWidget(article);
    return article;
}

NumberCell addNumberRow(QFormLayout *form, QWidget *owner, const NumberRow &row)
{
    NumberCell cell;
    cell.edit = new QLineEdit(row.text, owner);
    // Prefix "industry" and name "Factor" give "industry_Factor" here and "industryError_Factor"
    // for the label below.
    cell.edit->setObjectName(row.prefix + u'_' + row.name);
    // Only a hint for on-screen keyboards: letters can still be typed, so the caller has to check
    // the text.
    cell.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    cell.error = new QLabel(QStringLiteral("Número inválido"), owner);
    cell.error->setObjectName(row.prefix + QStringLiteral("Error_") + row.name);
    KivoStyle::setKind(cell.error, KivoStyle::Kind::errorText);
    cell.error->hide();
    auto *box = new QVBoxLayout;
    box->setSpacing(0);
    box->addWidget(cell.edit);
    box->addWidget(cell.error);
    form->addRow(row.label, box);
    return cell;
}

QPushButton *addFoot(QDialog *dialog, QVBoxLayout *column, const QString &prefix)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), dialog);
    cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    auto *save = new QPushButton(QStringLiteral("Gravar"), dialog);
    save->setObjectName(prefix + QStringLiteral("Save"));
    KivoStyle::setKind(save, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return save;
}

// Parameters are taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<Sent> send(std::function<QCoro::Task<void>(Row)> save, Row values, QString unavailable)
{
    try {
        // Thrown inside the try, so a missing `save` comes back the same way as one that failed.
        if (!save) {
            throw QuenzorException(unavailable, QStringLiteral("SERVICE_ERROR"));
        }
        QCoro::Task<void> saving = save(std::move(values));
        co_await std::move(saving);
    } catch (...) {
        co_return Sent{std::current_exception()};
    }
    co_return Sent{};
}

} // namespace CatalogEditorParts
