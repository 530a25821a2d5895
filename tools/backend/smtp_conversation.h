#pragma once

// One client's SMTP conversation with the sample mail sink, without the socket: the bytes the
// client sends go in, the sink's answers and what it must do next come out. Lines (DATA
// included) are bounded, and so is a message.

#include <QByteArray>
#include <QList>

#include <functional>

class SmtpConversation
{
public:
    enum class Security {
        StartTls,    // STARTTLS offered; AUTH and MAIL only once encrypted
        Encrypted,   // encrypted from the first byte
        Clear,       // never encrypts and accepts everything in the clear
    };

    struct Accepted
    {
        QByteArray message; // dot-unstuffing undone
        QByteArray recipients; // comma-separated envelope recipients
    };

    static constexpr qsizetype maximumLineBytes = 4096;
    static constexpr qsizetype maximumMessageBytes = 32 * 1024 * 1024;

    using CredentialCheck = std::function<bool(const QByteArray &user, const QByteArray &password)>;

    SmtpConversation(Security security, CredentialCheck check);

    // Reads what the client sent; the answers are in `replies`, to be sent in order.
    void receive(const QByteArray &bytes);
    // The connection is now encrypted (after the answer to STARTTLS was sent).
    void encrypted();

    QByteArray takeReplies() { return std::exchange(m_replies, {}); }
    QList<Accepted> takeAccepted() { return std::exchange(m_accepted, {}); }
    // The client asked to upgrade: encrypt before reading anything else.
    bool wantsStartTls() const { return m_wantsStartTls; }
    // The conversation is over (QUIT, or the client broke a limit): close after the replies.
    bool wantsClose() const { return m_wantsClose; }
    int authAttempts() const { return m_authAttempts; }

private:
    enum class Step { Command, AuthPlain, AuthLoginUser, AuthLoginPassword, Data };

    void handleLine(const QByteArray &line);
    void handleCommand(const QByteArray &line);
    void handleData(const QByteArray &line);
    void reply(const QByteArray &line);
    void stop(const QByteArray &line);
    bool isEncrypted() const { return m_security == Security::Encrypted; }
    bool secureEnough() const { return m_security != Security::StartTls; }

    Security m_security;
    CredentialCheck m_check;
    Step m_step = Step::Command;
    QByteArray m_buffer;
    QByteArray m_loginUser;
    bool m_authenticated = false;
    bool m_hasSender = false;
    QByteArray m_recipients;
    QByteArray m_data;
    QByteArray m_replies;
    QList<Accepted> m_accepted;
    bool m_wantsStartTls = false;
    bool m_wantsClose = false;
    int m_authAttempts = 0;
};
