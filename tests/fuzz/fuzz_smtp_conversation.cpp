// The sample mail sink's reading of commands and DATA from whatever a client sends, in
// pieces of any size; an upgrade to TLS is taken as done.
#include "fuzz_input.h"

#include "smtp_conversation.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte picks the security and the size of the pieces.
    const auto security = static_cast<SmtpConversation::Security>(data[0] % 3);
    const size_t piece = 1 + data[0] / 3 % 64;
    SmtpConversation conversation(security, [](const QByteArray &user, const QByteArray &password) {
        return user == "u" && password == "p";
    });
    qsizetype received = 0;
    qsizetype answered = 0;
    for (size_t at = 1; at < size && !conversation.wantsClose(); at += piece) {
        const size_t length = std::min(piece, size - at);
        conversation.receive(QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(length)));
        received += qsizetype(length);
        const QByteArray replies = conversation.takeReplies();
        answered += replies.size();
        FuzzInput::require(replies.isEmpty() || replies.endsWith("\r\n"), "every answer is a whole line");
        for (const SmtpConversation::Accepted &accepted : conversation.takeAccepted()) {
            FuzzInput::require(accepted.message.size() <= SmtpConversation::maximumMessageBytes + 2,
                               "a message stays in its bound");
            FuzzInput::require(!accepted.recipients.isEmpty(), "a message has recipients");
        }
        if (conversation.wantsStartTls()) {
            conversation.encrypted();
        }
    }
    // Each line gets at most one answer of a few lines, and a line is at least its CRLF.
    FuzzInput::require(answered <= 64 * (received + 1), "answers grow with what was sent, no faster");
    return 0;
}
