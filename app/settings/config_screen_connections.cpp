/*
 * Edits a list of API server entries through one pair of text fields, plus a test country choice.
 * ConnectionsDraft holds the list, the selected id and the raw text of the two fields; that text
 * joins the list only when editedList() builds a merged copy. Edits made in the widgets go through
 * change(), which alters the draft, redraws the section from it and then emits edited(). load()
 * must supply a draft and retranslate() the texts for the section to show real content. Error
 * messages are held apart from the draft and appear once showProblems() has run the checks.
 */
#include "settings/config_screen_connections.h"

#include "core/settings/api_connection.h"
#include "core/settings/app_config.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Builds the entry from the field text alone, without looking at the stored one in apis. With
// nothing selected it takes the id "api_1", and a name of only spaces becomes "POS", so a blank
// name has to be caught by descriptionProblem() and cannot be seen in the result.
ApiConfiguration ConnectionsDraft::editedEntry() const
{
    const QString trimmed = description.trimmed();
    ApiConfiguration entry;
    entry.id = selectedApiId.value_or(QStringLiteral("api_1"));
    entry.description = trimmed.isEmpty() ? QStringLiteral("POS") : trimmed;
    entry.server = server.trimmed();
    entry.useHttps = true;
    return entry.normalized(selectedApiId);
}

// Returns the saved list with the field text merged in, leaving the draft itself unchanged. The
// edited entry keeps its place when its id is already in apis and goes to the end otherwise, so
// the result holds at least one entry even when apis is empty.
QList<ApiConfiguration> ConnectionsDraft::editedList() const
{
    const ApiConfiguration edited = editedEntry();
    QList<ApiConfiguration> list;
    bool replaced = false;
    for (const ApiConfiguration &entry : apis) {
        // There is no break after a match: if several entries share the edited id, all of them are
        // replaced by the edited one.
        if (entry.id == edited.id) {
            list.append(edited);
            replaced = true;
        } else {
            list.append(entry.normalized());
        }
    }
    if (!replaced) {
        list.append(edited);
    }
    return list;
}

ApiConfiguration ConnectionsDraft::activeEntry() const
{
    const QList<ApiConfiguration> list = editedList();
    for (const ApiConfiguration &entry : list) {
        if (selectedApiId && entry.id == *selectedApiId) {
            return entry;
        }
    }
    // Reached when nothing is selected or the id is not in the list. constFirst() needs a
    // non-empty list, which editedList() guarantees.
    return list.constFirst();
}

// Makes another entry current and copies its name and server into the fields. With keepEdits the
// text typed for the previous entry is first merged into the list; without it that text is
// dropped, which suits callers that have already merged it. An id that is not found selects the
// first entry.
void ConnectionsDraft::select(const QString &id, bool keepEdits)
{
    QList<ApiConfiguration> base;
    if (keepEdits) {
        base = editedList();
    } else {
        for (const ApiConfiguration &entry : apis) {
            base.append(entry.normalized());
        }
    }
    // Only possible without keepEdits and with no saved entries; the draft then stays as it was.
    if (base.isEmpty()) {
        return;
    }
    ApiConfiguration chosen = base.constFirst();
    for (const ApiConfiguration &entry : base) {
        if (entry.id == id) {
            chosen = entry;
            break;
        }
    }
    // The list, the id and the field text change together. If the id moved on without the fields,
    // the next editedList() would write the old entry's text over the newly chosen one.
    apis = base;
    selectedApiId = chosen.id;
    description = chosen.description;
    server = chosen.server;
}

// Starts from editedList(), so text typed for the current entry is kept when the new one takes
// over the fields.
void ConnectionsDraft::add()
{
    QList<ApiConfiguration> base = editedList();
    const auto taken = [&base](const QString &id) {
        return std::any_of(base.cbegin(), base.cend(), [&id](const ApiConfiguration &entry) { return entry.id == id; });
    };
    // Starts one past the list size and climbs until the id is free, since removals leave gaps.
    // With api_1 and api_3 the size is 2, so api_3 is tried first, found taken, and the new entry
    // becomes api_4.
    qsizetype n = base.size() + 1;
    while (taken(QStringLiteral("api_%1").arg(n))) {
        ++n;
    }
    ApiConfiguration added;
    added.id = QStringLiteral("api_%1").arg(n);
    added.description = QStringLiteral("API %1").arg(n);
    added.server = ApiConfiguration::defaultServer();
    added.useHttps = true;
    base.append(added.normalized());
    apis = base;
    // The typed text is already in base, so there is nothing left for select() to merge.
    select(added.id, false);
}

