/*
 * Turns the seed colour and the sizes of the header into one QPalette and one Qt style sheet. The
 * setters write a name on a widget as a dynamic property, and the attribute selectors of the sheet
 * match that name. apply() puts the palette and the filled-in sheet on a page's root, from where
 * Qt carries them to the widgets inside. Properties may be set before or after apply(), because
 * each setter polishes an already polished widget again.
 */
#include "platform/ui/kivo_style.h"

#include <QAbstractButton>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {
// These names are repeated in the selectors of the sheet below, as in [kivoKind="filled"].
// Renaming one here alone raises no error; the rules simply stop matching.
const char kKindProperty[] = "kivoKind";
const char kSegmentProperty[] = "kivoSegment";
const char kSizeProperty[] = "kivoSize";

// Tones of the seed's hue: dark tones for text and accents on light surfaces, light tones
// for containers.
QColor kivoStyleTone(int lightness)
{
    // Hue and saturation come from the seed, the lightness from the caller on Qt's scale of 0 to
    // 255. The seed 0x217185 has hue 192 and a saturation of about 154, so the cap of 180 leaves
    // it as it is; a more vivid seed would be held at 180.
    const QColor seed = KivoStyle::seed();
    return QColor::fromHsl(seed.hslHue(), qMin(seed.hslSaturation(), 180), lightness);
}

// Gives the value that the kivoKind selectors compare with, so each string must match the sheet
// exactly. The switch has no default, which lets a compiler warn about a Kind without a name.
QString kivoStyleKindName(KivoStyle::Kind kind)
{
    switch (kind) {
    case KivoStyle::Kind::filledButton:
        return QStringLiteral("filled");
    case KivoStyle::Kind::outlinedButton:
        return QStringLiteral("outlined");
    case KivoStyle::Kind::textButton:
        return QStringLiteral("text");
    case KivoStyle::Kind::iconButton:
        return QStringLiteral("icon");
    case KivoStyle::Kind::segment:
        return QStringLiteral("segment");
    case KivoStyle::Kind::codeField:
        return QStringLiteral("code");
    case KivoStyle::Kind::card:
        return QStringLiteral("card");
    case KivoStyle::Kind::divider:
        return QStringLiteral("divider");
    case KivoStyle::Kind::title:
        return QStringLiteral("title");
    case KivoStyle::Kind::heading:
        return QStringLiteral("heading");
    case KivoStyle::Kind::help:
        return QStringLiteral("help");
    case KivoStyle::Kind::errorText:
        return QStringLiteral("error");
    case KivoStyle::Kind::touchDialog:
        return QStringLiteral("touch");
    }
    return QString();
}

// The sheet has no rule for middle, so such a segment keeps the square corners of the base segment
// rule.
QString kivoStyleSegmentName(KivoStyle::SegmentEnd end)
{
    switch (end) {
    case KivoStyle::SegmentEnd::first:
        return QStringLiteral("first");
    case KivoStyle::SegmentEnd::middle:
        return QStringLiteral("middle");
    case KivoStyle::SegmentEnd::last:
        return QStringLiteral("last");
    case KivoStyle::SegmentEnd::only:
        return QStringLiteral("only");
    }
    return QString();
}

