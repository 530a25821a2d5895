#include "pos/functions/pos_error.h"

#include <QStringList>

namespace {
QString posErrorNormalize(const QString &text)
{
    // Only vowel accents are folded: "ç" stays as it is.
    static const QList<std::pair<QString, QChar>> folds = {
        {QStringLiteral("ãáàâä"), QLatin1Char('a')}, {QStringLiteral("éèêë"), QLatin1Char('e')},
        {QStringLiteral("íìîï"), QLatin1Char('i')},  {QStringLiteral("óòôõö"), QLatin1Char('o')},
        {QStringLiteral("úùûü"), QLatin1Char('u')},
    };
    QString out = text.toLower();
    for (QChar &c : out) {
        for (const auto &[accented, plain] : folds) {
            if (accented.contains(c)) {
                c = plain;
                break;
            }
        }
    }
    return out;
}
} // namespace

bool PosError::responseHasExpiredSession(const QString &text)
{
    static const QStringList phrases = {
        QStringLiteral("pos_session_expired"), QStringLiteral("session expired"), QStringLiteral("sessao expirada"),
        QStringLiteral("sessao terminada"),    QStringLiteral("sessao invalida"), QStringLiteral("session invalid"),
    };
    const QString normalized = posErrorNormalize(text);
    for (const QString &phrase : phrases) {
        if (normalized.contains(phrase)) {
            return true;
        }
    }
    return false;
}

// Portuguese until the error-text lookup is available; then these become its
// localised session texts (message with code "SESSION_INVALID", and the session title).
QString PosError::sessionMessage()
{
    return QStringLiteral("A sessão terminou. Volte a entrar.");
}

QString PosError::sessionTitle()
{
    return QStringLiteral("Sessão terminada");
}
