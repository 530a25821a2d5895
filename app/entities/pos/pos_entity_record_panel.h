#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

// The record form of the point-of-sale customer editor (tab 0): four groups of fields, the
// drop-down lists and the check boxes. It holds what is typed and chosen; the editor runs
// the reads and the save.
class APP_EXPORT PosEntityRecordPanel : public QWidget
{
    Q_OBJECT
public:
    // `label` gives the editor's words for a key.
    PosEntityRecordPanel(const Row &record, bool isNew, std::function<QString(QString)> label,
                         QWidget *parent = nullptr);

    QString text(const QString &field) const;
    void setText(const QString &field, const QString &text);
    // The 32 fields as they stand.
    Row texts() const;
    QString type() const { return m_type; }
    bool active() const;
    bool isPrivate() const;

    // The list of a coded field ("Pais", "Estado", ...; "Tipo_Entidade" for the types).
    void setList(const QString &field, QList<LookupValue> items);
    QList<LookupValue> list(const QString &field) const { return m_lists.value(field); }

    void setSaving(bool saving);
    void setLookupsLoading(bool loading);
    // Empty: no error. Shown under the tax id.
    void setTaxIdError(const QString &error);
    void setCheckingTaxId(bool checking);
    // Marks the required fields left blank; true when none is.
    bool validate();

    QLineEdit *taxIdInput() const { return m_taxId; }

Q_SIGNALS:
    void countryChosen();
    void stateChosen();
    // The refresh button of a coded field.
    void reloadRequested(const QString &field);
    void privateTicked();
    void taxIdEdited();
    void taxIdLeft();
    void postalEdited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *group(const QList<QList<QWidget *>> &lines);
    QWidget *input(const QString &field, const QString &label, int width, bool multiLine = false);
    QWidget *lookup(const QString &field, const QString &label, int width);
    QWidget *colorBox();
    QWidget *typeBox();
    void rebuild(const QString &field);
    void choose(const QString &field, int index);
    void refreshRegistrations();
    void refreshNote(const QString &field);

    Row m_record;
    bool m_isNew = false;
    std::function<QString(QString)> m_label;
    Row m_codes; // coded fields without a text box
    QString m_type;
    bool m_saving = false;
    bool m_lookupsLoading = false;
    QHash<QString, QLineEdit *> m_lines;
    QPlainTextEdit *m_notes = nullptr;
    QHash<QString, QLabel *> m_hints;
    QHash<QString, QComboBox *> m_combos;
    QHash<QString, QToolButton *> m_refresh;
    QHash<QString, QList<LookupValue>> m_lists;
    QLineEdit *m_taxId = nullptr;
    QProgressBar *m_taxIdBusy = nullptr;
    QString m_taxIdError;
    QCheckBox *m_active = nullptr;
    QCheckBox *m_private = nullptr;
    QComboBox *m_color = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QList<QWidget *> m_brazilOnly;
};
