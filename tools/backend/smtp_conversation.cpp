/*
 * Runs the server side of an SMTP session as a state machine that touches no socket. Bytes enter
 * through receive, which cuts them into CRLF lines, and m_step decides whether a line is a
 * command, a sign-in answer or message text. Replies gather in m_replies and finished messages in
 * m_accepted, while m_wantsClose and m_wantsStartTls are raised for the owner to act on. After
 * STARTTLS is accepted, input is ignored until encrypted is called.
 */
#include "smtp_conversation.h"

#include <utility>

SmtpConversation::SmtpConversation(Security security, CredentialCheck check)
    : m_security(security)
    , m_check(std::move(check))
{
}

void SmtpConversation::receive(const QByteArray &bytes)
{
    if (m_wantsClose || m_wantsStartTls) {
        return; // nothing is read before the upgrade, nor after the end
    }
    m_buffer += bytes;
    qsizetype start = 0;
    qsizetype end = 0;
    // Both flags are tested again for each line, because handling the previous one may have raised
    // them.
    while (!m_wantsClose && !m_wantsStartTls && (end = m_buffer.indexOf("\r\n", start)) >= 0) {
        // An overlong line stays in the buffer, so the size test after the loop sees it and ends
        // the conversation.
        if (end - start > maximumLineBytes) {
            break;
        }
        const QByteArray line = m_buffer.mid(start, end - start);
        start = end + 2;
        handleLine(line);
    }
    // Bytes sent ahead of a STARTTLS answer are dropped: they were not protected.
    m_buffer = m_wantsStartTls ? QByteArray() : m_buffer.mid(start);
    // A line's CR may wait for its LF in the next piece.
    const bool awaitsLineFeed = m_buffer.size() == maximumLineBytes + 1 && m_buffer.endsWith('\r');
    if (!m_wantsClose && m_buffer.size() > maximumLineBytes && !awaitsLineFeed) {
        stop(m_step == Step::Data ? "500 5.5.6 Line too long in message" : "500 5.5.6 Line too long");
    }
}

void SmtpConversation::encrypted()
{
    // From here EHLO no longer offers STARTTLS, and a second STARTTLS gets the 502 reply.
    m_security = Security::Encrypted;
    m_wantsStartTls = false;
}

void SmtpConversation::reply(const QByteArray &line)
{
    m_replies += line + "\r\n";
}

void SmtpConversation::stop(const QByteArray &line)
{
    reply(line);
    m_wantsClose = true;
    m_buffer.clear();
    // A half-received message is dropped here and never reaches m_accepted.
    m_data.clear();
}

void SmtpConversation::handleLine(const QByteArray &line)
{
    switch (m_step) {
    case Step::Data:
        handleData(line);
        return;
    case Step::AuthPlain: {
        m_step = Step::Command;
        // The decoded answer holds three parts separated by NUL bytes; the first is ignored, the
        // others are user and password. The count is tested before the parts are read. A failed
        // attempt also withdraws an earlier sign-in.
        const QList<QByteArray> parts = QByteArray::fromBase64(line).split('\0');
        m_authenticated = parts.size() == 3 && m_check(parts.at(1), parts.at(2));
        reply(m_authenticated ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication failed");
        return;
    }
    case Step::AuthLoginUser:
        m_loginUser = QByteArray::fromBase64(line);
        m_step = Step::AuthLoginPassword;
        reply("334 UGFzc3dvcmQ6");
        return;
    case Step::AuthLoginPassword:
        m_step = Step::Command;
        m_authenticated = m_check(m_loginUser, QByteArray::fromBase64(line));
        reply(m_authenticated ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication failed");
        return;
    case Step::Command:
        handleCommand(line);
        return;
    }
}

void SmtpConversation::handleData(const QByteArray &line)
{
    if (line == ".") {
        // The exchange hands the text over and leaves m_data empty. The sign-in is kept, so
        // another MAIL may follow at once.
        m_accepted.append(Accepted{std::exchange(m_data, {}), m_recipients});
        m_step = Step::Command;
        m_hasSender = false;
        m_recipients.clear();
        reply("250 2.0.0 Accepted");
        return;
    }
    // A leading dot is removed, as SMTP senders double it: a line of two dots is stored as one,
    // and only a lone dot ends the message.
    m_data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
    if (m_data.size() > maximumMessageBytes) {
        stop("552 5.3.4 Message too large");
    }
}

void SmtpConversation::handleCommand(const QByteArray &line)
{
    const QByteArray verb = line.split(' ').value(0).toUpper();
    if (verb == "EHLO" || verb == "HELO") {
        QByteArray answer = "250-127.0.0.1\r\n";
        if (m_security == Security::StartTls) {
            answer += "250-STARTTLS\r\n";
        }
        if (secureEnough()) {
            answer += "250-AUTH PLAIN LOGIN\r\n";
        }
        // A hyphen after 250 announces more lines and a space marks the last, so this line has to
        // stay at the end.
        answer += "250 8BITMIME";
        reply(answer);
    } else if (verb == "STARTTLS" && m_security == Security::StartTls) {
        reply("220 2.0.0 Ready to start TLS");
        // Whatever was said before the upgrade is forgotten.
        m_step = Step::Command;
        m_loginUser.clear();
        m_authenticated = false;
        m_hasSender = false;
        m_recipients.clear();
        m_wantsStartTls = true;
    } else if (verb == "AUTH" && secureEnough()) {
        ++m_authAttempts;
        const QList<QByteArray> words = line.split(' ');
        const QByteArray mechanism = words.value(1).toUpper();
        if (mechanism == "PLAIN") {
            m_step = Step::AuthPlain;
            // An answer sent along with AUTH is handled as if it were the next line, which is why
            // m_step is set first.
            words.size() > 2 ? handleLine(words.at(2)) : reply("334 ");
        } else if (mechanism == "LOGIN") {
            m_step = Step::AuthLoginUser;
            words.size() > 2 ? handleLine(words.at(2)) : reply("334 VXNlcm5hbWU6");
        } else {
            reply("504 5.5.4 Unrecognised authentication type");
        }
    } else if (verb == "MAIL") {
        if (!secureEnough() || !m_authenticated) {
            reply("530 5.7.0 Authentication required");
            return;
        }
        m_hasSender = true;
        m_recipients.clear();
        reply("250 2.1.0 OK");
    } else if (verb == "RCPT") {
        if (!m_hasSender) {
            reply("503 5.5.1 MAIL first");
            return;
        }
        const qsizetype open = line.indexOf('<');
        const qsizetype close = line.indexOf('>', open);
        // Recipients are joined by commas without their brackets: ana, then rui, gives "ana,rui".
        m_recipients += (m_recipients.isEmpty() ? "" : ",") + line.mid(open + 1, close - open - 1);
        reply("250 2.1.5 OK");
    } else if (verb == "DATA") {
        // Recipients imply a sender, since RCPT needs one and both are cleared together.
        if (m_recipients.isEmpty()) {
            reply("503 5.5.1 RCPT first");
            return;
        }
        m_step = Step::Data;
        m_data.clear();
        reply("354 End data with <CR><LF>.<CR><LF>");
    } else if (verb == "RSET") {
        // Only the current envelope is forgotten; the sign-in stays valid.
        m_hasSender = false;
        m_recipients.clear();
        reply("250 2.0.0 OK");
    } else if (verb == "NOOP") {
        reply("250 2.0.0 OK");
    } else if (verb == "QUIT") {
        stop("221 2.0.0 Bye");
    } else {
        // STARTTLS and AUTH also end here when their conditions above do not hold.
        reply("502 5.5.2 Command not available");
    }
}