// A property set after the widget was polished takes effect only once it is polished again.
void kivoStyleRepolish(QWidget *widget)
{
    // A widget not yet polished is left alone: its first polish will read the property as it then
    // stands.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

// %1 primary, %2 on primary, %3 primary container, %4 on primary container, %5 on surface,
// %6 outline, %7 outline variant, %8 surface variant, %9 error; then the button, card and field
// radii, the button height, the hover colours and the quiet text colour; %17 to %20 the code
// field, large button and page; %21 and %22 the touch height and text size.
const char kKivoStyleSheet[] = R"(
QWidget[kivoKind="page"] { background: %20; }
QScrollArea { background: transparent; }
QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }
QPushButton[kivoKind="filled"] {
    background: %1; color: %2; border: none; border-radius: %10px;
    min-height: %13px; padding: 0 24px; font-weight: 600;
}
QPushButton[kivoKind][kivoSize="large"] { min-height: %19px; }
QPushButton[kivoKind="filled"]:hover { background: %14; }
QPushButton[kivoKind="filled"]:pressed { background: %4; }
QPushButton[kivoKind="filled"]:disabled { background: %8; color: %6; }
QToolButton[kivoKind="filled"] {
    background: %1; color: %2; border: none; border-radius: %10px; padding: 2px 8px; font-weight: 600;
}
QToolButton[kivoKind="filled"]:disabled { background: %8; color: %6; }
QPushButton[kivoKind="outlined"] {
    background: white; color: %1; border: 1px solid %6; border-radius: %10px;
    min-height: %13px; padding: 0 20px; font-weight: 600;
}
QPushButton[kivoKind="outlined"]:hover { background: %3; }
QPushButton[kivoKind="outlined"]:disabled { background: transparent; color: %6; border-color: %7; }
QPushButton[kivoKind="text"] {
    background: transparent; color: %1; border: none; border-radius: %10px;
    padding: 8px 12px; font-weight: 600;
}
QPushButton[kivoKind="text"]:hover { background: %3; }
QPushButton[kivoKind="text"]:disabled { color: %6; }
QToolButton[kivoKind="icon"] { background: transparent; border: none; border-radius: 18px; padding: 6px; }
QToolButton[kivoKind="icon"]:hover { background: %3; }
QPushButton[kivoKind="segment"] {
    background: white; color: %5; border: 1px solid %6; border-left: none; border-radius: 0;
    min-height: 38px; padding: 0 16px;
}
QPushButton[kivoKind="segment"][kivoSegment="first"] {
    border-left: 1px solid %6; border-top-left-radius: %10px; border-bottom-left-radius: %10px;
}
QPushButton[kivoKind="segment"][kivoSegment="last"] {
    border-top-right-radius: %10px; border-bottom-right-radius: %10px;
}
QPushButton[kivoKind="segment"][kivoSegment="only"] { border-left: 1px solid %6; border-radius: %10px; }
QPushButton[kivoKind="segment"]:hover { background: %15; }
QPushButton[kivoKind="segment"]:checked { background: %3; color: %4; }
QPushButton[kivoKind="segment"]:disabled { background: white; color: %7; border-color: %7; }
QPushButton[kivoKind="segment"]:checked:disabled { background: %8; color: %5; }
QFrame[kivoKind="card"] { background: white; border: 1px solid %7; border-radius: %11px; }
QFrame[kivoKind="divider"] { background: %7; border: none; min-height: 1px; max-height: 1px; }
QLabel[kivoKind="title"] { color: %5; font-size: 26px; font-weight: 700; }
QLabel[kivoKind="heading"] { color: %5; font-size: 17px; font-weight: 700; }
QLabel[kivoKind="help"] { color: %16; }
QLabel[kivoKind="error"] { color: %9; }
QLineEdit, QComboBox {
    background: white; color: %5; border: 1px solid %6; border-radius: %12px;
    padding: 8px 10px; min-height: 22px; selection-background-color: %1; selection-color: %2;
}
QLineEdit:focus, QComboBox:focus { border: 2px solid %1; padding: 7px 9px; }
QLineEdit:disabled, QComboBox:disabled { background: %8; color: %6; }
QLineEdit[kivoInvalid="true"], QComboBox[kivoInvalid="true"], QTextEdit[kivoInvalid="true"],
QPlainTextEdit[kivoInvalid="true"] { border: 2px solid %9; padding: 7px 9px; }
QLineEdit[kivoReadOnly="true"], QTextEdit[kivoReadOnly="true"], QPlainTextEdit[kivoReadOnly="true"] {
    background: %8; color: %5; border: 1px solid %7;
}
QLineEdit[kivoKind="code"] {
    border: 2px solid %7; border-radius: %11px; padding: 0 10px 0 %17px;
    min-height: %18px; max-height: %18px; lineedit-password-character: 9679;
}
QLineEdit[kivoKind="code"]:focus { border-color: %1; padding: 0 10px 0 %17px; }
QComboBox { padding-right: 34px; }
QComboBox:focus { padding-right: 33px; }
QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; width: 30px;
    border: none; background: transparent;
}
QComboBox::down-arrow { image: url(:/assets/icons/drop_down.svg); width: 22px; height: 22px; }
QComboBox::down-arrow:disabled { image: url(:/assets/icons/drop_down_disabled.svg); }
QComboBox QAbstractItemView {
    background: white; color: %5; border: 1px solid %7; outline: none; padding: 4px;
    selection-background-color: %3; selection-color: %4;
}
*[kivoKind="touch"] QLabel, *[kivoKind="touch"] QListView, *[kivoKind="touch"] QCheckBox,
*[kivoKind="touch"] QPushButton, *[kivoKind="touch"] QLineEdit, *[kivoKind="touch"] QComboBox { font-size: %22px; }
*[kivoKind="touch"] QListView::item { min-height: %21px; padding: 0 12px; }
*[kivoKind="touch"] QListView::indicator, *[kivoKind="touch"] QCheckBox::indicator { width: 26px; height: 26px; }
*[kivoKind="touch"] QCheckBox { min-height: %21px; }
*[kivoKind="touch"] QPushButton { min-height: %21px; min-width: 96px; padding: 0 20px; }
*[kivoKind="touch"] QLineEdit, *[kivoKind="touch"] QComboBox { min-height: 26px; }
QProgressBar { background: %8; border: none; border-radius: 2px; max-height: 4px; }
QProgressBar::chunk { background: %1; border-radius: 2px; }
)";
} // namespace

