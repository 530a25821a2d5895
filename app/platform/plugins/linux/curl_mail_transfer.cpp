// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/curl_mail_transfer.h"

#include <curl/curl.h>

#include <memory>

namespace {

// Lets one deleter serve three kinds of libcurl object: overload resolution on the pointer type
// picks the matching free function, so each early return in curlTransfer releases what was built
// so far.
struct CurlDeleter
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// libcurl copies the bytes and the type here, so neither has to outlive the call. Quoted-printable
// turns UTF-8 text into short ASCII lines, which mail servers without 8-bit support still pass on
// intact.
void addBody(curl_mime *alternative, const QByteArray &body, const char *type)
{
    curl_mimepart *part = curl_mime_addpart(alternative);
    curl_mime_data(part, body.constData(), size_t(body.size()));
    curl_mime_type(part, type);
    curl_mime_encoder(part, "quoted-printable");
}

// The blocking exchange.
MailTransferOutcome curlTransfer(const MailTransferJob &job)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        return {MailTransferOutcome::Kind::notStarted, QString()};
    }
    CURL *easy = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, since a signal would reach the whole
    // multi-threaded process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(easy, CURLOPT_URL, job.url.constData());
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Exactly the authorities this process trusts, not whatever bundle libcurl was built with.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    // NOCOPY makes libcurl read the certificates in place, so the job's bytes must stay alive and
    // unchanged until curl_easy_perform returns.
    curl_blob authorities{const_cast<char *>(job.authorities.constData()), size_t(job.authorities.size()),
                          CURL_BLOB_NOCOPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &authorities);
    curl_easy_setopt(easy, CURLOPT_USERNAME, job.user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, job.password.constData());
    // The first limit covers the whole transfer, connecting included, so the two do not add up:
    // with 30000 the call ends within about 30 seconds, not 60.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, job.from.constData());
    // libcurl keeps only the pointer to a list, so recipients, and headers below, are held by
    // locals that outlive the transfer.
    std::unique_ptr<curl_slist, CurlDeleter> recipients(curl_slist_append(nullptr, job.to.constData()));
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients.get());

    curl_slist *headerList = nullptr;
    for (const QByteArray &header : job.headers) {
        headerList = curl_slist_append(headerList, header.constData());
    }
    std::unique_ptr<curl_slist, CurlDeleter> headers(headerList);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

    // The message is a mixed multipart whose first part is the alternative pair and whose later
    // parts are the attachments. Within the pair the plain text comes before the HTML, because
    // mail readers prefer the last alternative they can show.
    std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(easy));
    curl_mime *alternative = curl_mime_init(easy);
    addBody(alternative, job.textBody, "text/plain; charset=UTF-8");
    addBody(alternative, job.htmlBody, "text/html; charset=UTF-8");
    curl_mimepart *bodies = curl_mime_addpart(mime.get());
    curl_mime_subparts(bodies, alternative); // the part owns it from here
    curl_mime_type(bodies, "multipart/alternative");
    for (const SmtpAttachment &attachment : job.attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_data(part, attachment.bytes.constData(), size_t(attachment.bytes.size()));
        // The name and the type are temporaries that die with their statements; this works because
        // libcurl copies both strings.
        curl_mime_filename(part, attachment.fileName.toUtf8().constData());
        curl_mime_type(part, attachment.contentType.toLatin1().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(easy);
    if (code == CURLE_OK) {
        return {};
    }
    // The buffer starts zeroed, so an empty one means libcurl left no detail of its own and the
    // general text for the code is used.
    const QString detail = errorBuffer[0] != '\0' ? QString::fromUtf8(errorBuffer)
                                                  : QString::fromUtf8(curl_easy_strerror(code));
    return {MailTransferOutcome::Kind::failed, detail.trimmed()};
}

} // namespace

CurlMailTransfer::CurlMailTransfer()
{
    // Once per process, before any transfer; the module is made on the UI thread.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

QString CurlMailTransfer::pluginName() const
{
    return QStringLiteral("mail_transfer");
}

// Blocks the calling thread until the mail is handed over, fails or runs into the job's time
// limit.
MailTransferOutcome CurlMailTransfer::transfer(const MailTransferJob &job) const
{
    return curlTransfer(job);
}

extern "C" Q_DECL_EXPORT Plugin *kivoCreateMailTransfer()
{
    return new CurlMailTransfer();
}

#endif // KIVO_PLUGIN_MODULE
