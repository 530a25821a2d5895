#pragma once

#include "office/admin/admin_rows.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QWidget>

#include <functional>

class JqValueList;
class QLabel;
class QLineEdit;
class QPushButton;

// What the user form holds now.
struct UserConfigDraft
{
    QString level;
    QString language;
    QString color;
    QString email;
    bool operator==(const UserConfigDraft &) const = default;
};

// The signed-in user's settings: permission level and language (locked unless the user may
// administer; the support account always shows and saves level 0), colour and alternative
// e-mail. The locks only shape the form: the back end decides what it accepts.
class APP_EXPORT UserConfigForm : public QWidget
{
    Q_OBJECT
public:
    using Save = std::function<void(Row fields)>;

    // `supportUser` is the support account's user name; empty matches nobody.
    UserConfigForm(Row config, Rows languages, bool busy, AdminRows::Language language, Save save,
                   QString supportUser = defaultSupportUser(), QWidget *parent = nullptr);

    static QString defaultSupportUser();
    static constexpr int maximumWidth = 650;

    UserConfigDraft draft() const;
    const AdminRows::UserConfigStart &start() const { return m_start; }
    void setBusy(bool busy);

private:
    void save();
    void updateLocks();

    AdminRows::UserConfigStart m_start;
    AdminRows::Language m_language;
    Save m_save;
    bool m_busy = false;
    QString m_level;
    QString m_languageCode;
    JqValueList *m_levelList = nullptr;
    JqValueList *m_languageList = nullptr;
    QLineEdit *m_color = nullptr;
    QLineEdit *m_email = nullptr;
    QPushButton *m_saveButton = nullptr;
};