QColor KivoStyle::seed()
{
    return QColor::fromRgba(seedRgb);
}

// Lightness 60 is darker than the seed, whose own is 83, halfway between its lowest and highest
// channel: (33 + 133) / 2.
QColor KivoStyle::primary()
{
    return kivoStyleTone(60);
}

QColor KivoStyle::onPrimary()
{
    return Qt::white;
}

QColor KivoStyle::primaryContainer()
{
    return kivoStyleTone(215);
}

QColor KivoStyle::onPrimaryContainer()
{
    return kivoStyleTone(25);
}

// This and the other surface and outline colours, like error(), are fixed values and not tones of
// the seed, so a new seedRgb leaves them unchanged.
QColor KivoStyle::surface()
{
    return QColor(0xF5, 0xFA, 0xFB);
}

QColor KivoStyle::onSurface()
{
    return QColor(0x17, 0x1D, 0x1E);
}

QColor KivoStyle::onSurfaceVariant()
{
    return QColor(0x3F, 0x48, 0x4A);
}

QColor KivoStyle::surfaceVariant()
{
    return QColor(0xDB, 0xE4, 0xE6);
}

// Serves twice in the sheet: as the border of enabled fields, outlined buttons and segments, and
// as the text of disabled fields and of disabled filled, outlined and text buttons.
QColor KivoStyle::outline()
{
    return QColor(0x6F, 0x79, 0x7B);
}

QColor KivoStyle::outlineVariant()
{
    return QColor(0xBF, 0xC8, 0xCA);
}

QColor KivoStyle::error()
{
    return QColor(0xBA, 0x1A, 0x1A);
}

// Alpha 0x66 is 102 of 255, so the black covers 40 percent and the window stays visible beneath.
QColor KivoStyle::scrim()
{
    return QColor(0, 0, 0, 0x66);
}

