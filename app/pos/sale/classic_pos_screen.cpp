/*
 * Lays out the sale screen on one canvas and links its parts to the callbacks in m_inputs. Data
 * comes in through setInputs(), which stores it, starts over when the position changed, and ends
 * in refresh(), which writes the state into the widgets. Input goes the other way: keys pass
 * through pressKey() to the position box, the keypad or action(), and commands the screen does not
 * handle itself go to onAction along with the keypad and position. The position text is kept in
 * m_position and is changed through setPositionText(), which keeps both position widgets in step
 * with it.
 */
#include "pos/sale/classic_pos_screen.h"

#include "core/texts/pos_text.h"
#include "platform/seams.h"
#include "pos/controls/classic/classic_brand_header.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/controls/classic/classic_text_button.h"
#include "pos/sale/classic_pos_screen_fields.h"
#include "pos/sale/classic_pos_screen_format.h"
#include "pos/sale/classic_pos_screen_grids.h"
#include "pos/sale/classic_pos_screen_keys.h"
#include "pos/sale/classic_pos_screen_ticket_panel.h"
#include "pos/sale/classic_ticket_panel_notifier.h"

#include <QFont>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QColor screenRuleColour(0xa9, 0xb1, 0xb9);
const QColor screenPanelColour(0xe0, 0xe4, 0xe8);
constexpr int firstCommandKeys = 12; // "1".."9", "C", "0", ","
} // namespace

