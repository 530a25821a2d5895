#pragma once

#include "controls/lookup_value.h"
#include "office/documents/editor/lines/document_decimal_rule.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QMap>

#include <functional>
#include <optional>

class JqValueList;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class UnsavedEditsGuard;

// What the line dialog is opened with.
struct APP_EXPORT DocumentLineDialogArgs
{
    Row line;
    // The article keeps stock and is not a service: its description stays as it is.
    bool descriptionReadOnly = false;
    QList<LookupValue> vatCodes;
    QList<LookupValue> warehouses;
    // Product search ("Catalog.Query"); the dialog does not offer another article yet.
    std::function<QCoro::Task<Rows>(QString text)> productSearch;
};

// "Editar linha": a copy of one line's fields to change. Sends nothing: "GUARDAR" checks the
// fields (a refused value is marked at its field with the reason under it) and closes with the
// line's identifier and its 13 fields trimmed; "VOLTAR", Esc and any other way out close with
// nothing, after asking when a field was changed.
class APP_EXPORT DocumentLineDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 820;

    explicit DocumentLineDialog(DocumentLineDialogArgs args, QWidget *parent = nullptr);

    // The 13 fields the dialog edits, in the order they come back.
    static const QStringList &fieldNames();
    // The VAT items offered for `line`: its code first, labelled by its rate, when the list
    // does not hold exactly that code.
    static QList<LookupValue> vatItems(const Row &line, const QList<LookupValue> &vatCodes);
    // "IVA 23,00%" for the rate 23, "IVA aplicado" without a rate.
    static QString vatRateLabel(const QString &rate);

    // The field's text now (inputs and lists alike).
    QString text(const QString &field) const { return m_texts.value(field); }
    QLineEdit *lineEdit(const QString &field) const { return m_lines.value(field); }
    QPlainTextEdit *notesEdit() const { return m_notes; }
    JqValueList *vatList() const { return m_vat; }
    JqValueList *warehouseList() const { return m_warehouse; }
    QPushButton *articleButton() const { return m_article; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *backButton() const { return m_back; }
    // The message under a field, or empty.
    QString errorText(const QString &field) const;

    // Checks every field and shows the messages; true when none fails.
    bool validate();
    // The line's identifier, then the 13 fields trimmed.
    Row result() const;
    // "GUARDAR": closes with the result when every field passes.
    void save();
    std::optional<Row> savedRow() const { return m_saved; }
    // True when a field differs from the line as it was opened and nothing was saved.
    bool hasUnsavedEdits() const;

private:
    struct Check
    {
        std::optional<DocumentDecimalRule> rule;
        bool required = false;
    };
    QWidget *textField(const QString &field, const QString &label, int width, bool readOnly, Check check);
    QWidget *labelled(const QString &field, const QString &label, QWidget *editor, int width);

    DocumentLineDialogArgs m_args;
    Row m_texts;
    Row m_opened; // the texts as the dialog opened
    UnsavedEditsGuard *m_guard = nullptr;
    QMap<QString, QLineEdit *> m_lines;
    QMap<QString, QLabel *> m_errors;
    QMap<QString, Check> m_checks;
    QPlainTextEdit *m_notes = nullptr;
    JqValueList *m_vat = nullptr;
    JqValueList *m_warehouse = nullptr;
    QPushButton *m_article = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_save = nullptr;
    std::optional<Row> m_saved;
};

// Shows the dialog over `context` and waits: the changed line, or none.
APP_EXPORT QCoro::Task<std::optional<Row>> pickDocumentLine(QWidget *context, DocumentLineDialogArgs args);