QPalette KivoStyle::palette()
{
    QPalette p;
    p.setColor(QPalette::Window, surface());
    p.setColor(QPalette::WindowText, onSurface());
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, surfaceVariant());
    p.setColor(QPalette::Text, onSurface());
    p.setColor(QPalette::PlaceholderText, outline());
    p.setColor(QPalette::Button, surfaceVariant());
    p.setColor(QPalette::ButtonText, onSurface());
    p.setColor(QPalette::Highlight, primary());
    p.setColor(QPalette::HighlightedText, onPrimary());
    p.setColor(QPalette::Link, primary());
    p.setColor(QPalette::ToolTipBase, onSurface());
    p.setColor(QPalette::ToolTipText, surface());
    // setColor() without a group writes all groups, so the disabled text colours have to follow
    // the general ones; set earlier, they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, outline());
    }
    return p;
}

void KivoStyle::setKind(QWidget *widget, Kind kind)
{
    widget->setProperty(kKindProperty, kivoStyleKindName(kind));
    kivoStyleRepolish(widget);
}

// Takes effect only together with Kind::segment, as the sheet's rules ask for both properties. The
// base rule draws no left border, so neighbours share one line; first and only add it back where
// the row begins.
void KivoStyle::setSegmentEnd(QAbstractButton *segment, SegmentEnd end)
{
    segment->setProperty(kSegmentProperty, kivoStyleSegmentName(end));
    kivoStyleRepolish(segment);
}

// The large rule matches a QPushButton that has some kivoKind, so setKind() is needed too. With
// two attribute selectors it outranks the plain rule of the kind, and a height of 48 wins over 40.
void KivoStyle::setLarge(QAbstractButton *button)
{
    button->setProperty(kSizeProperty, QStringLiteral("large"));
    kivoStyleRepolish(button);
}

QString KivoStyle::styleSheet(const QString &extra)
{
    QColor hover = primary();
    hover = hover.lighter(125);
    QColor segmentHover = primaryContainer();
    // Alpha 110 of 255 makes a segment's hover fainter than its checked fill, which is the same
    // colour opaque. HexArgb below writes the alpha into the name; a plain name() would drop it.
    segmentHover.setAlpha(110);
    // The first arg() fills %1 to %9 in one pass; each later call takes the lowest markers still
    // left, so the order of calls must follow the numbers. %17 is 10 + 12 = 22, the left padding
    // of a code field against 10 on the right. %18 is 56 - 4 = 52, because the 2px borders above
    // and below lie outside min-height.
    const QString sheet = QString::fromLatin1(kKivoStyleSheet)
                              .arg(primary().name(), onPrimary().name(), primaryContainer().name(),
                                   onPrimaryContainer().name(), onSurface().name(), outline().name(),
                                   outlineVariant().name(), surfaceVariant().name(), error().name())
                              .arg(buttonRadius)
                              .arg(cardRadius)
                              .arg(fieldRadius)
                              .arg(buttonHeight)
                              .arg(hover.name(), segmentHover.name(QColor::HexArgb), onSurfaceVariant().name())
                              .arg(10 + codeLetterSpacing)
                              .arg(codeFieldHeight - 4)
                              .arg(largeButtonHeight)
                              .arg(surface().name())
                              .arg(touchHeight)
                              .arg(touchTextSize);
    // Appended after the markers are filled, so a percent sign in `extra` stays as written. At
    // equal specificity the later rule wins, which lets a page override the shared ones.
    return extra.isEmpty() ? sheet : sheet + extra;
}

void KivoStyle::apply(QWidget *root, const QString &extra)
{
    root->setPalette(palette());
    // The page's own background, drawn by the sheet like every other surface.
    root->setAttribute(Qt::WA_StyledBackground, true);
    // A root that already has a kind, such as a touch dialog, keeps it; overwriting it with "page"
    // would switch off the touch rules, which match the descendants of that root.
    if (!root->property(kKindProperty).isValid()) {
        root->setProperty(kKindProperty, QStringLiteral("page"));
    }
    // Comes last, so the kind is in place when Qt polishes the tree with the new sheet; the
    // property set above therefore needs no repolish of its own.
    root->setStyleSheet(styleSheet(extra));
}
