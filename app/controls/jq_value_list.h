#pragma once

#include "controls/value_list_dialog.h"
#include "platform/app_export.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;

// What a form field shows around its content.
struct JqFieldDecoration
{
    QString labelText;
    QString hintText;
    QIcon prefixIcon;
    // Shown at the end instead of the drop-down arrow when given.
    QIcon suffixIcon;
    bool dense = false;
};

// A form field whose value is picked from a list: a tap opens a dialog with every choice and,
// when searchable, a filter box that ignores case and Portuguese accents. Values are QVariants;
// an invalid QVariant is "no value". Without an onChanged callback the field is disabled.
//
// Like any form field it keeps its value and its validation error: the validator runs only
// when the enclosing form calls validate(), never on a change.
class APP_EXPORT JqValueList : public QAbstractButton
{
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QVariant &)>;
    // Returns the error text, or nullopt when the value is valid.
    using Validator = std::function<std::optional<QString>(const QVariant &)>;

    struct Options
    {
        bool searchable = true;
        Validator validator;
    };

    JqValueList(JqFieldDecoration decoration, QVariant initialValue, QList<JqValueListItem> items, OnChanged onChanged,
                Options options, QWidget *parent = nullptr);
    JqValueList(JqFieldDecoration decoration, QVariant initialValue, QList<JqValueListItem> items, OnChanged onChanged,
                QWidget *parent = nullptr);

    QVariant value() const { return m_value; }
    QVariant initialValue() const { return m_initialValue; }
    std::optional<QString> errorText() const { return m_errorText; }
    QList<JqValueListItem> items() const { return m_items; }
    JqFieldDecoration decoration() const { return m_decoration; }
    bool searchable() const { return m_options.searchable; }
    // Text shown in the field: the selected item's label, empty when no item has the value.
    QString displayedText() const;

    // The caller's new construction values. A different initial value replaces the current
    // value without calling onChanged; an equal one keeps whatever was chosen since.
    void setInitialValue(const QVariant &initialValue);
    void setItems(QList<JqValueListItem> items);
    void setDecoration(JqFieldDecoration decoration);
    void setOnChanged(OnChanged onChanged);

    // Form handling: runs the validator and shows its error; true when valid.
    bool validate();
    // Back to the initial value, without an error.
    void reset();

    // The dialog while it is open (tests and the enclosing screen may look at it).
    ValueListDialog *openDialog() const { return m_dialog; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Tells the enclosing form that the value changed.
    void fieldChanged(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QCoro::Task<void> choose();
    void refresh();
    void updateElidedText();
    std::optional<qsizetype> selectedIndex() const;
    QRect boxRect() const;

    JqFieldDecoration m_decoration;
    QVariant m_initialValue;
    QVariant m_value;
    QList<JqValueListItem> m_items;
    OnChanged m_onChanged;
    Options m_options;
    std::optional<QString> m_errorText;
    QPointer<ValueListDialog> m_dialog;

    QLabel *m_prefix = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_content = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_error = nullptr;
};