// Builds each widget once; later inputs only change texts, actions and visibility. Callbacks are
// looked up in m_inputs when a signal arrives, so new inputs take effect without connecting again.
ClassicPosScreen::ClassicPosScreen(QWidget *parent)
    : QWidget(parent)
    , m_canvas(new ClassicCanvas)
    , m_keypad(new ClassicKeypad(this))
    , m_now(Clock::now())
{
    setObjectName(QStringLiteral("classic-pos-screen"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_canvas);
    m_canvas->setBackground(QStringLiteral(":/assets/classic/pos_base.png"));

    const Qt::Alignment leftAlign = Qt::AlignLeft | Qt::AlignVCenter;
    m_brand = new ClassicBrandHeader;
    m_brand->setObjectName(QStringLiteral("brand"));
    m_canvas->place(m_brand, {10, 4, 255, 70});
    m_operator = addLabel(QStringLiteral("operator"), {14, 62, 250, 15}, 12, false, leftAlign);
    m_clockLabel = addLabel(QStringLiteral("clock"), {885, 19, 76, 18}, 14, true, Qt::AlignCenter);
    m_accessLabel = addLabel(QStringLiteral("access-date"), {885, 46, 76, 30}, 12, true, Qt::AlignCenter);

    m_positionCaption = addLabel(QStringLiteral("position-caption"), {14, 91, 65, 25}, 14, true, leftAlign);
    ClassicLabelStyle captionStyle = m_positionCaption->style();
    captionStyle.shrinkToFit = true;
    m_positionCaption->setStyle(captionStyle);

    m_choosePosition = new ClassicTextButton;
    m_choosePosition->setObjectName(QStringLiteral("choose-position"));
    ClassicLabelStyle boxStyle;
    boxStyle.size = 23;
    boxStyle.alignment = Qt::AlignCenter;
    boxStyle.background = QColor(Qt::white);
    boxStyle.shrinkToFit = true;
    m_choosePosition->setStyle(boxStyle);
    m_canvas->place(m_choosePosition, {81, 90, 52, 25});

    // Lies on the same spot as the choose-position button. refresh() shows the box for "Comanda"
    // and the button otherwise, so the two are never visible together.
    m_positionInput = new QLineEdit;
    m_positionInput->setObjectName(QStringLiteral("command-position-input"));
    m_positionInput->setAlignment(Qt::AlignCenter);
    m_positionInput->setMaxLength(6);
    // A validator limits typing only, as QLineEdit::setText() goes past it; setPositionText()
    // therefore filters its text itself.
    m_positionInput->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_positionInput));
    m_positionInput->setInputMethodHints(Qt::ImhDigitsOnly);
    m_positionInput->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 3px; }"));
    m_canvas->place(m_positionInput, {81, 90, 80, 25});
    // The style follows the canvas: 20 pixels at scale 1, 30 at scale 1.5. The lower bound of 1 is
    // needed because QFont takes no pixel size of zero.
    const auto monospaceFont = [this] {
        QFont font(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setItalic(true);
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(20 * m_canvas->scale()))));
        m_positionInput->setFont(font);
    };
    // Called once by hand, since the signal only reports later changes of scale.
    monospaceFont();
    connect(m_canvas, &ClassicCanvas::scaleChanged, m_positionInput, monospaceFont);
    // Emptied by hand, the box leaves the card it named: the next article asks for a card.
    connect(m_positionInput, &QLineEdit::textEdited, this, [this](const QString &text) {
        setPositionText(text, ClassicPosScreenFormat::positionDigits(text).isEmpty());
    });
    // Enter is what reports a typed number; while digits are being typed the owner hears nothing.
    connect(m_positionInput, &QLineEdit::returnPressed, this,
            [this] { setPositionText(m_positionInput->text(), true); });

    m_customerBox = new ClassicTextButton;
    m_customerBox->setObjectName(QStringLiteral("customer-box"));
    ClassicLabelStyle customerStyle;
    customerStyle.size = 13;
    customerStyle.alignment = Qt::AlignCenter;
    customerStyle.background = QColor(Qt::white);
    m_customerBox->setStyle(customerStyle);
    m_canvas->place(m_customerBox, {14, 124, 176, 25});
    m_customerName = addLabel(QStringLiteral("customer-name"), {14, 151, 250, 14}, 11, false, Qt::AlignCenter);
    m_waitTime = addLabel(QStringLiteral("wait-time"), {14, 166, 250, 18}, 12, false, leftAlign);
    ClassicLabel *separator = addLabel(QStringLiteral("separator"), {14, 194, 250, 1}, 12, false, leftAlign);
    ClassicLabelStyle rule;
    rule.background = screenRuleColour;
    separator->setStyle(rule);
    // Under the last row of tiles and inside the canvas' foot: a long sentence is drawn smaller
    // to fit its one line, and reads whole under the pointer.
    m_statusLine = addLabel(QStringLiteral("status-line"), {480, 585, 475, 15}, 10, false, leftAlign);
    ClassicLabelStyle statusStyle = m_statusLine->style();
    statusStyle.shrinkToFit = true;
    // The panels' frame ends above the canvas' dark foot: a band of their colour keeps the line readable.
    statusStyle.background = screenPanelColour;
    m_statusLine->setStyle(statusStyle);
    m_statusLine->hide();

    m_ticketPanel = new ClassicPosScreenTicketPanel(m_canvas);
    connect(m_ticketPanel, &ClassicPosScreenTicketPanel::lineTapped, this, &ClassicPosScreen::selectLine);
    m_fields = new ClassicPosScreenFields(m_canvas, m_keypad);
    connect(m_fields, &ClassicPosScreenFields::referenceSubmitted, this,
            [this] { action(QStringLiteral("Inserir referência")); });
    connect(m_fields, &ClassicPosScreenFields::barcodeRequested, this,
            [this] { action(QStringLiteral("Ler código de barras")); });
    m_keys = new ClassicPosScreenKeys(m_canvas);
    connect(m_keys, &ClassicPosScreenKeys::commandPressed, this, &ClassicPosScreen::action);
    connect(m_keys, &ClassicPosScreenKeys::keyPressed, this, &ClassicPosScreen::pressKey);
    m_grids = new ClassicPosScreenGrids(m_canvas);
    connect(m_grids, &ClassicPosScreenGrids::categoryChosen, this, [this](const QString &code) {
        if (m_inputs.onCategory) {
            m_inputs.onCategory(code);
        }
    });
    // Hands over the keypad itself, so the owner reads the fields as they are at the tap and can
    // change them.
    connect(m_grids, &ClassicPosScreenGrids::articleTapped, this, [this](const ClassicArticle &article) {
        if (m_inputs.onInsert) {
            m_inputs.onInsert(article, m_keypad, m_position);
        }
    });

    m_clock.setInterval(clockMs);
    connect(&m_clock, &QTimer::timeout, this, &ClassicPosScreen::tick);
    // The captions must be set before refresh(), which writes them into the labels.
    applyTexts(PosText::of(this));
    refresh();
}

