#pragma once

// What the administration page reads out of reply rows, without widgets or requests: the
// page's texts, flags, the cards and entries it shows, the edit dialog's fields and the user
// form's starting values. Every function takes whatever the back end sent and never fails.

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace AdminRows {

// The page's language: Portuguese for a Portuguese session ("PT", "BR", "pt", "pt-PT", any
// case), English for any other.
class APP_EXPORT Language
{
public:
    explicit Language(const QString &sessionLanguage);
    bool portuguese() const { return m_portuguese; }
    static bool isPortuguese(const QString &sessionLanguage);
    QString t(const QString &pt, const QString &en) const { return m_portuguese ? pt : en; }

private:
    bool m_portuguese = false;
};

// Set when the value, lower-cased, is exactly "1" or "true" (no trimming).
APP_EXPORT bool flag(const QString &value);
// A write counts only when some reply row's Confirmado is set.
APP_EXPORT bool confirmed(const Rows &rows);

// A document type's entry: its title (Descricao, else Tipo_Documento) and its state.
APP_EXPORT QString typeTitle(const Row &type);
APP_EXPORT QString typeSubtitle(const Row &type, const Language &language);

// The three lines of a series card and whether it may be communicated to AT.
struct SeriesCard
{
    QString title;
    QString next;
    QString at;
    bool canSend = false;
};
APP_EXPORT SeriesCard seriesCard(const Row &series, const Language &language);

// The question asked before a series is communicated.
APP_EXPORT QString sendQuestion(const Row &series, const QString &type, const Language &language);

// One text field of the edit dialog.
struct EditField
{
    QString name;
    QString label;
    QString value;
    int maxLength = 20;
    int lines = 1;
    bool editable = true;
    bool numeric = false;
};

// The edit dialog of a document type, an existing series or a new one: title, fields with
// their starting values, the active switch and whether the series note shows.
struct EditForm
{
    QString title;
    QList<EditField> fields;
    bool active = false;
    bool seriesNote = false;
};
APP_EXPORT EditForm editForm(const Row &row, bool isSeries, bool create, const Language &language);
// Every field as typed, in field order, then Activo "1" or "0".
APP_EXPORT Row editResult(const QList<EditField> &fields, bool active);

// The user form's starting values.
struct UserConfigStart
{
    QString user;
    QString level;    // "0" for the support account, else the row's Nivel
    QString language; // the row's Codigo_Lingua
    QString color;    // the row's Color, "#228B62" when blank
    QString email;
    bool admin = false;     // PodeAdministrar exactly "1"
    bool fixedZero = false; // the support account
    QStringList levels;     // "1" to "5", or "0" to "5" for the support account
    std::optional<QString> shownLevel; // one of `levels`, or none
};
inline const QString defaultColor = QStringLiteral("#228B62");
// `supportUser` empty matches nobody, so a blank Utilizador is never the support account.
APP_EXPORT UserConfigStart userConfigStart(const Row &config, const QString &supportUser);

} // namespace AdminRows
