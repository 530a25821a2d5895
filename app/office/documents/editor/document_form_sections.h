#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class DocumentFormDialogState;

// The lists that hang off the document, each loaded by its action with its own error line,
// and the tab on show. It lives and dies with its state, which signals its changes
// (sectionChanged, errorsChanged, selectedTabChanged).
class APP_EXPORT DocumentFormSections
{
public:
    // The lists of the document that the editor loads, by their actions.
    static const QStringList &sectionActions();

    explicit DocumentFormSections(DocumentFormDialogState &state);
    DocumentFormSections(const DocumentFormSections &) = delete;
    DocumentFormSections &operator=(const DocumentFormSections &) = delete;

    // Rows of one of sectionActions().
    Rows section(const QString &action) const { return m_sections.value(action); }
    // Section loads whose last attempt failed: action and message, in the order they failed.
    const QList<std::pair<QString, QString>> &sectionErrors() const { return m_sectionErrors; }
    // One list of the document; a failure becomes that section's error line.
    QCoro::Task<void> loadSection(QString action);

    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);

private:
    void applySection(const QString &action, Rows rows);
    void setSectionError(const QString &action, const std::optional<QString> &message);

    DocumentFormDialogState &m_state;
    QMap<QString, Rows> m_sections;
    QList<std::pair<QString, QString>> m_sectionErrors;
    int m_selectedTab = 0;
};
