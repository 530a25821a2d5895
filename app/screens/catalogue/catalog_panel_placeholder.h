#pragma once

#include "platform/app_export.h"
#include "screens/catalogue/catalog_panel.h"

class QLabel;

// Stands in for an article panel that is not part of this build yet: it names the panel and
// the article it would show.
class APP_EXPORT CatalogPanelPlaceholder : public CatalogPanel
{
    Q_OBJECT
public:
    CatalogPanelPlaceholder(int tab, const QString &title, QWidget *parent = nullptr);

    void setInputs(CatalogPanelInputs inputs) override;

private:
    QString m_title;
    QLabel *m_text = nullptr;
};
