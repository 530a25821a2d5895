// The editor's save of the whole document.
#include "office/documents/editor/document_form_dialog_state.h"

#include "core/errors/quenzor_error_text.h"

#include <QPointer>

#include <exception>
#include <stdexcept>

QCoro::Task<void> DocumentFormDialogState::save()
{
    if (m_busy) {
        co_return;
    }
    if (m_inputCheck && !m_inputCheck()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(this);
    setError(std::nullopt);
    setBusy(true);
    const Row map = DocumentForm::saveMap(m_values);
    const auto saveDocument = m_callbacks.saveDocument;
    std::exception_ptr failure;
    try {
        if (!saveDocument) {
            throw std::runtime_error("Não foi possível gravar o documento.");
        }
        const Row saved = co_await saveDocument(map);
        // After a create the host opens the new document in another editor; this one is gone.
        if (!self) {
            co_return;
        }
        forgetEdits();
        if (!saved.isEmpty()) {
            applyReread(saved, {});
            co_await reloadDocument();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        setError(QuenzorErrorText::forDisplay(failure));
    }
    setBusy(false);
}
