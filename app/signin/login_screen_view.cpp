/*
 * Builds the sign-in page once and afterwards only brings its widgets in line with the screen's
 * members. buildView() makes the scrolling card with logo and form and the line below it; the
 * controls mostly start without text, which retranslate() supplies. validate(), setBusy(),
 * setErrorText() and togglePasswordHidden() change members and then call refresh(), which carries
 * them into the widgets. A resize leads to applyLayout(), which switches between the side-by-side
 * and the stacked card. These methods use the widgets without null checks, so buildView() has to
 * run before them.
 */
#include "signin/login_screen.h"

#include "core/errors/quenzor_error_text.h"
#include "core/texts/pos_text.h"
#include "deployment.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/kivo_theme.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/wheel_guard.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

namespace {
// The sign-in's own frame: the gradient card and the white type on its dark top. Fields and
// buttons take the shared look.
const QString loginScreenStyle = QStringLiteral(
    "#loginCard { border-radius: 28px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 %1, stop:1 #ffffff); border: 1px solid %2; }"
    "#loginScroll, #loginMiddle { background: transparent; }"
    "#loginTitle { color: white; }"
    "#connectionLabel { color: white; font-weight: 600; }"
    "#signInButton, #testButton { min-height: 44px; border-radius: 22px; font-size: 15px; }"
    "#versionLabel { color: %3; font-size: 11px; }");

// Starts hidden, so the message takes no room in the form until refresh() finds the matching field
// missing and gives the label its text.
QLabel *loginFieldError(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldError"));
    KivoStyle::setKind(label, KivoStyle::Kind::errorText);
    label->setWordWrap(true);
    label->hide();
    return label;
}
} // namespace

