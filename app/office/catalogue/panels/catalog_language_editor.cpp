/*
 * Asks for a language and its description and hands them back as a row to the coroutine that
 * opened the dialog. The list writes each choice to m_code, and save reads the code from there and
 * the description from its field. When both are present, save fills the shared result and closes;
 * otherwise the dialog stays open with its messages showing. editCatalogLanguage reads the result
 * after the wait.
 */
#include "office/catalogue/panels/catalog_language_editor.h"

#include "controls/jq_value_list.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CatalogLanguageEditor::CatalogLanguageEditor(Rows options, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("catalogLanguageEditor"));
    setWindowTitle(QStringLiteral("Nova língua"));
    KivoStyle::apply(this);
    setMinimumWidth(540);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Nova língua"), this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);

    QList<JqValueListItem> items;
    for (const Row &option : options) {
        items.append({option.value(QStringLiteral("Codigo_Lingua")), option.value(QStringLiteral("Descricao"))});
    }
    JqValueList::Options listOptions;
    // Returning nullopt means the value is accepted; a returned text is the reason for refusing
    // it.
    listOptions.validator = [](const QVariant &value) -> std::optional<QString> {
        if (!value.isValid() || value.toString().isEmpty()) {
            return QStringLiteral("Escolha a língua.");
        }
        return std::nullopt;
    };
    // An invalid QVariant becomes an empty string here, so m_code may be set and still hold no
    // language; save tests for both cases.
    m_language = new JqValueList({QStringLiteral("Língua"), QString(), QIcon(), QIcon(), false}, QVariant(), items,
                                 [this](const QVariant &value) { m_code = value.toString(); }, listOptions, this);
    m_language->setObjectName(QStringLiteral("languageCode"));
    column->addWidget(m_language);

    column->addWidget(new QLabel(QStringLiteral("Descrição"), this));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("languageDescription"));
    // The limit applies to the text as typed, so the trimmed description that save sends can only
    // be shorter or equal.
    m_description->setMaxLength(descriptionLimit);
    column->addWidget(m_description);
    m_descriptionError = new QLabel(QStringLiteral("Indique a descrição."), this);
    m_descriptionError->setObjectName(QStringLiteral("languageDescriptionError"));
    KivoStyle::setKind(m_descriptionError, KivoStyle::Kind::errorText);
    m_descriptionError->hide();
    column->addWidget(m_descriptionError);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("languageCancel"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    auto *save = new QPushButton(QStringLiteral("Gravar"), this);
    save->setObjectName(QStringLiteral("languageSave"));
    KivoStyle::setKind(save, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CatalogLanguageEditor::save);
}

// Sets the choice from code. m_code is written here as well, so it matches the list without
// depending on the list's callback.
void CatalogLanguageEditor::chooseLanguage(const QString &code)
{
    m_language->setInitialValue(code);
    m_code = code;
}

// Both inputs are checked before returning, so both messages can show at once. A description of
// spaces only is trimmed to nothing and counts as missing.
void CatalogLanguageEditor::save()
{
    const bool languageOk = m_language->validate();
    const QString description = m_description->text().trimmed();
    m_descriptionError->setVisible(description.isEmpty());
    // m_code is tested on its own because it, and not the list's value, is what gets sent;
    // dereferencing it below needs it to be set.
    if (!languageOk || description.isEmpty() || !m_code || m_code->isEmpty()) {
        return;
    }
    *m_result = Row{{QStringLiteral("Codigo_Lingua_"), *m_code}, {QStringLiteral("Descricao"), description}};
    accept();
}

// The result stays empty unless save filled it, so cancelling gives the caller nothing. `context`
// may be null, and the dialog then has no parent.
QCoro::Task<std::optional<Row>> editCatalogLanguage(QWidget *context, Rows options)
{
    auto result = std::make_shared<std::optional<Row>>();
    auto *dialog = new CatalogLanguageEditor(std::move(options), context ? context->window() : nullptr);
    // Must come before the dialog is shown: save writes to whichever result the dialog holds at
    // that moment.
    dialog->shareResult(result);
    co_await showAndAwait(context, dialog);
    co_return *result;
}
