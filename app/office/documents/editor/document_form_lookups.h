#pragma once

#include "controls/lookup_value.h"
#include "office/documents/editor/document_form_lookup_lists.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class DocumentFormDialogState;

// The editor's value lists with the series of the current type, the company header and the
// entity's addresses. It lives and dies with its state, which signals its changes
// (lookupsChanged, addressesChanged); an answer that arrives after the state is gone is dropped.
class APP_EXPORT DocumentFormLookups
{
public:
    explicit DocumentFormLookups(DocumentFormDialogState &state);
    DocumentFormLookups(const DocumentFormLookups &) = delete;
    DocumentFormLookups &operator=(const DocumentFormLookups &) = delete;

    const DocumentFormLookupLists &lists() const { return m_lists; }
    bool loaded() const { return m_loaded; }
    // None until the value lists arrived; then the header, maybe empty.
    const std::optional<QString> &companyHeader() const { return m_companyHeader; }
    const QList<LookupValue> &entityAddresses() const { return m_entityAddresses; }
    const QMap<QString, QString> &addressTexts() const { return m_addressTexts; }

    // Value lists one after the other, then all at once, with the company header.
    QCoro::Task<void> loadLookups();
    // The addresses of `entity` and their one-line texts.
    QCoro::Task<void> loadAddresses(QString entity);
    // The series of the current type; keeps the chosen series when the list holds it.
    // Throws what the request threw, leaving the list and the series as they were.
    QCoro::Task<void> reloadSeriesForType();

    // The value list of `rows`: one item per code, ignoring case, the first winning.
    static QList<LookupValue> parseLookup(const Rows &rows, const QStringList &codes, const QStringList &labels);
    // Series labelled by their code, then their description.
    static QList<LookupValue> seriesItems(const QList<LookupValue> &items);

private:
    // The steps after each load's answer, kept out of the coroutines.
    void applyLookups(const QList<Rows> &replies, const QString &askedType);
    void applyAddresses(const std::optional<Rows> &rows);
    void applySeries(const Rows &rows, const QString &remembered);

    DocumentFormDialogState &m_state;
    DocumentFormLookupLists m_lists;
    bool m_loaded = false;
    std::optional<QString> m_companyHeader;
    QList<LookupValue> m_entityAddresses;
    QMap<QString, QString> m_addressTexts;
};