// The order matters: m_card must exist before logo() and fields(), which parent their widgets to
// it, and applyLayout() comes last because it needs the card, its layout and the logo.
void LoginScreen::buildView()
{
    setAutoFillBackground(true);
    // The colours fill the style's places in order: the top of the gradient, the card's border,
    // the version text.
    KivoStyle::apply(this, loginScreenStyle.arg(KivoStyle::seed().name(), KivoStyle::surfaceVariant().name(),
                                                KivoStyle::outline().name()));

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("loginScroll"));
    // The middle widget grows with the viewport, which gives the stretches above and below the
    // card the space to centre it; when the card is taller than the viewport, the area scrolls
    // vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No sideways scrolling is needed for the card, since applyLayout() keeps it within the
    // window's width less the margins.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *middle = new QWidget;
    middle->setObjectName(QStringLiteral("loginMiddle"));
    auto *centre = new QVBoxLayout(middle);
    // The left and right margins add up to the 48 that applyLayout() subtracts from the width, so
    // change both together.
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);

    m_card = new QFrame(middle);
    m_card->setObjectName(QStringLiteral("loginCard"));
    m_cardLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_card);
    m_cardLayout->setContentsMargins(36, 36, 36, 32);
    m_cardLayout->setSpacing(40);
    m_logo = logo(wideLogoSize);
    m_form = fields();
    m_cardLayout->addStretch(1);
    m_cardLayout->addWidget(m_logo, 0, Qt::AlignCenter);
    m_cardLayout->addWidget(m_form, 0, Qt::AlignCenter);
    m_cardLayout->addStretch(1);
    centre->addWidget(m_card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    m_scroll->setWidget(middle);
    page->addWidget(m_scroll, 1);

    // This line sits in the page's layout, outside the scroll area, so it stays in view while the
    // card scrolls.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 6, 16, 12);
    bottom->setSpacing(14);
    bottom->addStretch(1);
    const QUrl site(QString::fromUtf8(Deployment::makerSite));
    // The address goes into an HTML attribute, so it is escaped after encoding: an "&" in it
    // becomes "&amp;". Only the host is shown as the link's text.
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none;\">%3</a>")
                                .arg(site.toString(QUrl::FullyEncoded).toHtmlEscaped(), KivoTheme::primary().name(),
                                     site.host().toHtmlEscaped()),
                            this);
    link->setObjectName(QStringLiteral("makerSiteLink"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external links on, QLabel would open the address itself and not emit linkActivated, and
    // openMakerSite() would not run.
    link->setOpenExternalLinks(false);
    connect(link, &QLabel::linkActivated, this, [this] { TaskRunner::run(this, openMakerSite()); });
    bottom->addWidget(link);
    auto *version = new QLabel(versionText, this);
    version->setObjectName(QStringLiteral("versionLabel"));
    bottom->addWidget(version);
    bottom->addStretch(1);
    page->addLayout(bottom);

    // m_layoutApplied is still false here, so this call sets direction, spacing and logo whatever
    // m_wide starts as.
    applyLayout();
}

// Returns the finished form; m_form is assigned only after that, so code running in here must use
// the local `form`.
QWidget *LoginScreen::fields()
{
    auto *form = new QWidget(m_card);
    form->setObjectName(QStringLiteral("loginForm"));
    // The fixed width fits both arrangements: stacked, 480 less the card's side margins of 72
    // leaves 408; side by side, 36 + 242 + 40 + 390 + 36 makes 744, below the 756 breakpoint.
    form->setFixedWidth(formWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *title = new QLabel(QStringLiteral("Quenzor KIVO"), form);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    column->addSpacing(8);

    m_connectionRow = new QWidget(form);
    auto *connectionColumn = new QVBoxLayout(m_connectionRow);
    connectionColumn->setContentsMargins(0, 0, 0, 0);
    connectionColumn->setSpacing(4);
    m_connectionLabel = new QLabel(m_connectionRow);
    m_connectionLabel->setObjectName(QStringLiteral("connectionLabel"));
    m_connectionBox = new QComboBox(m_connectionRow);
    WheelGuard::install(m_connectionBox);
    m_connectionBox->setObjectName(QStringLiteral("connectionBox"));
    m_connectionLabel->setBuddy(m_connectionBox);
    connectionColumn->addWidget(m_connectionLabel);
    connectionColumn->addWidget(m_connectionBox);
    // `activated` fires only on the user's choice, so refilling the box in refreshConnections()
    // starts no change of connection. It also fires when the current entry is picked again, which
    // the comparison with the active id filters out.
    connect(m_connectionBox, &QComboBox::activated, this, [this](int index) {
        const QString id = m_connectionBox->itemData(index).toString();
        if (!id.isEmpty() && id != m_config.activeId) {
            TaskRunner::run(this, changeConnection(id));
        }
    });
    // Stays hidden until refreshConnections() finds at least two connections.
    m_connectionRow->hide();
    column->addWidget(m_connectionRow);

    m_userField = field(KivoIcons::mail(KivoTheme::outline()));
    m_userField->setObjectName(QStringLiteral("userField"));
    // These hints steer input methods such as on-screen keyboards; they do not validate what is
    // typed.
    m_userField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // m_passwordField does not exist yet at this point; the lambda reads the member only when
    // Return is pressed.
    connect(m_userField, &QLineEdit::returnPressed, this, [this] { m_passwordField->setFocus(); });
    m_userError = loginFieldError(form);
    column->addWidget(m_userField);
    column->addWidget(m_userError);

    // Has to be made before the password field, which takes it as its trailing action.
    m_eyeAction = new QAction(this);
    m_eyeAction->setObjectName(QStringLiteral("passwordVisibilityToggle"));
    connect(m_eyeAction, &QAction::triggered, this, &LoginScreen::togglePasswordHidden);
    m_passwordField = field(KivoIcons::lock(KivoTheme::outline()), m_eyeAction);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                         | Qt::ImhNoAutoUppercase);
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] { TaskRunner::run(this, login()); });
    m_passwordError = loginFieldError(form);
    column->addWidget(m_passwordField);
    column->addWidget(m_passwordError);

    m_errorLabel = new QLabel(form);
    m_errorLabel->setObjectName(QStringLiteral("loginError"));
    KivoStyle::setKind(m_errorLabel, KivoStyle::Kind::errorText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    column->addSpacing(4);

    // Its caption comes from refresh(), not retranslate(), because it is blank while a sign-in
    // runs.
    m_signInButton = new QPushButton(form);
    m_signInButton->setObjectName(QStringLiteral("signInButton"));
    KivoStyle::setKind(m_signInButton, KivoStyle::Kind::filledButton);
    // A child of the button but in no layout, so refresh() has to place it by hand.
    m_spinner = new BusySpinner(20, KivoTheme::outline(), m_signInButton);
    m_spinner->setObjectName(QStringLiteral("signInSpinner"));
    m_spinner->hide();
    connect(m_signInButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, login()); });
    column->addWidget(m_signInButton);

    m_testButton = new QPushButton(form);
    m_testButton->setObjectName(QStringLiteral("testButton"));
    KivoStyle::setKind(m_testButton, KivoStyle::Kind::outlinedButton);
    connect(m_testButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, login(true)); });
    column->addWidget(m_testButton);

    m_configureButton = new QPushButton(KivoIcons::settings(KivoTheme::primary()), QString(), form);
    m_configureButton->setObjectName(QStringLiteral("configureButton"));
    KivoStyle::setKind(m_configureButton, KivoStyle::Kind::textButton);
    connect(m_configureButton, &QPushButton::clicked, this, [this] { TaskRunner::run(this, configure()); });
    column->addWidget(m_configureButton, 0, Qt::AlignHCenter);
    return form;
}