// Removes the entries with this id and selects the first one left. Text typed for the selected
// entry survives if a different entry is removed. The last remaining entry cannot be removed.
void ConnectionsDraft::remove(const QString &id)
{
    if (apis.size() < 2) {
        return;
    }
    QList<ApiConfiguration> base = editedList();
    base.removeIf([&id](const ApiConfiguration &entry) { return entry.id == id; });
    if (base.isEmpty()) {
        // Every entry had that id: keep the list rather than leave nothing to select.
        return;
    }
    apis = base;
    select(base.constFirst().id, false);
}

// Checks the text as typed, not editedEntry(), which would already have turned a blank name into
// "POS". Surrounding spaces do not count towards the limit.
std::optional<ConnectionsProblem> ConnectionsDraft::descriptionProblem() const
{
    const QString trimmed = description.trimmed();
    if (trimmed.isEmpty()) {
        return ConnectionsProblem::descriptionRequired;
    }
    if (trimmed.size() > maxDescription) {
        return ConnectionsProblem::descriptionTooLong;
    }
    return std::nullopt;
}

// Looks at what remains after normalizing, so a "://" is reported only if normalizeServer() leaves
// it in the text.
std::optional<ConnectionsProblem> ConnectionsDraft::serverProblem() const
{
    const QString normalized = ApiConfiguration::normalizeServer(server);
    if (normalized.isEmpty()) {
        return ConnectionsProblem::serverRequired;
    }
    if (normalized.contains(QStringLiteral("://"))) {
        return ConnectionsProblem::serverOnly;
    }
    return std::nullopt;
}

// Fills in the default server on a local copy when the entry has none, so the line shows a
// complete address while the draft keeps the field as typed.
QString ConnectionsDraft::preview() const
{
    ApiConfiguration entry = editedEntry();
    if (entry.server.isEmpty()) {
        entry.server = ApiConfiguration::defaultServer();
    }
    // The address the sign-in will reach for the stored entry.
    return QStringLiteral("https://") + ApiConnection::normalizeServer(entry.server) + QStringLiteral("/service.asmx");
}

namespace {
// The label starts hidden and takes no space until refresh() has an error to put in it.
QLabel *configConnectionsErrorLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    KivoStyle::setKind(label, KivoStyle::Kind::errorText);
    label->setVisible(false);
    return label;
}
} // namespace

