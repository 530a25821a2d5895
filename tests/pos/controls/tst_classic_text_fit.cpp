// Every text of the sale and payment screens, drawn in every language at the classic canvas
// size: a button or box may wrap between words, never inside one, and keep to its box; a
// caption that shrinks to fit stays readable.
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/controls/classic/classic_text.h"
#include "pos/controls/classic/classic_text_button.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_ticket_panel_notifier.h"
#include "pos/sale/payment/classic_payment_screen.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
// The twelve languages of the point of sale.
const QStringList textFitLanguages{QStringLiteral("pt-PT"), QStringLiteral("pt-BR"), QStringLiteral("es-ES"),
                                   QStringLiteral("ca-ES"), QStringLiteral("gl-ES"), QStringLiteral("eu-ES"),
                                   QStringLiteral("fr-FR"), QStringLiteral("it-IT"), QStringLiteral("en-GB"),
                                   QStringLiteral("de-DE"), QStringLiteral("ga-IE"), QStringLiteral("nl-NL")};

// A caption may shrink to fit its box, but not below this.
constexpr double textFitSmallestCaption = 14.0;

// The words of `lines` read as one text: a line may end after a hyphen or a slash, which
// joins the next line without a blank.
QStringList textFitWords(const QStringList &lines)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString joined;
    for (const QString &line : lines) {
        const QString part = line.trimmed();
        const bool glued = joined.endsWith(QLatin1Char('-')) || joined.endsWith(QLatin1Char('/'));
        joined += (joined.isEmpty() || glued ? QString() : QStringLiteral(" ")) + part;
    }
    return joined.split(blanks, Qt::SkipEmptyParts);
}

QString textFitShown(const QString &text)
{
    return QStringLiteral("\"") + QString(text).replace(QLatin1Char('\n'), QLatin1Char('|')) + QStringLiteral("\"");
}

// What does not fit among the texts drawn on `root`, one line each.
QStringList textFitProblems(QWidget *root)
{
    QStringList problems;
    // `font` and `width`: what each line is drawn with and may take.
    const auto checkLines = [&problems](QWidget *widget, const QString &text, const QStringList &lines,
                                        double lineHeight, double height, const QFont &font, double width) {
        const QString box = QStringLiteral(" (box %1 x %2)").arg(widget->width()).arg(widget->height());
        double widest = 0;
        for (const QString &line : lines) {
            widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line.trimmed()));
        }
        if (widest > width + 0.5) {
            problems.append(textFitShown(text) + QStringLiteral(" is wider than its box") + box);
        } else if (textFitWords(lines) != textFitWords({text})) {
            problems.append(textFitShown(text) + QStringLiteral(" is broken inside a word or cut: ")
                            + textFitShown(lines.join(QLatin1Char('\n'))) + box);
        } else if (lines.size() > 1 && lines.size() * lineHeight > height + 0.5) {
            problems.append(textFitShown(text) + QStringLiteral(" takes %1 lines, more than its box holds").arg(lines.size())
                            + box);
        }
    };
    for (ClassicButton *button : root->findChildren<ClassicButton *>()) {
        if (button->isVisibleTo(root) && !button->content() && !button->label().isEmpty()) {
            const double scale = ClassicCanvas::scaleFor(button);
            const QFont font = ClassicCanvas::font(button, button->drawnFontSize(), true);
            checkLines(button, button->label(), button->drawnLines(), font.pixelSize() * 1.12,
                       button->height() - 8.0 * scale, font, button->width() - 2.0);
        }
    }
    static const QRegularExpression letter(QStringLiteral("[\\p{L}\\p{N}]"));
    const auto checkBox = [&](QWidget *widget, const QString &text, const ClassicLabelStyle &style) {
        // Arrows and other signs are drawn from whatever font has them, not texts to translate.
        if (!widget->isVisibleTo(root) || !text.contains(letter)) {
            return;
        }
        if (style.shrinkToFit) {
            const double size = ClassicLabel::drawnSize(widget, text, style);
            // A pixel less keeps the trade's word in a caption that is a fraction too wide.
            if (size < std::min(style.size, textFitSmallestCaption) - 1.0) {
                problems.append(textFitShown(text) + QStringLiteral(" shrinks to %1 px (box %2)").arg(size).arg(widget->width()));
            }
        } else {
            const double inset = style.background || style.frame ? 6.0 * ClassicCanvas::scaleFor(widget) : 0.0;
            const QFont font = ClassicCanvas::font(widget, style.size, style.bold);
            checkLines(widget, text, ClassicLabel::drawnLines(widget, text, style), font.pixelSize() * style.lineHeight,
                       widget->height(), font, widget->width() - inset);
        }
    };
    for (ClassicLabel *label : root->findChildren<ClassicLabel *>()) {
        checkBox(label, label->text(), label->style());
    }
    for (ClassicTextButton *box : root->findChildren<ClassicTextButton *>()) {
        checkBox(box, box->shownText(), box->style());
    }
    return problems;
}