// While fields() runs, m_form is still null and the edit is parented to the card; adding it to the
// form's column then moves it under the form. A null `suffix` leaves the trailing side empty.
QLineEdit *LoginScreen::field(const QIcon &icon, QAction *suffix)
{
    // The hint is set with the other texts, in the chosen language.
    auto *edit = new QLineEdit(m_form ? m_form : m_card);
    edit->addAction(icon, QLineEdit::LeadingPosition);
    if (suffix) {
        edit->addAction(suffix, QLineEdit::TrailingPosition);
    }
    return edit;
}

// Draws the logo at `size` logical pixels: a white ring, a pale disc and the image on it. The
// first call creates the label, later ones resize and repaint the same label, so its place in the
// card's layout is kept.
QLabel *LoginScreen::logo(int size)
{
    QLabel *label = m_logo ? m_logo : new QLabel(m_card);
    label->setObjectName(QStringLiteral("loginLogo"));
    label->setAccessibleName(QStringLiteral("Quenzor"));
    label->setFixedSize(size, size);

    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels so that it stays sharp on scaled displays: 242 at a ratio of 1.5
    // gives 363. With the ratio set on the pixmap, the painting below still works in logical
    // units.
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined; clearing it lets the card show through outside the
    // circle.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A fortieth of the size, at least 4: 6.05 for the wide logo and 4.75 for the narrow one.
    const qreal ring = qMax(4.0, size / 40.0);
    const QRectF outer(0, 0, size, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(outer);
    const QRectF inner = outer.adjusted(ring, ring, -ring, -ring);
    painter.setBrush(QColor(0xEC, 0xEF, 0xF1));
    painter.drawEllipse(inner);
    QPainterPath clip;
    clip.addEllipse(inner);
    // The image's square is 76 % of the disc's width, so its diagonal is about 107 % of it; the
    // clip cuts the corners that would reach over the ring.
    painter.setClipPath(clip);
    const QImage image(QStringLiteral(":/assets/logo-jq.png"));
    // If the image cannot be loaded, the plain disc remains.
    if (!image.isNull()) {
        const qreal inset = inner.width() * 0.12;
        painter.drawImage(inner.adjusted(inset, inset, -inset, -inset), image);
    }
    painter.end();
    label->setPixmap(pixmap);
    return label;
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Sets the card's width on each call, but direction, spacing and logo only when the arrangement
// changes, which spares repainting the logo at each step of a resize. The comparison is strict: a
// window 804 wide leaves 756 and stacks the card, 805 leaves 757 and puts logo and form side by
// side.
void LoginScreen::applyLayout()
{
    const int available = width() - 48; // the middle area's padding
    const bool wide = available > wideBreakpoint;
    if (wide != m_wide || !m_layoutApplied) {
        m_layoutApplied = true;
        m_wide = wide;
        m_cardLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_cardLayout->setSpacing(wide ? 40 : 20);
        logo(wide ? wideLogoSize : narrowLogoSize);
    }
    const int limit = wide ? wideCardWidth : narrowCardWidth;
    // A window 1280 wide leaves 1232, so the card stops at 1024; one 500 wide leaves 452, below
    // the narrow limit of 480, and the card takes 452. The lower bound keeps the width from going
    // negative in windows under 48.
    m_card->setFixedWidth(qMax(0, qMin(limit, available)));
}

// Refills the box from m_config, so it has to be called again after the configuration changes;
// refresh() does not do it. Each entry carries its connection's id as item data, which the
// `activated` handler reads back.
void LoginScreen::refreshConnections()
{
    m_connectionBox->clear();
    for (const ApiConnection &connection : std::as_const(m_config.connections)) {
        m_connectionBox->addItem(connection.description, connection.id);
    }
    // findData() gives -1 when no entry has the id, and the box then shows no selection.
    const int active = m_connectionBox->findData(m_config.active().id);
    m_connectionBox->setCurrentIndex(active);
    m_connectionRow->setVisible(m_config.connections.size() >= 2);
}

// Can be called at any time and repeatedly: it works from the members alone and leaves the typed
// user and password as they are.
void LoginScreen::refresh()
{
    const PosText texts = PosText::of(this);
    m_connectionBox->setEnabled(!m_busy);
    m_userField->setEnabled(!m_busy);
    m_passwordField->setEnabled(!m_busy);
    m_passwordField->setEchoMode(m_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    m_eyeAction->setIcon(KivoIcons::eye(KivoTheme::outline(), !m_passwordHidden));
    // The tooltip names what a press will do, not the present state: a hidden password offers
    // "showPassword".
    m_eyeAction->setToolTip(texts.value(m_passwordHidden ? QStringLiteral("showPassword")
                                                         : QStringLiteral("hidePassword")));
    m_eyeAction->setEnabled(!m_busy);
    // Signing in also waits for the configuration, while the settings button below does not, so
    // the settings can be opened before it has loaded.
    m_signInButton->setEnabled(!m_busy && m_configurationLoaded);
    m_testButton->setEnabled(!m_busy && m_configurationLoaded);
    m_configureButton->setEnabled(!m_busy);
    // The caption makes way for the spinner; the accessible name set in retranslate() still
    // identifies the button.
    m_signInButton->setText(m_busy ? QString() : texts.value(QStringLiteral("signIn")));
    m_spinner->setVisible(m_busy);
    if (m_busy) {
        // Centred anew on each refresh while busy. The button spans the form's fixed width, so
        // resizing the window does not shift its middle.
        m_spinner->move((m_signInButton->width() - m_spinner->width()) / 2,
                        (m_signInButton->height() - m_spinner->height()) / 2);
    }
    m_userError->setText(m_userMissing ? texts.value(QStringLiteral("enterUser")) : QString());
    m_userError->setVisible(m_userMissing);
    m_passwordError->setText(m_passwordMissing ? texts.value(QStringLiteral("enterPassword")) : QString());
    m_passwordError->setVisible(m_passwordMissing);
    m_errorLabel->setVisible(!m_errorText.isEmpty());
    // Localised on each refresh from the stored text, so a message already showing follows a
    // change of language.
    m_errorLabel->setText(m_errorText.isEmpty() ? QString() : QuenzorErrorText::localize(m_errorText));
}

void LoginScreen::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    refresh();
}

// Sets both flags before refreshing, so two empty fields show two messages at once. Only the user
// is trimmed for the check: blanks alone count as a missing user, but as a given password. The
// fields' contents are not changed.
bool LoginScreen::validate()
{
    // Checked only when a sign-in starts; the messages follow the language until the next try.
    m_userMissing = m_userField->text().trimmed().isEmpty();
    m_passwordMissing = m_passwordField->text().isEmpty();
    refresh();
    return !m_userMissing && !m_passwordMissing;
}

// buildView() leaves these texts empty, so this is needed once after it as well as after a change
// of language. The closing refresh() redoes the texts that depend on state: the sign-in caption,
// the tooltip and the messages.
void LoginScreen::retranslate()
{
    const PosText texts = PosText::of(this);
    m_connectionLabel->setText(texts.value(QStringLiteral("connection")));
    m_connectionBox->setAccessibleName(m_connectionLabel->text());
    m_userField->setPlaceholderText(texts.value(QStringLiteral("userHint")));
    // The fields have no label of their own, so the hint doubles as the name for screen readers.
    m_userField->setAccessibleName(m_userField->placeholderText());
    m_passwordField->setPlaceholderText(texts.value(QStringLiteral("password")));
    m_passwordField->setAccessibleName(m_passwordField->placeholderText());
    m_signInButton->setAccessibleName(texts.value(QStringLiteral("signIn")));
    m_testButton->setText(texts.value(QStringLiteral("test")));
    m_configureButton->setText(texts.value(QStringLiteral("settings")));
    refresh();
}

void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// An empty text hides the error line.
void LoginScreen::setErrorText(const QString &text)
{
    m_errorText = text;
    refresh();
}