// Builds the widgets and connects them, leaving their wording to retranslate() and their values to
// refresh(). Signals that only the user can trigger are used, activated and textEdited, so
// refresh() can set the widgets from within change() without starting another edit.
ConfigScreenConnections::ConfigScreenConnections(QWidget *parent)
    : ConfigScreenSection(QStringLiteral("connectionsSection"), parent)
{
    QVBoxLayout *layout = body();
    m_savedApisLabel = new QLabel(this);
    m_savedApisLabel->setObjectName(QStringLiteral("savedApisLabel"));
    layout->addWidget(m_savedApisLabel);
    m_singleApiLabel = new QLabel(this);
    m_singleApiLabel->setObjectName(QStringLiteral("singleApiLabel"));
    m_singleApiLabel->setWordWrap(true);
    layout->addWidget(m_singleApiLabel);

    m_activeApiRow = new QWidget(this);
    auto *activeLayout = new QVBoxLayout(m_activeApiRow);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    m_activeApiLabel = new QLabel(m_activeApiRow);
    activeLayout->addWidget(m_activeApiLabel);
    m_activeApiBox = new QComboBox(m_activeApiRow);
    m_activeApiBox->setObjectName(QStringLiteral("activeApiSelector"));
    m_activeApiLabel->setBuddy(m_activeApiBox);
    activeLayout->addWidget(m_activeApiBox);
    layout->addWidget(m_activeApiRow);
    connect(m_activeApiBox, &QComboBox::activated, this, [this](int index) {
        // The id is copied out before the edit because refresh() clears the box and its item data.
        const QString id = m_activeApiBox->itemData(index).toString();
        change([&id](ConnectionsDraft &draft) { draft.select(id, true); });
    });

    auto *buttons = new QHBoxLayout;
    m_addApiButton = new QPushButton(this);
    m_addApiButton->setObjectName(QStringLiteral("addApiButton"));
    m_addApiButton->setIcon(KivoIcons::add(KivoStyle::primary()));
    KivoStyle::setKind(m_addApiButton, KivoStyle::Kind::outlinedButton);
    buttons->addWidget(m_addApiButton);
    m_deleteApiButton = new QToolButton(this);
    m_deleteApiButton->setObjectName(QStringLiteral("deleteApiButton"));
    m_deleteApiButton->setIcon(KivoIcons::bin(KivoStyle::error()));
    m_deleteApiButton->setIconSize(QSize(22, 22));
    KivoStyle::setKind(m_deleteApiButton, KivoStyle::Kind::iconButton);
    buttons->addWidget(m_deleteApiButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_addApiButton, &QPushButton::clicked, this, [this] { change([](ConnectionsDraft &draft) { draft.add(); }); });
    connect(m_deleteApiButton, &QToolButton::clicked, this, [this] {
        change([](ConnectionsDraft &draft) { draft.remove(draft.selectedApiId.value_or(QString())); });
    });

    m_apiNameLabel = new QLabel(this);
    layout->addWidget(m_apiNameLabel);
    m_descriptionEdit = new QLineEdit(this);
    m_descriptionEdit->setObjectName(QStringLiteral("apiNameField"));
    // Limits what can be typed; a longer name can still arrive through load(), which is why
    // descriptionProblem() checks the length too.
    m_descriptionEdit->setMaxLength(int(ConnectionsDraft::maxDescription));
    m_apiNameLabel->setBuddy(m_descriptionEdit);
    layout->addWidget(m_descriptionEdit);
    m_descriptionErrorLabel = configConnectionsErrorLabel(this, QStringLiteral("apiNameError"));
    layout->addWidget(m_descriptionErrorLabel);
    m_charactersLabel = new QLabel(this);
    m_charactersLabel->setObjectName(QStringLiteral("apiNameCounter"));
    m_charactersLabel->setAlignment(Qt::AlignRight);
    layout->addWidget(m_charactersLabel);
    connect(m_descriptionEdit, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&text](ConnectionsDraft &draft) { draft.description = text; }); });

    m_apiServerLabel = new QLabel(this);
    layout->addWidget(m_apiServerLabel);
    m_serverEdit = new QLineEdit(this);
    m_serverEdit->setObjectName(QStringLiteral("apiServerField"));
    m_serverEdit->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    m_apiServerLabel->setBuddy(m_serverEdit);
    layout->addWidget(m_serverEdit);
    m_serverErrorLabel = configConnectionsErrorLabel(this, QStringLiteral("apiServerError"));
    layout->addWidget(m_serverErrorLabel);
    connect(m_serverEdit, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&text](ConnectionsDraft &draft) { draft.server = text; }); });

    // The client only speaks HTTPS: the switch shows it and cannot be changed, and a line says
    // why. A stored "off" is still read, and changes nothing.
    m_httpsSwitch = new ToggleSwitch(this);
    m_httpsSwitch->setObjectName(QStringLiteral("useHttpsSwitch"));
    m_httpsSwitch->setChecked(true);
    m_httpsSwitch->setEnabled(false);
    layout->addWidget(m_httpsSwitch);
    m_httpsNote = new QLabel(this);
    m_httpsNote->setObjectName(QStringLiteral("httpsAlwaysOnNote"));
    m_httpsNote->setWordWrap(true);
    layout->addWidget(m_httpsNote);
    m_willUseLabel = new QLabel(this);
    m_willUseLabel->setObjectName(QStringLiteral("apiPreview"));
    m_willUseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_willUseLabel);

    m_testCountryLabel = new QLabel(this);
    layout->addWidget(m_testCountryLabel);
    m_testCountryBox = new QComboBox(this);
    m_testCountryBox->setObjectName(QStringLiteral("testCountrySelector"));
    for (std::size_t i = 0; i < enumCount<TestCountry>(); ++i) {
        // Items are added in enum order with the enum name as data and no text. retranslate()
        // fills in the text by position, so this order must not change on its own.
        m_testCountryBox->addItem(QString(), enumName(static_cast<TestCountry>(i)));
    }
    m_testCountryLabel->setBuddy(m_testCountryBox);
    layout->addWidget(m_testCountryBox);
    connect(m_testCountryBox, &QComboBox::activated, this, [this](int index) {
        const TestCountry country =
            enumFromName<TestCountry>(m_testCountryBox->itemData(index).toString()).value_or(TestCountry::automatic);
        change([country](ConnectionsDraft &draft) { draft.testCountry = country; });
    });
    m_testCountryHelp = new QLabel(this);
    m_testCountryHelp->setWordWrap(true);
    layout->addWidget(m_testCountryHelp);
}

