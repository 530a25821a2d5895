#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>

#include <memory>
#include <optional>

class JqValueList;
class QLabel;
class QLineEdit;

// "Nova língua": an article's description in one of the back end's languages. Closes with
// Codigo_Lingua_ and Descricao, or with nothing.
class APP_EXPORT CatalogLanguageEditor : public QDialog
{
    Q_OBJECT
public:
    static constexpr int descriptionLimit = 100;

    explicit CatalogLanguageEditor(Rows options, QWidget *parent = nullptr);

    void shareResult(std::shared_ptr<std::optional<Row>> result) { m_result = std::move(result); }
    JqValueList *languageList() const { return m_language; }
    QLineEdit *descriptionField() const { return m_description; }
    QLabel *descriptionError() const { return m_descriptionError; }
    // Chooses a language as a tap in the list would.
    void chooseLanguage(const QString &code);
    // "Gravar".
    void save();

private:
    std::optional<QString> m_code;
    std::shared_ptr<std::optional<Row>> m_result = std::make_shared<std::optional<Row>>();
    JqValueList *m_language = nullptr;
    QLineEdit *m_description = nullptr;
    QLabel *m_descriptionError = nullptr;
};

// Opens the language editor over `context`'s window.
APP_EXPORT QCoro::Task<std::optional<Row>> editCatalogLanguage(QWidget *context, Rows options);
