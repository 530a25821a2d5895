// Whether a reply says the session has ended, read from every payload form: it must neither
// throw nor crash, whatever the transport hands over. The phrases are found as the plain
// reading finds them: the whole text lower-cased, vowel accents folded, then searched.
#include "fuzz_input.h"

#include "pos/protocol/pos_session_state.h"

#include <QStringList>

namespace {

bool fuzzSessionStatePlainPhrases(const QString &text)
{
    const QList<std::pair<QString, QChar>> folds = {
        {QStringLiteral("ãáàâä"), QLatin1Char('a')}, {QStringLiteral("éèêë"), QLatin1Char('e')},
        {QStringLiteral("íìîï"), QLatin1Char('i')},  {QStringLiteral("óòôõö"), QLatin1Char('o')},
        {QStringLiteral("úùûü"), QLatin1Char('u')},
    };
    QString normalized = text.toLower();
    for (QChar &c : normalized) {
        for (const auto &[accented, plain] : folds) {
            if (accented.contains(c)) {
                c = plain;
            }
        }
    }
    const QStringList phrases = {
        QStringLiteral("pos_session_expired"), QStringLiteral("session expired"), QStringLiteral("sessao expirada"),
        QStringLiteral("sessao terminada"),    QStringLiteral("sessao invalida"), QStringLiteral("session invalid"),
    };
    for (const QString &phrase : phrases) {
        if (normalized.contains(phrase)) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = FuzzInput::reply(data, size);
    (void)PosSessionState::saysExpired(reply);
    const QString text = FuzzInput::text(data, size);
    FuzzInput::require(PosSessionState::hasExpiryPhrase(text) == fuzzSessionStatePlainPhrases(text),
                       "the phrases are found as in the whole text lower-cased and folded");
    return 0;
}