// Replaces the draft and clears old error messages. It does not emit edited(), so loading is not
// announced as an edit by the operator.
void ConfigScreenConnections::load(const ConnectionsDraft &draft)
{
    m_draft = draft;
    m_descriptionError.reset();
    m_serverError.reset();
    refresh();
}

// The common path for edits from the widgets. The signal comes last, so a listener that reads the
// section finds the new draft and the redrawn widgets. The checks are not run again here, so a
// message already on screen stays while the operator types.
void ConfigScreenConnections::change(const std::function<void(ConnectionsDraft &)> &edit)
{
    edit(m_draft);
    refresh();
    Q_EMIT edited();
}

std::optional<QString> ConfigScreenConnections::problemText(std::optional<ConnectionsProblem> problem) const
{
    if (!problem) {
        return std::nullopt;
    }
    switch (*problem) {
    case ConnectionsProblem::descriptionRequired:
        return m_texts.text(QStringLiteral("descriptionRequired"));
    case ConnectionsProblem::descriptionTooLong:
        return m_texts.text(QStringLiteral("maxCharacters"));
    case ConnectionsProblem::serverRequired:
        return m_texts.text(QStringLiteral("serverRequired"));
    case ConnectionsProblem::serverOnly:
        return m_texts.text(QStringLiteral("serverOnly"));
    }
    return std::nullopt;
}

// Checks the draft as it is now and returns the messages, name first and server second, without
// changing what is on screen.
QStringList ConfigScreenConnections::problems() const
{
    QStringList out;
    for (const std::optional<ConnectionsProblem> &problem : {m_draft.descriptionProblem(), m_draft.serverProblem()}) {
        if (const std::optional<QString> text = problemText(problem)) {
            out.append(*text);
        }
    }
    return out;
}

// Runs both checks, shows or clears both messages, and returns the topmost field with a problem,
// or nullptr when there is none.
QWidget *ConfigScreenConnections::showProblems()
{
    m_descriptionError = m_draft.descriptionProblem();
    m_serverError = m_draft.serverProblem();
    refresh();
    if (m_descriptionError) {
        return m_descriptionEdit;
    }
    if (m_serverError) {
        return m_serverEdit;
    }
    return nullptr;
}

