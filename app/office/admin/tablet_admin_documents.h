#pragma once

#include "office/admin/admin_rows.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QFrame;
class QScrollArea;

// The documents mode's content: the list of document types beside (from 800 px) or above the
// series pane of the selected type. It only shows and reports taps; the page acts on them.
class APP_EXPORT TabletAdminDocuments : public QWidget
{
    Q_OBJECT
public:
    // What the pane shows.
    struct View
    {
        Rows types;
        Rows series;
        std::optional<QString> selectedType;
        bool busy = false;
    };

    explicit TabletAdminDocuments(AdminRows::Language language, QWidget *parent = nullptr);

    void show(const View &view);
    bool sideBySide() const { return m_sideBySide; }

    static constexpr int wideFrom = 800;
    static constexpr int typeListWidth = 330;
    static constexpr int typeListHeight = 200;

Q_SIGNALS:
    void typeTapped(const QString &type);
    void editType(const Row &type);
    void newSeries();
    void editSeries(const Row &series);
    void sendSeries(const Row &series);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTypes(const View &view);
    QWidget *buildSeries(const View &view);
    QWidget *seriesCard(const Row &series, bool busy, QWidget *parent);
    void arrange();

    AdminRows::Language m_language;
    QBoxLayout *m_layout = nullptr;
    QScrollArea *m_typeArea = nullptr;
    QFrame *m_divider = nullptr;
    QScrollArea *m_seriesArea = nullptr;
    bool m_sideBySide = true;
};
