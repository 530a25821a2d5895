/*
 * Keeps the list of API servers on the configuration page and the test country. m_apis holds the
 * list as last committed, while the live text of the selected entry sits in m_descriptionText and
 * m_serverText; updatedApiConfigurations folds that text into a copy when the full list is needed.
 * Typing stores the text and calls refreshConnections, which redraws from state. Switching, adding
 * and deleting go through selectApi, which replaces the list and the text together.
 * buildConnectionsSection must run before retranslateConnections and refreshConnections, since
 * both use the widgets it creates.
 */
#include "pos/screen/config/config_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Shared by the input limit of the name field, the check in validateDescription and the maximum
// shown by the character counter, so that the three agree.
constexpr qsizetype kConfigScreenMaxDescription = 15;

// Starts hidden because there is no error yet; refreshConnections shows it once the matching error
// field holds a message. The parent owns the label, and the caller still has to add it to a
// layout.
QLabel *configScreenErrorLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: #b3261e;"));
    label->setVisible(false);
    return label;
}
}

// Builds the entry from the live form text, not from m_apis, so unsaved typing is included. It
// also runs on text that would fail validation, because each keystroke redraws the list; a blank
// name becomes POS here, while validateDescription still rejects the blank text itself.
ApiConfiguration ConfigScreen::editedApi() const
{
    // The entry being edited always goes over HTTPS.
    const QString description = m_descriptionText.trimmed();
    ApiConfiguration entry;
    // With nothing selected the entry takes api_1, the same id that applyDefaults gives its single
    // entry.
    entry.id = m_selectedApiId.value_or(QStringLiteral("api_1"));
    entry.description = description.isEmpty() ? QStringLiteral("POS") : description;
    entry.server = m_serverText.trimmed();
    entry.useHttps = true;
    return entry.normalized(m_selectedApiId);
}