ClassicPaymentScreenArgs textFitPaymentArgs(const QString &positionKind)
{
    ClassicPaymentScreenArgs args;
    args.ticket = QStringLiteral("T-100");
    args.totalCents = 12500;
    args.lines = {LinhaPos{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("R1"), QStringLiteral("Bica"),
                           QStringLiteral("10"), QStringLiteral("12.5"), QStringLiteral("125"), QStringLiteral("13"), {}, {}, {}, {}, {}, {}, {}}};
    args.position = QStringLiteral("12");
    args.positionKind = positionKind;
    args.documentType = QStringLiteral("FS");
    args.operatorUser = QStringLiteral("demo");
    args.customerName = QStringLiteral("Ana Martins");
    args.taxId = QStringLiteral("123456789");
    args.onJoinTables = [](QStringList) -> QCoro::Task<ClassicPaymentTicket> { co_return ClassicPaymentTicket{}; };
    return args;
}

// The buttons of `root` whose caption is broken inside a word or runs out of its face.
QStringList textFitBrokenCaptions(QWidget *root)
{
    QStringList problems;
    for (ClassicButton *button : root->findChildren<ClassicButton *>()) {
        if (!button->isVisibleTo(root) || button->content() || button->label().isEmpty()) {
            continue;
        }
        const QStringList lines = button->drawnLines();
        const QFont font = ClassicCanvas::font(button, button->drawnFontSize(), true);
        const double room = button->width() - 8.0 * ClassicCanvas::scaleFor(button) + 0.5;
        double widest = 0;
        for (const QString &line : lines) {
            widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line.trimmed()));
        }
        if (textFitWords(lines) != textFitWords({button->label()})) {
            problems.append(textFitShown(button->label()) + QStringLiteral(" is drawn as ")
                            + textFitShown(lines.join(QLatin1Char('\n'))));
        } else if (widest > room) {
            problems.append(textFitShown(button->label()) + QStringLiteral(" is wider than its face at %1 px")
                                                                .arg(font.pixelSize()));
        }
    }
    return problems;
}
// The labels of `root` whose text is broken inside a word.
QStringList textFitBrokenLabels(QWidget *root)
{
    static const QRegularExpression letter(QStringLiteral("[\\p{L}\\p{N}]"));
    QStringList problems;
    for (ClassicLabel *label : root->findChildren<ClassicLabel *>()) {
        const QString text = label->text();
        if (!label->isVisibleTo(root) || label->style().shrinkToFit || !text.contains(letter)) {
            continue;
        }
        const QStringList lines = ClassicLabel::drawnLines(label, text, label->style());
        if (textFitWords(lines) != textFitWords({text})) {
            problems.append(textFitShown(text) + QStringLiteral(" is drawn as ") + textFitShown(lines.join(QLatin1Char('\n'))));
        }
    }
    return problems;
}

// One kind of terminal: how its sale screen is opened and, when it has one of its own, its payment screen.
struct TextFitTerminal
{
    QString positionKind;
    bool entryOnly = false;
    bool payment = true;
};
} // namespace