void ConfigScreenConnections::retranslate(const ConfigScreenTexts &texts)
{
    // Stored before anything else because refresh() and problemText() look up their wording in
    // m_texts.
    m_texts = texts;
    setHeading(texts.text(QStringLiteral("apiSection")));
    m_activeApiLabel->setText(texts.text(QStringLiteral("activeApi")));
    m_singleApiLabel->setText(texts.text(QStringLiteral("singleApi")));
    m_addApiButton->setText(texts.text(QStringLiteral("addApi")));
    m_deleteApiButton->setToolTip(texts.text(QStringLiteral("deleteApi")));
    m_apiNameLabel->setText(texts.text(QStringLiteral("apiName")));
    m_apiServerLabel->setText(texts.text(QStringLiteral("apiServer")));
    m_httpsSwitch->setText(texts.text(QStringLiteral("useHttps")));
    m_httpsNote->setText(texts.text(QStringLiteral("httpsAlwaysOn")));
    m_testCountryLabel->setText(texts.text(QStringLiteral("testCountry")));
    // Must hold one key for each TestCountry value, in enum order: the loop below indexes it by
    // the number of items in the box.
    static const char *const countryKeys[] = {"testCountryAutomatic", "testCountryPortugal", "testCountryBrazil"};
    for (int i = 0; i < m_testCountryBox->count(); ++i) {
        m_testCountryBox->setItemText(i, texts.text(QString::fromLatin1(countryKeys[i])));
    }
    m_testCountryHelp->setText(texts.text(QStringLiteral("testCountryHelp")));
    // Texts with values in them, such as the count, the character counter, the address and the
    // errors, are written only by refresh(), so it has to run again in the new language.
    refresh();
}

// Redraws the section from the draft and the two stored errors. It uses the merged list, so a name
// being typed shows up in the selector at once.
void ConfigScreenConnections::refresh()
{
    const QList<ApiConfiguration> apis = m_draft.editedList();
    m_savedApisLabel->setText(m_texts.text(QStringLiteral("savedApis"), {{QStringLiteral("count"), int(apis.size())}}));
    // Counts the saved entries, not the merged list, to match the test in remove(): the delete
    // button is enabled exactly when remove() would get past its size check.
    const bool several = m_draft.apis.size() >= 2;
    m_singleApiLabel->setVisible(!several);
    m_activeApiRow->setVisible(several);
    {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // steps from reaching listeners and ends with this scope.
        const QSignalBlocker blocker(m_activeApiBox);
        m_activeApiBox->clear();
        for (const ApiConfiguration &entry : apis) {
            const QString server = entry.normalizedServer();
            // The server is shown once when it is also the label: "POS" on srv1 reads "POS ·
            // srv1", while a label of "srv1" reads just "srv1".
            m_activeApiBox->addItem(entry.label() == server ? server : entry.label() + QStringLiteral(" · ") + server,
                                    entry.id);
        }
        // findData() gives -1 when the id is not in the list, which leaves the box with no current
        // item.
        m_activeApiBox->setCurrentIndex(m_activeApiBox->findData(m_draft.selectedApiId.value_or(QString())));
    }
    m_deleteApiButton->setEnabled(several);

    // setText() moves the cursor to the end and clears the undo history, so it is called only when
    // the text differs. Otherwise typing in the middle of the name would throw the cursor to the
    // end at each key.
    if (m_descriptionEdit->text() != m_draft.description) {
        m_descriptionEdit->setText(m_draft.description);
    }
    if (m_serverEdit->text() != m_draft.server) {
        m_serverEdit->setText(m_draft.server);
    }
    // Counts the raw text, spaces included, as the field's own limit does: " POS " shows 5 here,
    // while descriptionProblem() measures 3.
    m_charactersLabel->setText(
        m_texts.text(QStringLiteral("characters"), {{QStringLiteral("current"), int(m_draft.description.size())},
                                                     {QStringLiteral("max"), int(ConnectionsDraft::maxDescription)}}));
    const std::optional<QString> descriptionError = problemText(m_descriptionError);
    m_descriptionErrorLabel->setText(descriptionError.value_or(QString()));
    m_descriptionErrorLabel->setVisible(descriptionError.has_value());
    const std::optional<QString> serverError = problemText(m_serverError);
    m_serverErrorLabel->setText(serverError.value_or(QString()));
    m_serverErrorLabel->setVisible(serverError.has_value());
    m_willUseLabel->setText(m_texts.text(QStringLiteral("willUse"), {{QStringLiteral("url"), m_draft.preview()}}));
    // Passes the enum name, the same string the constructor stored as item data, so the choice
    // does not depend on the translated text.
    select(m_testCountryBox, enumName(m_draft.testCountry));
}