// Returns a copy of m_apis in which the edited entry takes the place of the one with its id, so
// the order is kept. With api_1 and api_2 in the list and api_2 selected, the result is the stored
// api_1 followed by the form text as api_2. The result holds at least one entry, because an edited
// entry that matches nothing is appended; buildRecord relies on this when it takes the first one.
QList<ApiConfiguration> ConfigScreen::updatedApiConfigurations() const
{
    const ApiConfiguration edited = editedApi();
    QList<ApiConfiguration> list;
    bool replaced = false;
    for (const ApiConfiguration &entry : m_apis) {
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

// Makes one entry the active one and loads its text into the form. With preserveCurrent the typed
// text is folded into the list first, so switching entries keeps the edits. Without it the typed
// text is dropped, which is what a caller needs when m_apis has just been replaced and the form
// still shows the earlier entry. Callers that redraw later pass rebuild as false.
void ConfigScreen::selectApi(const QString &id, bool preserveCurrent, bool rebuild)
{
    QList<ApiConfiguration> base;
    if (preserveCurrent) {
        base = updatedApiConfigurations();
    } else {
        for (const ApiConfiguration &entry : m_apis) {
            base.append(entry.normalized());
        }
    }
    if (base.isEmpty()) {
        return;
    }
    // An id that is not in the list falls back to the first entry, so the selection made below
    // names an entry that exists.
    ApiConfiguration chosen = base.constFirst();
    for (const ApiConfiguration &entry : base) {
        if (entry.id == id) {
            chosen = entry;
            break;
        }
    }
    // The list, the selected id and both texts have to change together. updatedApiConfigurations
    // writes the texts into the entry with the selected id, so new texts under an old id would
    // overwrite the wrong entry.
    m_apis = base;
    m_selectedApiId = chosen.id;
    m_descriptionText = chosen.description;
    m_serverText = chosen.server;
    if (rebuild) {
        refresh();
    }
}

// Adds an entry with a free id and selects it. The list taken here already carries the typed text
// of the entry selected so far, so selectApi is told not to fold the form in again.
void ConfigScreen::addApi()
{
    QList<ApiConfiguration> base = updatedApiConfigurations();
    const auto taken = [&base](const QString &id) {
        return std::any_of(base.cbegin(), base.cend(), [&id](const ApiConfiguration &entry) { return entry.id == id; });
    };
    // Starts one past the list size and moves up over ids in use, because deletions can leave
    // gaps. With api_1 and api_3 left, the size gives 3, api_3 is taken, and the new entry becomes
    // api_4.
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
    m_apis = base;
    selectApi(added.id, false, true);
}

// Removes the entry and selects the first one left. The last remaining entry cannot be deleted,
// which is also why refreshConnections disables the button below two entries.
void ConfigScreen::deleteApi(const QString &id)
{
    if (m_apis.size() < 2) {
        return;
    }
    QList<ApiConfiguration> base = updatedApiConfigurations();
    base.removeIf([&id](const ApiConfiguration &entry) { return entry.id == id; });
    if (base.isEmpty()) {
        // Every entry had that id: keep the list rather than leave nothing to select.
        return;
    }
    m_apis = base;
    // The form must not be folded in here. When the deleted entry was the selected one, the form
    // still describes it, and updatedApiConfigurations would find no entry with its id and append
    // it again.
    selectApi(base.constFirst().id, false, true);
}

// Returns the message to show, or nothing when the name is acceptable. Length is measured after
// trimming, so 15 characters pass and 16 fail, whatever spaces surround them. The parameter hides
// the method of the same name, hence this->text.
std::optional<QString> ConfigScreen::validateDescription(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return this->text(QStringLiteral("descriptionRequired"));
    }
    if (trimmed.size() > kConfigScreenMaxDescription) {
        return this->text(QStringLiteral("maxCharacters"));
    }
    return std::nullopt;
}

// Checks the normalized text rather than the typed one. If a scheme separator is still present
// after normalizing, the text is refused, because apiPreview puts the https scheme in front by
// itself.
std::optional<QString> ConfigScreen::validateServer(const QString &text) const
{
    const QString server = ApiConfiguration::normalizeServer(text);
    if (server.isEmpty()) {
        return this->text(QStringLiteral("serverRequired"));
    }
    if (server.contains(QStringLiteral("://"))) {
        return this->text(QStringLiteral("serverOnly"));
    }
    return std::nullopt;
}

// Runs both checks before deciding, so both fields can show an error at once. The messages are
// stored but not drawn here; storeRecord calls refresh after a failure.
bool ConfigScreen::validateForm()
{
    m_descriptionError = validateDescription(m_descriptionText);
    m_serverError = validateServer(m_serverText);
    return !m_descriptionError && !m_serverError;
}

// A blank server previews the default one, although validateServer refuses a blank field when
// saving.
QString ConfigScreen::apiPreview() const
{
    const QString server = ApiConfiguration::normalizeServer(m_serverText);
    return QStringLiteral("https://") + (server.isEmpty() ? ApiConfiguration::defaultServer() : server)
        + QStringLiteral("/service.asmx");
}

// Creates the widgets without their translated texts, which retranslateConnections and
// refreshConnections fill in. The box must have a QVBoxLayout, as section gives it, because the
// cast is not checked.
void ConfigScreen::buildConnectionsSection(QWidget *box)
{
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    m_savedApisLabel = new QLabel(box);
    m_savedApisLabel->setObjectName(QStringLiteral("savedApisLabel"));
    layout->addWidget(m_savedApisLabel);
    m_singleApiLabel = new QLabel(box);
    m_singleApiLabel->setObjectName(QStringLiteral("singleApiLabel"));
    m_singleApiLabel->setWordWrap(true);
    layout->addWidget(m_singleApiLabel);

    m_activeApiRow = new QWidget(box);
    auto *activeLayout = new QVBoxLayout(m_activeApiRow);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    m_activeApiLabel = new QLabel(m_activeApiRow);
    activeLayout->addWidget(m_activeApiLabel);
    m_activeApiBox = new QComboBox(m_activeApiRow);
    m_activeApiBox->setObjectName(QStringLiteral("activeApiSelector"));
    m_activeApiLabel->setBuddy(m_activeApiBox);
    activeLayout->addWidget(m_activeApiBox);
    layout->addWidget(m_activeApiRow);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so a redraw
    // cannot switch the API. The id is read from the item before selectApi runs, since a redraw
    // clears the items.
    connect(m_activeApiBox, &QComboBox::activated, this,
            [this](int index) { selectApi(m_activeApiBox->itemData(index).toString()); });

    auto *buttons = new QHBoxLayout;
    m_addApiButton = new QPushButton(box);
    m_addApiButton->setObjectName(QStringLiteral("addApiButton"));
    m_addApiButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    buttons->addWidget(m_addApiButton);
    m_deleteApiButton = new QToolButton(box);
    m_deleteApiButton->setObjectName(QStringLiteral("deleteApiButton"));
    m_deleteApiButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    buttons->addWidget(m_deleteApiButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_addApiButton, &QPushButton::clicked, this, &ConfigScreen::addApi);
    connect(m_deleteApiButton, &QToolButton::clicked, this,
            [this] { deleteApi(m_selectedApiId.value_or(QString())); });

    m_apiNameLabel = new QLabel(box);
    layout->addWidget(m_apiNameLabel);
    m_descriptionEdit = new QLineEdit(box);
    m_descriptionEdit->setObjectName(QStringLiteral("apiNameField"));
    m_descriptionEdit->setMaxLength(int(kConfigScreenMaxDescription));
    m_apiNameLabel->setBuddy(m_descriptionEdit);
    layout->addWidget(m_descriptionEdit);
    m_descriptionErrorLabel = configScreenErrorLabel(box, QStringLiteral("apiNameError"));
    layout->addWidget(m_descriptionErrorLabel);
    m_charactersLabel = new QLabel(box);
    m_charactersLabel->setObjectName(QStringLiteral("apiNameCounter"));
    m_charactersLabel->setAlignment(Qt::AlignRight);
    layout->addWidget(m_charactersLabel);
    // textEdited reports typing but not setText, so the redraw can write into the field without
    // calling back into this handler. The same holds for the server field below.
    connect(m_descriptionEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_descriptionText = text;
        refreshConnections();
    });

    m_apiServerLabel = new QLabel(box);
    layout->addWidget(m_apiServerLabel);
    m_serverEdit = new QLineEdit(box);
    m_serverEdit->setObjectName(QStringLiteral("apiServerField"));
    m_serverEdit->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    m_apiServerLabel->setBuddy(m_serverEdit);
    layout->addWidget(m_serverEdit);
    m_serverErrorLabel = configScreenErrorLabel(box, QStringLiteral("apiServerError"));
    layout->addWidget(m_serverErrorLabel);
    connect(m_serverEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_serverText = text;
        refreshConnections();
    });

    // The client only speaks HTTPS: the switch shows it and cannot be changed.
    m_httpsSwitch = new QCheckBox(box);
    m_httpsSwitch->setObjectName(QStringLiteral("useHttpsSwitch"));
    m_httpsSwitch->setChecked(true);
    m_httpsSwitch->setEnabled(false);
    layout->addWidget(m_httpsSwitch);
    m_willUseLabel = new QLabel(box);
    m_willUseLabel->setObjectName(QStringLiteral("apiPreview"));
    m_willUseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_willUseLabel);

    m_testCountryLabel = new QLabel(box);
    layout->addWidget(m_testCountryLabel);
    m_testCountryBox = new QComboBox(box);
    m_testCountryBox->setObjectName(QStringLiteral("testCountrySelector"));
    // The items go in by enum value, with the enum name as data and no text;
    // retranslateConnections sets the texts by position.
    for (std::size_t i = 0; i < enumCount<TestCountry>(); ++i) {
        m_testCountryBox->addItem(QString(), enumName(static_cast<TestCountry>(i)));
    }
    m_testCountryLabel->setBuddy(m_testCountryBox);
    layout->addWidget(m_testCountryBox);
    connect(m_testCountryBox, &QComboBox::activated, this, [this](int index) {
        m_testCountry = enumFromName<TestCountry>(m_testCountryBox->itemData(index).toString())
                            .value_or(TestCountry::automatic);
    });
    m_testCountryHelp = new QLabel(box);
    m_testCountryHelp->setWordWrap(true);
    layout->addWidget(m_testCountryHelp);
}