class TestClassicTextFit : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { PosLocaleController::useConfiguredCode(std::nullopt); }

    void everyTextFitsItsBox_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("positionKind");
        QTest::addColumn<double>("scale");
        // The classic canvas size, and a larger window: fonts come in whole pixels, so a text
        // that only just fits at one size may wrap at another.
        for (const QString &language : textFitLanguages) {
            for (const QString &kind : {QStringLiteral("Posição"), QStringLiteral("Comanda")}) {
                for (const double scale : {1.0, 1.3}) {
                    QTest::addRow("%s %s x%.1f", qPrintable(language), kind == u"Comanda" ? "order card" : "position",
                                  scale)
                        << language << kind << scale;
                }
            }
        }
    }
    void everyTextFitsItsBox()
    {
        QFETCH(QString, language);
        QFETCH(QString, positionKind);
        QFETCH(double, scale);
        PosLocaleController::useConfiguredCode(language);
        const QSize size(qRound(ClassicCanvas::designWidth * scale), qRound(ClassicCanvas::designHeight * scale));

        ClassicTicketPanelNotifier panel;
        ClassicPosScreenInputs inputs;
        inputs.ticketPanel = &panel;
        inputs.positionKind = positionKind;
        inputs.user = QStringLiteral("demo");
        inputs.entityLabel = QStringLiteral("123456789");
        inputs.entityNameLabel = QStringLiteral("Ana Martins");
        ClassicPosScreen sale;
        sale.resize(size);
        sale.setInputs(inputs, PosText::fromCode(language));
        sale.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sale));
        QStringList problems;
        for (const QString &problem : textFitProblems(&sale)) {
            problems.append(QStringLiteral("sale: ") + problem);
        }
        sale.hide();

        auto payment = std::make_unique<ClassicPaymentScreen>(textFitPaymentArgs(positionKind));
        payment->resize(size);
        payment->show();
        QVERIFY(QTest::qWaitForWindowExposed(payment.get()));
        for (const QString &problem : textFitProblems(payment.get())) {
            problems.append(QStringLiteral("payment: ") + problem);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
    }

    // Text breaks between words only; a word wider than its box ends in an ellipsis inside it.
    void wordsStayWholeOrEndInAnEllipsis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two words") << "Ordaindutako zenbatekoa" << QStringList{"Ordaindutako", "zenbatekoa"};
        QTest::newRow("one word too wide") << "Kundenstammdatenverwaltung" << QStringList{"Kundenstammdatenverwaltung"};
    }

    void wordsStayWholeOrEndInAnEllipsis()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        ClassicTextStyle style;
        style.font.setPixelSize(12);
        style.colour = Qt::black;
        const QFontMetricsF metrics(style.font);
        const double width = metrics.horizontalAdvance(QStringLiteral("Ordaindutako")) + 4;
        QCOMPARE(ClassicText::lines(width, text, style), lines);
        // Drawn in the middle of a wider picture: nothing lands left or right of the box.
        QImage picture(int(width) + 200, 60, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            ClassicText::draw(painter, QRectF(100, 0, width, 60), text, style);
        }
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (x < 99 || x > 101 + int(width)) {
                    QVERIFY2(qGray(picture.pixel(x, y)) > 200, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                }
            }
        }
    }

    void noCaptionBreaksAWordAtAnyScale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("positionKind");
        QTest::addColumn<bool>("entryOnly");
        QTest::addColumn<bool>("payment");
        // A waiter-entry terminal closes with its own key and pays at another terminal.
        const QList<std::pair<const char *, TextFitTerminal>> terminals{
            {"table", {QStringLiteral("Posição"), false, true}},
            {"order card", {QStringLiteral("Comanda"), false, true}},
            {"waiter entry", {QStringLiteral("Posição"), true, false}},
        };
        for (const QString &language : textFitLanguages) {
            for (const auto &[name, terminal] : terminals) {
                QTest::addRow("%s %s", qPrintable(language), name)
                    << language << terminal.positionKind << terminal.entryOnly << terminal.payment;
            }
        }
    }
    // Every window size from a little under the design size to twice it, in steps of a hundredth:
    // fonts come in whole pixels, so a caption that fits at one scale may not at the next.
    void noCaptionBreaksAWordAtAnyScale()
    {
        QFETCH(QString, language);
        QFETCH(QString, positionKind);
        QFETCH(bool, entryOnly);
        QFETCH(bool, payment);
        PosLocaleController::useConfiguredCode(language);
        QWidget window;
        window.resize(2 * ClassicCanvas::designWidth + 10, 2 * ClassicCanvas::designHeight + 10);
        ClassicTicketPanelNotifier panel;
        ClassicPosScreenInputs inputs;
        inputs.ticketPanel = &panel;
        inputs.positionKind = positionKind;
        inputs.entryOnly = entryOnly;
        inputs.user = QStringLiteral("demo");
        QList<std::pair<QWidget *, QString>> screens{{new ClassicPosScreen(&window), QStringLiteral("sale")}};
        static_cast<ClassicPosScreen *>(screens.first().first)->setInputs(inputs, PosText::fromCode(language));
        if (payment) {
            screens.append({new ClassicPaymentScreen(textFitPaymentArgs(positionKind), &window), QStringLiteral("payment")});
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList problems;
        for (int step = 90; step <= 200; ++step) {
            const double scale = step / 100.0;
            const QSize size(qRound(ClassicCanvas::designWidth * scale), qRound(ClassicCanvas::designHeight * scale));
            for (const auto &[screen, name] : std::as_const(screens)) {
                screen->resize(size);
                for (const QString &problem : textFitBrokenCaptions(screen) + textFitBrokenLabels(screen)) {
                    problems.append(QStringLiteral("x%1 %2: ").arg(scale, 0, 'f', 2).arg(name) + problem);
                }
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestClassicTextFit)
#include "tst_classic_text_fit.moc"
