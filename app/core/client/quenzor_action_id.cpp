#include "core/client/quenzor_action_id.h"

#include "core/errors/quenzor_exception.h"

#include <QUuid>

QString QuenzorActionId::make()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString QuenzorActionId::take()
{
    if (m_id.isEmpty()) {
        m_id = make();
    }
    return m_id;
}

QString QuenzorActionId::forPayload(const QString &payload)
{
    if (m_id.isEmpty() || payload != m_payload) {
        m_id = make();
        m_payload = payload;
    }
    return m_id;
}

namespace {
QString fieldsPayload(const QString &action, const Row &fields)
{
    QString payload = action;
    for (const auto &[key, value] : fields) {
        payload += QChar(0x1f) + key + QChar(0x1e) + value;
    }
    return payload;
}
} // namespace

QString QuenzorActionId::forFields(const QString &action, const Row &fields)
{
    return forPayload(fieldsPayload(action, fields));
}

bool QuenzorActionId::heldFor(const QString &action, const Row &fields) const
{
    return !m_id.isEmpty() && m_payload == fieldsPayload(action, fields);
}

void QuenzorActionId::confirm()
{
    m_id.clear();
    m_payload.clear();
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
