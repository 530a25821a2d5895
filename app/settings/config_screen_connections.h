#pragma once

#include "core/settings/api_configuration.h"
#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "settings/config_screen_section.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// What stands in the way of saving the connections.
enum class ConnectionsProblem { descriptionRequired, descriptionTooLong, serverRequired, serverOnly };

// The connection list as edited: exactly one entry, the selected one, is being edited through
// the two texts; the others stay as listed until they are selected.
struct APP_EXPORT ConnectionsDraft
{
    static constexpr qsizetype maxDescription = 15;

    QList<ApiConfiguration> apis;
    std::optional<QString> selectedApiId;
    QString description;
    QString server;
    TestCountry testCountry = TestCountry::automatic;

    bool operator==(const ConnectionsDraft &) const = default;

    // The entry the two texts make; it always goes over HTTPS.
    ApiConfiguration editedEntry() const;
    // The list with the edited entry in place (appended when its id is not listed).
    QList<ApiConfiguration> editedList() const;
    // The selected entry of the edited list, else its first.
    ApiConfiguration activeEntry() const;
    // Selects `id` (else the first entry) and fills the texts from it; `keepEdits` first
    // puts the texts into the list.
    void select(const QString &id, bool keepEdits);
    void add();
    void remove(const QString &id);

    std::optional<ConnectionsProblem> descriptionProblem() const;
    std::optional<ConnectionsProblem> serverProblem() const;
    // The address the edited entry will be reached at.
    QString preview() const;
};

// The first settings section: the back-end connections, the active one and the test country.
class APP_EXPORT ConfigScreenConnections : public ConfigScreenSection
{
    Q_OBJECT
public:
    explicit ConfigScreenConnections(QWidget *parent = nullptr);

    void load(const ConnectionsDraft &draft); // fills the widgets, emits nothing
    ConnectionsDraft draft() const { return m_draft; }
    // Texts of what blocks saving; empty: may be saved.
    QStringList problems() const;
    // Shows each problem under its field until the next check; the first field in error.
    QWidget *showProblems();

    void retranslate(const ConfigScreenTexts &texts) override;

private:
    void refresh();
    void change(const std::function<void(ConnectionsDraft &)> &edit);
    std::optional<QString> problemText(std::optional<ConnectionsProblem> problem) const;

    ConnectionsDraft m_draft;
    ConfigScreenTexts m_texts;
    std::optional<ConnectionsProblem> m_descriptionError;
    std::optional<ConnectionsProblem> m_serverError;

    QLabel *m_savedApisLabel = nullptr;
    QLabel *m_singleApiLabel = nullptr;
    QWidget *m_activeApiRow = nullptr;
    QLabel *m_activeApiLabel = nullptr;
    QComboBox *m_activeApiBox = nullptr;
    QPushButton *m_addApiButton = nullptr;
    QToolButton *m_deleteApiButton = nullptr;
    QLabel *m_apiNameLabel = nullptr;
    QLineEdit *m_descriptionEdit = nullptr;
    QLabel *m_descriptionErrorLabel = nullptr;
    QLabel *m_charactersLabel = nullptr;
    QLabel *m_apiServerLabel = nullptr;
    QLineEdit *m_serverEdit = nullptr;
    QLabel *m_serverErrorLabel = nullptr;
    QCheckBox *m_httpsSwitch = nullptr;
    QLabel *m_httpsNote = nullptr;
    QLabel *m_willUseLabel = nullptr;
    QLabel *m_testCountryLabel = nullptr;
    QComboBox *m_testCountryBox = nullptr;
    QLabel *m_testCountryHelp = nullptr;
};
