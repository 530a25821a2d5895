#pragma once

#include "office/catalogue/catalog_item_draft.h"
#include "platform/app_export.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class JqValueList;
class CatalogColourField;
struct CatalogFieldSpec;

// The fields of one tab of the item editor ("Ficha", "Complemento" or "Comissões"), built from
// the field table: its panels, two side by side from 980 pixels wide, one under the other below.
// Edits go out as signals; the page keeps the draft.
class APP_EXPORT CatalogFormTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int twoColumnWidth = 980;
    static constexpr int panelGap = 12;

    CatalogFormTab(int tab, const CatalogItemDraft &draft, bool isNew, QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    // Offers each value-list field its list with the draft's present code.
    void setLists(const QList<QList<LookupValue>> &lists, const CatalogItemDraft &draft);
    // While saving, the lists, the order list, the check boxes and the swatch are disabled.
    void setSaving(bool saving);
    // "Obrigatório" under each required field of this tab that is blank in `draft`; true when none.
    bool checkRequired(const CatalogItemDraft &draft);
    // The fields of this tab that can be typed in: a value that is not a number, has too many
    // decimals, is negative (stock on hand may be), a percentage above 100, a maximum below its
    // minimum, or a text longer than the back end keeps (FieldRules::textLimit) is marked at its
    // field with the reason beside it; true when none is.
    bool checkNumbers(const CatalogItemDraft &draft);
    // Columns the panels stand in now.
    int columns() const { return m_columns; }
    QWidget *fieldWidget(const QString &name) const { return m_widgets.value(name); }
    QLabel *requiredLabel(const QString &name) const { return m_required.value(name); }

Q_SIGNALS:
    void textEdited(const QString &name, const QString &text);
    void flagToggled(const QString &name, bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildField(const CatalogFieldSpec &field, const CatalogItemDraft &draft, bool isNew, QWidget *panel);
    void arrange(int width);

    int m_tab = 0;
    int m_columns = 0;
    bool m_saving = false;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_panels;
    QHash<QString, QWidget *> m_widgets;
    QHash<QString, QLabel *> m_required;
    QHash<QString, int> m_numberDecimals; // typed number fields and their decimals (-1: any)
    QSet<QString> m_touched;              // fields whose text changed since the tab was built
    QHash<QString, JqValueList *> m_lists;  // by field name: value lists and the order list
    QHash<QString, int> m_listIndex;         // the list each value-list field shows
    QList<QCheckBox *> m_checks;
    QList<CatalogColourField *> m_colours;
};