ClassicPosScreen::~ClassicPosScreen()
{
    m_clock.stop();
    // The keypad is a child and is deleted only after this class's members are gone; a signal it
    // sent then must not reach the screen.
    disconnect(m_keypad, nullptr, this, nullptr);
}

ClassicLabel *ClassicPosScreen::addLabel(const QString &name, QRectF rect, double size, bool bold,
                                         Qt::Alignment alignment)
{
    ClassicLabelStyle style;
    style.size = size;
    style.bold = bold;
    style.alignment = alignment;
    return ClassicLabel::placed(m_canvas, name, rect, style);
}

std::optional<QString> ClassicPosScreen::hint() const
{
    return m_fields->hint();
}

// Order matters here: the position is compared before m_inputs is overwritten, the texts depend on
// the new position kind, and refresh() comes last because it shows the position set just before.
void ClassicPosScreen::setInputs(ClassicPosScreenInputs inputs, const PosText &text)
{
    // The first call counts as a new position even when it brings none. Later calls with the same
    // position keep the keypad entry and the selected line, so an ordinary update does not disturb
    // typing.
    const bool newPosition = !m_hasInputs || inputs.positionText != m_inputs.positionText;
    m_inputs = std::move(inputs);
    m_hasInputs = true;
    applyTexts(text);
    if (newPosition) {
        // Before following: the lines shown next are another ticket's.
        m_ticketPanel->startOver();
    }
    m_ticketPanel->follow(m_inputs.ticketPanel);
    if (newPosition) {
        m_selectedLine.reset();
        m_keypad->clear();
        setPositionText(m_inputs.positionText.value_or(QString()));
    }
    refresh();
}

void ClassicPosScreen::applyTexts(const PosText &text)
{
    // Reads the kind from m_inputs, so new inputs have to be stored before this runs.
    m_positionLabel = m_inputs.positionKind == u"Comanda" ? text.ui(QStringLiteral("command"))
                                                         : text.ui(QStringLiteral("position"));
    m_waitingCaption = text.ui(QStringLiteral("labelColon"), {{QStringLiteral("label"), text.ui(QStringLiteral("waitingTime"))}});
    m_ticketPanel->setTexts(text);
    m_fields->setTexts(text);
    m_keys->setTexts(text);
}

// Can be called at any time: it rewrites the widgets from m_inputs, m_position and the prepared
// captions, and calls no owner callback.
void ClassicPosScreen::refresh()
{
    const ClassicPosScreenInputs &in = m_inputs;
    m_brand->setBrand(in.brand);
    const QString user = in.user.trimmed();
    m_operator->setText(user.isEmpty() ? QStringLiteral("POS") : user);

    const bool orderCards = in.positionKind == u"Comanda";
    // There is no flag for this: having a callback for choosing a position is what makes the
    // button appear.
    const bool restaurant = static_cast<bool>(in.onChoosePosition);
    m_positionCaption->setVisible(!in.mesaZero);
    m_positionCaption->setText(m_positionLabel);
    m_choosePosition->setVisible(!in.mesaZero && !orderCards && restaurant);
    m_choosePosition->setShownText(m_position);
    // While busy the button stays visible but gets an empty action, so its text does not vanish
    // during a request.
    m_choosePosition->setAction(in.busy || !restaurant ? std::function<void()>() : in.onChoosePosition);
    m_positionInput->setVisible(!in.mesaZero && orderCards);
    m_positionInput->setEnabled(!in.busy);

    m_customerBox->setVisible(!in.entryOnly);
    m_customerBox->setShownText(in.entityLabel);
    m_customerBox->setAction(in.onEditVat);
    const QString name = in.entityNameLabel.trimmed();
    m_customerName->setVisible(!in.entryOnly && !name.isEmpty());
    m_customerName->setText(name);

    m_statusLine->setVisible(in.statusMessage.has_value());
    m_statusLine->setText(in.statusMessage.value_or(QString()));
    // The line may be drawn small to fit, so the tooltip carries the same sentence.
    m_statusLine->setToolTip(in.statusMessage.value_or(QString()));

    m_keys->update({in.busy, in.entryOnly, in.command});
    m_grids->update({in.articles, in.categories, in.imageScope, in.imageSession, in.busy});
    showClockTexts();
}

