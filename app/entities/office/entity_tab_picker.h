#pragma once

#include "controls/search_pick_dialog.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QTimer;
class QToolButton;

// A search-and-pick field of the row dialog: the text shown and typed (a name, not the code),
// a search button, and a pause after typing that opens the search by itself. What a picked
// row changes is the dialog's business; this field only finds the row.
class APP_EXPORT EntityTabPicker : public QWidget
{
    Q_OBJECT
public:
    struct Setup
    {
        QString objectName;
        QString label;
        QString buttonTip;
        // The search dialog it opens; its initial text is the typed text at that moment.
        SearchPickDialogArgs search;
    };

    using Search = std::function<QCoro::Task<Rows>(QString text)>;
    // The related-entity picker and the article picker.
    static Setup relatedSetup(Search search);
    static Setup referenceSetup(Search search);

    EntityTabPicker(Setup setup, const QString &text, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QToolButton *button() const { return m_button; }
    // The single-shot pause after typing (tests shorten it).
    QTimer *timer() const { return m_timer; }
    QString text() const;
    // Shows `text` without counting as typing.
    void setText(const QString &text);
    bool searching() const { return m_searching; }
    void setLocked(bool locked);

    // Cancels a pending pause and starts a new one when `text` has 3 characters or more.
    void schedule(const QString &text);
    void cancel();
    // Opens the search unless one is open: none when nothing was picked, when one is already
    // open or when the text is too short (then the snack bar says so).
    QCoro::Task<std::optional<Row>> pick();

Q_SIGNALS:
    // The operator changed the text (not setText).
    void edited(const QString &text);
    // The pause after typing ran out.
    void pauseElapsed();
    void searchPressed();

private:
    Setup m_setup;
    QLineEdit *m_field = nullptr;
    QToolButton *m_button = nullptr;
    QTimer *m_timer = nullptr;
    bool m_searching = false;
};
