#pragma once

#include "controls/lookup_value.h"
#include "office/documents/editor/document_form_values.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class DocumentFormDialogState;

// What the writes of the complementary tabs ask of the screen: a yes/no question before a
// command and a short notice. Without them nothing is asked (the answer is no) or shown.
struct APP_EXPORT DocumentComplementScreen
{
    std::function<QCoro::Task<bool>(QString title)> confirm;
    std::function<void(QString text)> notify;
};

// The writes of the complementary tabs on one editor's state: instalments, the commands on
// the whole document, attachments and seals. It lives as long as the state (tabs come and
// go, the chosen file stays) and runs without widgets.
class APP_EXPORT DocumentComplementWrites : public QObject
{
    Q_OBJECT
public:
    // The writes of `state`, made on first use.
    static DocumentComplementWrites *of(DocumentFormDialogState *state);

    void setScreen(DocumentComplementScreen screen) { m_screen = std::move(screen); }

    // The first failing check of the instalment fields, or none. A quantity of 0 (or one that
    // does not read) skips the checks of date, spacing and value.
    static std::optional<QString> duplicateCheck(const DocumentFormValues &values);
    // "application/" and the file name's extension in lower case.
    static QString fileType(const QString &fileName);
    // The label of the first method whose code is `code` ignoring case; "Sem descrição" when none.
    static QString paymentDescription(const QList<LookupValue> &methods, const QString &code);

    // "GERAR": checks, sends, rereads the instalments whatever the reply, then needs the
    // reply to confirm the quantity.
    QCoro::Task<void> createDuplicate();
    // Move and copy need a destination; every command but the line copy asks first.
    QCoro::Task<void> confirmCommand(QString action, QString title);
    // "ESCOLHER": keeps the chosen file's bytes and fills its name and type.
    QCoro::Task<void> selectDocumentFile();
    // "ADICIONAR": sends the chosen file; a failure keeps it for another try.
    QCoro::Task<void> saveDocumentFile();
    // "CRIAR": sends the seal number; a failure keeps it.
    QCoro::Task<void> saveSeal();

    const std::optional<QByteArray> &fileBytes() const { return m_fileBytes; }

Q_SIGNALS:
    void fileBytesChanged();

private:
    // The file is stored: the chosen bytes and their fields are emptied for the next one.
    void fileAnswered();
    explicit DocumentComplementWrites(DocumentFormDialogState *state);

    QPointer<DocumentFormDialogState> m_state;
    DocumentComplementScreen m_screen;
    std::optional<QByteArray> m_fileBytes;
};
