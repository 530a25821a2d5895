#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/documents/email/pos_email_selection.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;

// Asks for the recipient of a document e-mail, offering the suggested addresses. Send
// closes it with a PosEmailSelection once the field holds a valid address.
class APP_EXPORT PosEmailRecipientDialog : public QDialog
{
    Q_OBJECT
public:
    PosEmailRecipientDialog(PosEmailSuggestionResult suggestions, const PosText &texts, QWidget *parent = nullptr);

    // Set when Send closed it outside a navigator.
    std::optional<PosEmailSelection> selection() const { return m_selection; }

private:
    void updateMarks();
    void send();

    PosEmailSuggestionResult m_suggestions;
    PosText m_texts;
    QStandardItemModel *m_model = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    std::optional<PosEmailSelection> m_selection;
};
