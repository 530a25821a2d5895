#pragma once

#include "controls/lookup_value.h"
#include "entities/office/entity_form_record.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class JqValueList;
class QBoxLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The record tab "Ficha" of the office customer/supplier editor: identity, contact, address
// and commercial groups over a draft of the 37 texts and the three choices. It holds what is
// typed and chosen; the editor runs the reads and the save.
class APP_EXPORT EntityFormFicha : public QWidget
{
    Q_OBJECT
public:
    // `opened` is the row as the record was opened (for the notes on emptied fields).
    EntityFormFicha(const Row &opened, bool isNew, QWidget *parent = nullptr);

    EntityFormRecord::EntityFichaDraft draft() const { return m_draft; }
    QString text(const QString &field) const { return m_draft.texts.value(field); }
    // Writes a text as if typed there.
    void setText(const QString &field, const QString &text);
    // Chooses `code` in the value list of `field` ("" for none), as the operator would.
    void choose(const QString &field, const QString &code);

    // The list of a lookup field, or "Tipo_Entidade" for the types.
    void setList(const QString &field, QList<LookupValue> items);
    QList<LookupValue> list(const QString &field) const { return m_lists.value(field); }
    // What a lookup field offers now.
    QList<LookupValue> offered(const QString &field) const;

    void setSaving(bool saving);
    void setLookupsLoading(bool loading);
    // Marks the required fields left blank and the typed values that break their rule (a
    // sentence beside each); true when none is.
    bool validate();

Q_SIGNALS:
    void countryChosen();
    void stateChosen();
    // A refresh button: "Estado", "Municipio", or another field for every list.
    void reloadRequested(const QString &field);
    void privateTicked();
    // The entity's type changed (customer or supplier).
    void typeChosen();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Field
    {
        QWidget *holder = nullptr;
        int width = 0;
    };
    QFrame *group(const QString &objectName, const QList<QWidget *> &fields);
    QWidget *input(const QString &field, const QString &label, int width, int maxLength = 0, int lines = 1);
    QWidget *lookup(const QString &field, const QString &label, int width, bool listIcon = false);
    QWidget *valueList(const QString &field, const QString &label, int width);
    QWidget *boolBox(const QString &objectName, const QString &label, bool checked);
    QWidget *holder(const QString &label, int width);
    QLabel *hint(const QString &field, QWidget *holder);
    void rebuild(const QString &field);
    void refreshNote(const QString &field);
    void refreshBrazil();
    void relayout();

    Row m_opened;
    bool m_isNew = false;
    EntityFormRecord::EntityFichaDraft m_draft;
    bool m_saving = false;
    bool m_lookupsLoading = false;
    QHash<QString, QList<LookupValue>> m_lists;
    QHash<QString, QLineEdit *> m_lines;
    QPlainTextEdit *m_notes = nullptr;
    QHash<QString, JqValueList *> m_choices;
    QHash<QString, QToolButton *> m_refresh;
    QHash<QString, QLabel *> m_hints;
    QCheckBox *m_active = nullptr;
    QCheckBox *m_private = nullptr;
    QList<QWidget *> m_brazilOnly;
    QList<QWidget *> m_savingOff;
    QHash<QWidget *, QList<Field>> m_groupFields;
    QList<QFrame *> m_groups;
    QBoxLayout *m_firstRow = nullptr;
    QBoxLayout *m_secondRow = nullptr;
};
