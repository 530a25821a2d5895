#pragma once

#include "platform/app_export.h"

#include <QTableView>

class DocumentSectionModel;

// A table of a document's list as tall as its rows (the editor's page scrolls, not the
// table), scrolling sideways when its columns are wider than the panel.
class APP_EXPORT DocumentSectionTable : public QTableView
{
    Q_OBJECT
public:
    explicit DocumentSectionTable(DocumentSectionModel *model, QWidget *parent = nullptr);

    DocumentSectionModel *sectionModel() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    DocumentSectionModel *m_model = nullptr;
};
