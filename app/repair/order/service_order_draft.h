#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/field_rules.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the service-order sheet holds, apart from its widgets: the 18 field texts and the
// whole row of the last loaded order (plus the ticks and the pattern). The rules of loading,
// saving and the tax-id search live here, so they are checked without a screen.
struct APP_EXPORT ServiceOrderDraft
{
    // The 18 sheet fields, by back-end name, in sheet order.
    static const QStringList &fieldNames();
    // Shown but never edited on the sheet; the tax id is a search box, not a stored value.
    static const QStringList &readOnlyFields();
    // Kept by a save besides the order's own fields.
    static const QStringList &editableFields();
    static QString label(const QString &field);
    // The text of `field` as a save would keep it, checked against the most it keeps (the
    // repair form's bounds for the equipment, shorter ones for IMEI, Senha and Pin SIM).
    static FieldRules::Checked checkText(const QString &field, const QString &text);
    // The editable fields whose text is refused now, in sheet order.
    QList<std::pair<QString, FieldRules::Checked>> refusals() const;

    // Day/month/year for an ISO date or date-time; any other text unchanged.
    static QString displayDate(const QString &text);
    // dd/MM/yyyy with numbers of any length, as a whole; nothing when it is no real date.
    static std::optional<QDate> readDate(const QString &text);

    // The diagnosis date: `valid` false when the text is neither blank nor a date.
    struct DiagnosisDate
    {
        bool valid = true;
        std::optional<QDate> date;
    };
    DiagnosisDate diagnosisDate() const;

    // Fills every field from an order row; `values` becomes the whole row.
    static ServiceOrderDraft fromRow(const Row &row);
    // The "Order.Save" fields for `repair`, in the order the back end reads them.
    Row saveFields(const QString &repair) const;

    static bool ticked(const QString &value);
    bool isTicked(const QString &field) const { return ticked(values.value(field)); }

    QString text(const QString &field) const { return texts.value(field); }
    void setText(const QString &field, const QString &text) { texts.insert(field, text); }

    // Tax id without blanks, points and hyphens.
    static QString normalizeNif(const QString &text);
    static QString nifOf(const Row &entity);
    static QString entityCode(const Row &entity);
    static QString repairKey(const Row &row);
    // One line of the found-repairs list.
    static QString foundLine(const Row &row);

    // The dots of an unlock pattern: whole numbers 1 to 9, first occurrence only, in order.
    static QList<int> patternPoints(const QString &value);

    // The 12 general conditions with the company name put in, numbered for printing.
    static QStringList conditions(const QString &companyName);
    static QString conditionsVersion();

    Row texts;
    Row values;
};

// Collects the repairs of a tax-id search: one entry per repair (a later row replaces an
// earlier one), only the entity's rows of the session's company, highest repair first.
class APP_EXPORT ServiceOrderSearchMerge
{
public:
    explicit ServiceOrderSearchMerge(QString company) : m_company(std::move(company)) {}

    void add(const QString &entity, const Rows &rows);
    Rows result() const;

private:
    QString m_company;
    QStringList m_keys;
    QList<Row> m_rows;
};
