#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class DocumentFormDialogState;
class JqValueList;
class QLabel;

// What a value-list input of the editor edits: the field, its label, where its list comes
// from (read again whenever the lists change), the width, and what runs after a choice.
struct DocumentLookupSpec
{
    QString field;
    QString label;
    std::function<QList<LookupValue>()> values;
    int width = 0; // 0: the widest the screen allows
    std::function<void()> onChangedExtra;
    bool readOnly = false;
    // The list as it is, without the current code added (the load address when editable).
    bool offerListUnchanged = false;
    // An item with an empty code stands for an empty field (the list's "none" item).
    bool emptyCodeIsItem = false;
};

// A value-list input bound to one field: read-only, a box with the label of the current
// code ("Sem descrição" when none fits); editable, a list of the codes, off while a write runs.
class APP_EXPORT DocumentLookupInput : public QWidget
{
    Q_OBJECT
public:
    DocumentLookupInput(DocumentFormDialogState *state, DocumentLookupSpec spec, QWidget *parent = nullptr);

    const DocumentLookupSpec &spec() const { return m_spec; }
    // The items offered now (code and label).
    QList<LookupValue> offered() const;
    // The text shown: the current item's label.
    QString shownText() const;
    // The list of an editable input; none when read-only.
    JqValueList *valueList() const { return m_list; }
    QLabel *readOnlyBox() const { return m_box; }

    void fitTo(int screenWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void choose(const QVariant &value);

    QPointer<DocumentFormDialogState> m_state;
    DocumentLookupSpec m_spec;
    JqValueList *m_list = nullptr;
    QLabel *m_box = nullptr;
};