void ConfigScreen::retranslateConnections()
{
    m_activeApiLabel->setText(text(QStringLiteral("activeApi")));
    m_singleApiLabel->setText(text(QStringLiteral("singleApi")));
    m_addApiButton->setText(text(QStringLiteral("addApi")));
    m_deleteApiButton->setToolTip(text(QStringLiteral("deleteApi")));
    m_apiNameLabel->setText(text(QStringLiteral("apiName")));
    m_apiServerLabel->setText(text(QStringLiteral("apiServer")));
    m_httpsSwitch->setText(text(QStringLiteral("useHttps")));
    m_testCountryLabel->setText(text(QStringLiteral("testCountry")));
    // Position i must belong to the TestCountry with value i, the order in which the box was
    // filled. A new enum value needs a key here too, or the loop would read past the end of the
    // array.
    static const char *const countryKeys[] = {"testCountryAutomatic", "testCountryPortugal", "testCountryBrazil"};
    for (int i = 0; i < m_testCountryBox->count(); ++i) {
        m_testCountryBox->setItemText(i, text(QString::fromLatin1(countryKeys[i])));
    }
    m_testCountryHelp->setText(text(QStringLiteral("testCountryHelp")));
}

// Redraws the section from state, after each keystroke among other times. The list includes the
// text being typed, so the label of the active entry in the selector follows the fields.
void ConfigScreen::refreshConnections()
{
    const QList<ApiConfiguration> apis = updatedApiConfigurations();
    m_savedApisLabel->setText(text(QStringLiteral("savedApis"), {{QStringLiteral("count"), int(apis.size())}}));
    const bool several = m_apis.size() >= 2;
    m_singleApiLabel->setVisible(!several);
    m_activeApiRow->setVisible(several);
    {
        // Clearing and refilling changes the current index several times; the blocker keeps these
        // changes from being signalled.
        const QSignalBlocker blocker(m_activeApiBox);
        m_activeApiBox->clear();
        for (const ApiConfiguration &entry : apis) {
            m_activeApiBox->addItem(entry.label() + QStringLiteral(" · ") + entry.normalizedServer(), entry.id);
        }
        // findData gives -1 for an id that is not listed, which leaves the selector with nothing
        // chosen.
        m_activeApiBox->setCurrentIndex(m_activeApiBox->findData(m_selectedApiId.value_or(QString())));
    }
    m_deleteApiButton->setEnabled(several);

    // Written only when it differs, because setText moves the cursor to the end and would disturb
    // someone typing in the middle of the text.
    if (m_descriptionEdit->text() != m_descriptionText) {
        m_descriptionEdit->setText(m_descriptionText);
    }
    if (m_serverEdit->text() != m_serverText) {
        m_serverEdit->setText(m_serverText);
    }
    m_charactersLabel->setText(text(QStringLiteral("characters"), {{QStringLiteral("current"), int(m_descriptionText.size())},
                                                                     {QStringLiteral("max"), int(kConfigScreenMaxDescription)}}));
    m_descriptionErrorLabel->setText(m_descriptionError.value_or(QString()));
    m_descriptionErrorLabel->setVisible(m_descriptionError.has_value());
    m_serverErrorLabel->setText(m_serverError.value_or(QString()));
    m_serverErrorLabel->setVisible(m_serverError.has_value());
    m_willUseLabel->setText(text(QStringLiteral("willUse"), {{QStringLiteral("url"), apiPreview()}}));
    const QSignalBlocker blocker(m_testCountryBox);
    m_testCountryBox->setCurrentIndex(m_testCountryBox->findData(enumName(m_testCountry)));
}
