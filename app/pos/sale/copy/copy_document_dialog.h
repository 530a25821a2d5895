#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/sale/copy/copy_document_request.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class BusySpinner;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Names an earlier document by type, series and number. The types come from the loader when
// the dialog opens and again on "Tentar novamente"; closes (through the Navigator) with a
// CopyDocumentRequest, or with none on "Cancelar".
class APP_EXPORT CopyDocumentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CopyDocumentDialog(CopyDocumentTypesLoader loader, QWidget *parent = nullptr);

    const CopyDocumentTypes &types() const { return m_types; }
    std::optional<QString> chosenType() const { return m_chosen; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }

    // Runs every check of the form; the request when all pass.
    std::optional<CopyDocumentRequest> validate();

private:
    QCoro::Task<void> load();
    void refresh();
    void confirm();

    CopyDocumentTypesLoader m_loader;
    PosText m_texts;
    CopyDocumentTypes m_types;
    std::optional<QString> m_chosen;
    bool m_loading = true;
    bool m_failed = false;

    QComboBox *m_typeBox = nullptr;
    QLabel *m_typeError = nullptr;
    BusySpinner *m_spinner = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_retry = nullptr;
    QLineEdit *m_series = nullptr;
    QLabel *m_seriesError = nullptr;
    QLineEdit *m_number = nullptr;
    QLabel *m_numberError = nullptr;
    QPushButton *m_confirm = nullptr;
};

// Shows the copy dialog over `owner`'s pages; the request, or nothing when cancelled.
APP_EXPORT QCoro::Task<std::optional<CopyDocumentRequest>> showCopyDocumentDialog(QWidget *owner,
                                                                                  CopyDocumentTypesLoader loader);
