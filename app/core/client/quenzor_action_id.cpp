/*
 * Keeps one request id per user action that writes, so that a retry goes out under the id of the
 * first try. forTarget() makes or reuses the id, settle() reads a failure to choose between
 * keeping it and clearing it through confirm(), and restore() puts back one saved elsewhere. An
 * empty m_id means that nothing is held. The members have no locking; the counter behind make() is
 * the one thing shared between objects.
 */
#include "core/client/quenzor_action_id.h"

#include "core/errors/quenzor_exception.h"

#include "platform/seams.h"

#include <atomic>

QString QuenzorActionId::make()
{
    // Atomic, so calls from several threads within one microsecond still differ, as in
    // 1700000000000000-7 and 1700000000000000-8.
    static std::atomic<qint64> counter{0};
    return QString::number(Clock::nowMicros()) + QLatin1Char('-') + QString::number(++counter);
}

QString QuenzorActionId::take()
{
    if (m_id.isEmpty()) {
        m_id = make();
    }
    m_edited = false;
    return m_id;
}

QString QuenzorActionId::forTarget(const QString &target, const QString &content)
{
    // Changed content alone makes no new id. Held for A with content x, a call for A with y
    // returns the same id and sets m_edited; a later call with x clears the flag, since m_content
    // stays that of the first send.
    if (m_id.isEmpty() || target != m_target) {
        m_id = make();
        m_target = target;
        m_content = content;
    }
    m_edited = content != m_content;
    return m_id;
}

QString QuenzorActionId::contentOf(const Row &fields)
{
    QString content;
    for (const auto &[key, value] : fields) {
        // An empty value still gets its U+001E, so fieldsOf() finds the separator and gives the
        // field back.
        content += QChar(0x1f) + key + QChar(0x1e) + value;
    }
    return content;
}

Row QuenzorActionId::fieldsOf(const QString &content)
{
    Row fields;
    // Each field is led by U+001F and its value by U+001E; XML text never holds either.
    const QStringList entries = content.split(QChar(0x1f), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const qsizetype split = entry.indexOf(QChar(0x1e));
        if (split >= 0) {
            fields.insert(entry.left(split), entry.mid(split + 1));
        }
    }
    return fields;
}

QString QuenzorActionId::forFields(const QString &target, const Row &fields)
{
    return forTarget(target, contentOf(fields));
}

bool QuenzorActionId::heldFor(const QString &target) const
{
    return !m_id.isEmpty() && target == m_target;
}

void QuenzorActionId::restore(const QString &id, const QString &target, const QString &content)
{
    m_id = id;
    m_target = target;
    m_content = content;
    m_edited = false;
}

void QuenzorActionId::confirm()
{
    m_id.clear();
    m_target.clear();
    m_content.clear();
    m_edited = false;
}

bool QuenzorActionId::mayHaveBeenApplied(const std::exception &failure)
{
    const auto *known = dynamic_cast<const QuenzorException *>(&failure);
    if (!known) {
        return true;
    }
    // No answer, or an answer that is not the back end's own (a proxy's error page).
    return known->code == u"CONNECTION" || known->code == u"TIMEOUT"
        || (known->code == u"SERVICE_ERROR" && !known->fromServer);
}

bool QuenzorActionId::mayHaveBeenApplied(const std::exception_ptr &failure)
{
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return mayHaveBeenApplied(error);
    } catch (...) {
        return true;
    }
}

void QuenzorActionId::settle(const std::exception &failure)
{
    if (!mayHaveBeenApplied(failure)) {
        confirm();
    }
}

void QuenzorActionId::confirm(const QString &answered)
{
    if (answered == m_id) {
        confirm();
    }
}

void QuenzorActionId::settle(const std::exception &failure, const QString &failed)
{
    if (failed == m_id) {
        settle(failure);
    }
}

void QuenzorActionId::settle(std::exception_ptr failure, const QString &failed)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        settle(error, failed);
    } catch (...) {
    }
}
