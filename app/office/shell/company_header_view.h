#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class CompanyWorkspace;
class QComboBox;
class QPushButton;

// The company box's content: the company drop-down, or "Consultar empresas" after the
// company list failed. Follows the frame it was made for.
class APP_EXPORT CompanyHeaderView : public QWidget
{
    Q_OBJECT
public:
    explicit CompanyHeaderView(CompanyWorkspace *frame, QWidget *parent = nullptr);

private:
    void rebuild();

    QPointer<CompanyWorkspace> m_frame;
    QComboBox *m_selector = nullptr;
    QPushButton *m_retry = nullptr;
};
