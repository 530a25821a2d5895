#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class QVBoxLayout;

// The company header block of the editor: the header's first line centred in bold and the
// rest below it; a small spinner until the value lists arrive, a red line when the header
// came empty.
class APP_EXPORT DocumentCompanyHeader : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentCompanyHeader(DocumentFormDialogState *state, QWidget *parent = nullptr);

private:
    void rebuild();

    QPointer<DocumentFormDialogState> m_state;
    QVBoxLayout *m_layout = nullptr;
};
