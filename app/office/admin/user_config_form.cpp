/*
 * Builds the settings form from a configuration row and hands the edited values to the save
 * callback. AdminRows::userConfigStart() works out the starting values kept in m_start. The two
 * lists write their choices to m_level and m_languageCode, while colour and e-mail live only in
 * their line edits; draft() brings the four together for save(). What can be edited is decided in
 * updateLocks(), which runs at the end of the constructor and on each setBusy().
 */
#include "office/admin/user_config_form.h"

#include "controls/jq_value_list.h"
#include "deployment.h"
#include "platform/ui/kivo_style.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
JqFieldDecoration labelled(const QString &label)
{
    JqFieldDecoration decoration;
    decoration.labelText = label;
    return decoration;
}
} // namespace

// m_level and m_languageCode start from m_start, so m_start has to stay declared before them.
UserConfigForm::UserConfigForm(Row config, Rows languages, bool busy, AdminRows::Language language, Save save,
                               QString supportUser, QWidget *parent)
    : QWidget(parent)
    , m_start(AdminRows::userConfigStart(config, supportUser))
    , m_language(language)
    , m_save(std::move(save))
    , m_busy(busy)
    , m_level(m_start.level)
    , m_languageCode(m_start.language)
{
    setObjectName(QStringLiteral("userConfigForm"));
    setMaximumWidth(maximumWidth);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(KivoStyle::spaceM);

    auto *heading = new QLabel(m_start.user, this);
    heading->setObjectName(QStringLiteral("userConfigUser"));
    KivoStyle::setKind(heading, KivoStyle::Kind::title);
    column->addWidget(heading);

    QList<JqValueListItem> levels;
    for (const QString &level : std::as_const(m_start.levels)) {
        levels.append({level, level});
    }
    // The level shown and the level held are separate. When shownLevel is empty the list gets an
    // invalid QVariant, yet m_level still holds m_start.level, and draft() returns that until the
    // user picks another. The handler is null here because updateLocks() installs it.
    m_levelList = new JqValueList(
        labelled(m_language.t(QStringLiteral("Nível de permissão"), QStringLiteral("Permission level"))),
        m_start.shownLevel ? QVariant(*m_start.shownLevel) : QVariant(), levels, nullptr, JqValueList::Options{false, {}},
        this);
    m_levelList->setObjectName(QStringLiteral("userConfigLevel"));
    column->addWidget(m_levelList);
    if (m_start.fixedZero) {
        auto *note = new QLabel(m_language.t(QStringLiteral("Este utilizador tem sempre o nível 0."),
                                             QStringLiteral("This user always has permission level 0.")),
                                this);
        note->setObjectName(QStringLiteral("userConfigLevelNote"));
        KivoStyle::setKind(note, KivoStyle::Kind::help);
        column->addWidget(note);
    }

    QList<JqValueListItem> languageItems;
    for (const Row &row : std::as_const(languages)) {
        // The item's value is Codigo_Lingua, while its label uses Codigo: a row with Lingua
        // "Português" and Codigo "PT" reads "Português (PT)".
        languageItems.append({row.value(QStringLiteral("Codigo_Lingua")),
                              row.value(QStringLiteral("Lingua")) + QStringLiteral(" (")
                                  + row.value(QStringLiteral("Codigo")) + QLatin1Char(')')});
    }
    m_languageList = new JqValueList(labelled(m_language.t(QStringLiteral("Língua"), QStringLiteral("Language"))),
                                     QVariant(m_languageCode), languageItems, nullptr, JqValueList::Options{false, {}},
                                     this);
    m_languageList->setObjectName(QStringLiteral("userConfigLanguage"));
    column->addWidget(m_languageList);

    auto *colorLabel = new QLabel(m_language.t(QStringLiteral("Cor"), QStringLiteral("Color")), this);
    m_color = new QLineEdit(m_start.color, this);
    m_color->setObjectName(QStringLiteral("userConfigColor"));
    m_color->setPlaceholderText(AdminRows::defaultColor);
    // QLineEdit also cuts text it already holds, so a longer starting colour is shortened to 7
    // characters here, and draft() returns the shortened text.
    m_color->setMaxLength(7);
    column->addWidget(colorLabel);
    column->addWidget(m_color);

    auto *emailLabel = new QLabel(m_language.t(QStringLiteral("Email alternativo"), QStringLiteral("Alternative email")),
                                  this);
    m_email = new QLineEdit(m_start.email, this);
    m_email->setObjectName(QStringLiteral("userConfigEmail"));
    m_email->setMaxLength(100);
    // A hint to input methods such as on-screen keyboards; it does not validate what is typed.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(emailLabel);
    column->addWidget(m_email);

    m_saveButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")),
                                   m_language.t(QStringLiteral("Gravar"), QStringLiteral("Save")), this);
    m_saveButton->setObjectName(QStringLiteral("userConfigSave"));
    KivoStyle::setKind(m_saveButton, KivoStyle::Kind::filledButton);
    connect(m_saveButton, &QPushButton::clicked, this, &UserConfigForm::save);
    column->addWidget(m_saveButton, 0, Qt::AlignLeft);

    auto *note = new QLabel(m_language.t(QStringLiteral("A mudança de língua e de permissões fica disponível ao voltar a entrar."),
                                         QStringLiteral("Language and permission changes take effect when you sign in again.")),
                            this);
    note->setObjectName(QStringLiteral("userConfigNote"));
    note->setWordWrap(true);
    KivoStyle::setKind(note, KivoStyle::Kind::help);
    column->addWidget(note);
    column->addStretch();
    // Runs last because it uses both lists, both line edits and the button, which must exist by
    // then.
    updateLocks();
}