void ClassicPosScreen::showClockTexts()
{
    m_clockLabel->setText(ClassicPosScreenFormat::clock(m_now));
    m_accessLabel->setText(ClassicPosScreenFormat::accessDate(m_inputs.accessTime));
    const QString wait = ClassicPosScreenFormat::waitTime(m_inputs.ticketTime, m_now);
    // The language's own way to put a value after its label ("Wartezeit: 5 min").
    m_waitTime->setText(wait.isEmpty() ? m_waitingCaption : m_waitingCaption + u' ' + wait);
}

void ClassicPosScreen::tick()
{
    // Only the clock and the wait time change with the time.
    m_now = Clock::now();
    showClockTexts();
}

// The clock runs only while the screen is visible. The screen takes the focus itself, so that it
// does not start in a child such as the position box.
void ClassicPosScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_clock.start();
    setFocus(Qt::OtherFocusReason);
}

void ClassicPosScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_clock.stop();
}

// Every change of position passes through here. `notify` says whether the owner may be told; the
// widgets are updated either way.
void ClassicPosScreen::setPositionText(const QString &text, bool notify)
{
    const QString digits = ClassicPosScreenFormat::positionDigits(text);
    m_position = digits;
    // Setting equal text would throw the caret to the end while the user edits in the middle.
    // Since setText() does not emit textEdited, this cannot call itself again.
    if (m_positionInput->text() != digits) {
        m_positionInput->setText(digits);
        m_positionInput->setCursorPosition(int(digits.size()));
    }
    m_choosePosition->setShownText(digits);
    // An empty position is worth reporting only when a mesa is active: with "12" active, clearing
    // the box reports "", while with none active it stays silent.
    const bool leaving = digits.isEmpty() && !m_inputs.activeMesa.trimmed().isEmpty();
    if (notify && (!digits.isEmpty() || leaving) && m_inputs.onPositionChanged) {
        m_inputs.onPositionChanged(digits);
    }
}

// Decides where digits go: with order cards and no active mesa they build the card number,
// otherwise they belong to the keypad.
bool ClassicPosScreen::typingCommand() const
{
    return m_inputs.positionKind == u"Comanda" && m_inputs.activeMesa.trimmed().isEmpty();
}

// Returns true when the key was used up. With "12" in the box, "3" makes "123" and "C" empties it;
// "," is refused and goes on to the keypad.
bool ClassicPosScreen::pressCommandKey(const QString &key)
{
    if (!typingCommand()) {
        return false;
    }
    if (key == u"C") {
        setPositionText(QString());
        return true;
    }
    if (key.size() == 1 && key.at(0).isDigit()) {
        setPositionText(m_position + key);
        return true;
    }
    return false;
}

void ClassicPosScreen::pressKey(const QString &key)
{
    // Only the first twelve grid keys may go to the position box. A match that is refused there
    // leaves the loop and is treated like any other key.
    for (int i = 0; i < firstCommandKeys; ++i) {
        if (ClassicPosScreenKeys::keypadKey(i) == key) {
            if (pressCommandKey(key)) {
                return;
            }
            break;
        }
    }
    if (key == u"*" || key == u"Fechar" || key == u"Quick") {
        action(key);
        return;
    }
    // What is left edits the keypad directly, without the busy check that action() makes, so
    // typing can go on during a request.
    m_keypad->press(key);
}

// The gate for commands: while busy they are dropped, not kept for later.
void ClassicPosScreen::action(const QString &key)
{
    if (m_inputs.busy) {
        return;
    }
    // "KeyPad" and "*" only move the selected field, so they are settled here and never reach
    // onAction.
    if (key == u"KeyPad") {
        m_fields->selectField(m_keypad->selectNextForMesaZero());
        return;
    }
    if (key == u"*") {
        m_fields->selectField(m_keypad->multiplyTarget(), false);
        return;
    }
    if (m_inputs.onAction) {
        m_inputs.onAction(key, m_keypad, m_position);
    }
}

// The panel marks the line before the owner is told. The reference travels inside the command
// text: "A1" is sent as "Selecionar:A1". It does not pass through action(), so a busy screen still
// lets a line be selected.
void ClassicPosScreen::selectLine(const QString &reference)
{
    m_selectedLine = reference;
    m_ticketPanel->setSelectedLine(reference);
    if (m_inputs.onAction) {
        m_inputs.onAction(QStringLiteral("Selecionar:") + reference, m_keypad, m_position);
    }
}
