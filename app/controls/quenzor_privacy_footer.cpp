/*
 * Shows a white strip with two flat buttons, one opening the privacy page for a language and the
 * other a mail to the privacy contact. The language code passed at construction sets the button's
 * title and, through pageCode(), the page address. Both buttons end in open(), which starts the
 * launcher as a background task. On a resize the buttons switch between one row and two.
 */
#include "controls/quenzor_privacy_footer.h"

#include "core/texts/pos_text.h"
#include "deployment.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/url_launcher.h"
#include "platform/ui/task_runner.h"

#include <QBoxLayout>
#include <QHash>
#include <QPushButton>

namespace {
// Codes that are accepted unchanged as the last part of the page address. An additional page needs
// an entry here or in the table below, or pageCode() falls back to Portuguese.
const QStringList &privacyPageCodes()
{
    static const QStringList codes{
        QStringLiteral("pt-pt"), QStringLiteral("pt-br"), QStringLiteral("es-es"), QStringLiteral("es-ga"),
        QStringLiteral("es-ca"), QStringLiteral("eu-es"), QStringLiteral("fr-fr"), QStringLiteral("it-it"),
        QStringLiteral("de-de"), QStringLiteral("en-uk"), QStringLiteral("en-us"), QStringLiteral("nl-nl"),
    };
    return codes;
}

// Keys must be lower case, because pageCode() lowers its input before looking here. Several keys
// may share a page, as "gl" and "ga" do.
const QHash<QString, QString> &privacyPageBySessionLanguage()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("pt"), QStringLiteral("pt-pt")}, {QStringLiteral("br"), QStringLiteral("pt-br")},
        {QStringLiteral("gb"), QStringLiteral("en-uk")}, {QStringLiteral("us"), QStringLiteral("en-us")},
        {QStringLiteral("es"), QStringLiteral("es-es")}, {QStringLiteral("gl"), QStringLiteral("es-ga")},
        {QStringLiteral("ga"), QStringLiteral("es-ga")}, {QStringLiteral("ca"), QStringLiteral("es-ca")},
        {QStringLiteral("eu"), QStringLiteral("eu-es")}, {QStringLiteral("fr"), QStringLiteral("fr-fr")},
        {QStringLiteral("it"), QStringLiteral("it-it")}, {QStringLiteral("de"), QStringLiteral("de-de")},
        {QStringLiteral("nl"), QStringLiteral("nl-nl")}, {QStringLiteral("en-gb"), QStringLiteral("en-uk")},
    };
    return table;
}

// The site's base address over HTTPS, ending in "/".
QString privacySiteBase()
{
    QString base = QString::fromUtf8(Deployment::privacySite).trimmed();
    const qsizetype scheme = base.indexOf(QStringLiteral("://"));
    // Whatever scheme the setting has is replaced by https; the 3 skips the "://" itself. A
    // setting without a scheme is used whole.
    base = QStringLiteral("https://") + (scheme >= 0 ? base.mid(scheme + 3) : base);
    // uri() appends the page code directly, so the slash has to be there, and exactly once if the
    // setting already ends with it.
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return base;
}
} // namespace

QuenzorPrivacyFooter::QuenzorPrivacyFooter(const QString &languageCode, QWidget *parent)
    : QWidget(parent)
    , m_languageCode(languageCode)
{
    setObjectName(QStringLiteral("privacyFooter"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_privacyButton = new QPushButton(privacyTitle(languageCode), this);
    m_privacyButton->setObjectName(QStringLiteral("privacyPolicyButton"));
    m_privacyButton->setFlat(true);
    m_contactButton = new QPushButton(QString::fromUtf8(Deployment::privacyEmail), this);
    m_contactButton->setObjectName(QStringLiteral("privacyContactButton"));
    m_contactButton->setFlat(true);

    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(8, 4, 8, 4);
    // The stretches before and after the buttons keep the pair centred in either direction.
    m_row->addStretch(1);
    m_row->addWidget(m_privacyButton, 0, Qt::AlignCenter);
    m_row->addWidget(m_contactButton, 0, Qt::AlignCenter);
    m_row->addStretch(1);

    connect(m_privacyButton, &QPushButton::clicked, this, [this] { open(uri(m_languageCode)); });
    connect(m_contactButton, &QPushButton::clicked, this, [this] { open(contactUri()); });
}

QString QuenzorPrivacyFooter::pageCode(const QString &languageCode)
{
    // The table is asked first, then the list. " GB " becomes "gb" and gives "en-uk"; "pt-br" is
    // not a key but is in the list and stays; an empty or unknown code such as "ja" gives "pt-pt".
    const QString code = languageCode.trimmed().toLower();
    const auto &table = privacyPageBySessionLanguage();
    if (const auto it = table.constFind(code); it != table.cend()) {
        return it.value();
    }
    if (privacyPageCodes().contains(code)) {
        return code;
    }
    return QStringLiteral("pt-pt");
}

QUrl QuenzorPrivacyFooter::uri(const QString &languageCode)
{
    return QUrl(privacySiteBase() + pageCode(languageCode) + QLatin1Char('/'));
}

QUrl QuenzorPrivacyFooter::contactUri()
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(QString::fromUtf8(Deployment::privacyEmail));
    return mail;
}

QString QuenzorPrivacyFooter::privacyTitle(const QString &languageCode)
{
    // The session's language, not the one chosen on the device.
    return PosText::fromCode(languageCode).privacyTitle();
}

// The lambda captures nothing and takes the address as a parameter, so the coroutine holds its own
// copy. A capture would live in the temporary lambda, which is gone by the time a suspended
// coroutine resumes.
void QuenzorPrivacyFooter::open(const QUrl &url)
{
    // Whether the browser or mail program could be opened is not reported to the operator.
    TaskRunner::run(this, [](QUrl target) -> QCoro::Task<void> {
        try {
            // A false result is dropped as well as a PluginError; exceptions of other types still
            // leave the coroutine.
            co_await plugin<UrlLauncher>().launch(target);
        } catch (const PluginError &) {
        }
    }(url));
}

void QuenzorPrivacyFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Wrap the two buttons onto two lines when they no longer fit side by side.
    const QMargins margins = m_row->contentsMargins();
    // Uses the preferred widths, not the current ones, so the result does not depend on the
    // present direction. Buttons of 150 and 120 with spacing 6 and margins of 8 + 8 need 292: at
    // 292 they stay side by side, at 291 they stack.
    const int needed = m_privacyButton->sizeHint().width() + m_contactButton->sizeHint().width() + m_row->spacing()
        + margins.left() + margins.right();
    const auto direction = width() < needed ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Setting the direction triggers a new layout, so it is skipped while nothing changes.
    if (m_row->direction() != direction) {
        m_row->setDirection(direction);
    }
}