QString UserConfigForm::defaultSupportUser()
{
    return QString::fromUtf8(Deployment::supportUser);
}

// With fixedZero the level is "0" whatever m_level holds. The colour and e-mail are returned
// exactly as typed, neither trimmed nor checked.
UserConfigDraft UserConfigForm::draft() const
{
    return {m_start.fixedZero ? QStringLiteral("0") : m_level, m_languageCode, m_color->text(), m_email->text()};
}

// Only the locks change; choices and typed text stay as they are.
void UserConfigForm::setBusy(bool busy)
{
    m_busy = busy;
    updateLocks();
}

// Busy closes everything. When idle, a user without admin can edit only colour and e-mail; an
// admin also gets both lists, except that fixedZero keeps the level closed.
void UserConfigForm::updateLocks()
{
    // Without a handler a value list is switched off.
    const bool levelOpen = !m_busy && m_start.admin && !m_start.fixedZero;
    m_levelList->setOnChanged(levelOpen ? JqValueList::OnChanged([this](const QVariant &value) {
        m_level = value.toString();
    })
                                        : JqValueList::OnChanged());
    const bool languageOpen = !m_busy && m_start.admin;
    m_languageList->setOnChanged(languageOpen ? JqValueList::OnChanged([this](const QVariant &value) {
        m_languageCode = value.toString();
    })
                                              : JqValueList::OnChanged());
    // Read-only rather than disabled, so the text can still be selected and copied while busy.
    m_color->setReadOnly(m_busy);
    m_email->setReadOnly(m_busy);
    m_saveButton->setEnabled(!m_busy);
}

void UserConfigForm::save()
{
    const UserConfigDraft now = draft();
    // Calling an empty std::function would throw, so a form without a callback saves nothing.
    if (m_save && !m_busy) {
        // All four fields go out each time, including a level or language the user could not
        // change.
        m_save(Row{{QStringLiteral("Nivel"), now.level},
                   {QStringLiteral("Codigo_Lingua"), now.language},
                   {QStringLiteral("Color"), now.color},
                   {QStringLiteral("E_Mail"), now.email}});
    }
}
