#pragma once

#include "office/catalogue/panels/catalog_price_rules.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// "Novo preço" / "Alterar preço": one price of the prices panel. Closes with the fields to
// send, or with nothing.
class APP_EXPORT CatalogPriceEditor : public QDialog
{
    Q_OBJECT
public:
    CatalogPriceEditor(std::optional<Row> row, Rows loaded, QWidget *parent = nullptr);

    const CatalogPriceDraft &draft() const { return m_draft; }
    QString errorText() const { return m_error; }
    // Where the result is written as the dialog closes (it may be deleted right after).
    void shareResult(std::shared_ptr<std::optional<Row>> result) { m_result = std::move(result); }

    QComboBox *typeList() const { return m_type; }
    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    QToolButton *dayToggle(int code) const { return m_days.value(code); }
    QLabel *errorLabel() const { return m_errorLabel; }
    // "Gravar": checks the draft and closes with its fields when it passes.
    void save();

private:
    void chooseType(const QString &code);
    void showDraft();
    void readFields();

    CatalogPriceDraft m_draft;
    Rows m_loaded;
    QString m_error;
    std::shared_ptr<std::optional<Row>> m_result = std::make_shared<std::optional<Row>>();

    QComboBox *m_type = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QHash<int, QToolButton *> m_days;
    QLabel *m_errorLabel = nullptr;
};

// Opens the price editor over `context`'s window.
APP_EXPORT QCoro::Task<std::optional<Row>> editCatalogPrice(QWidget *context, std::optional<Row> row, Rows loaded);
