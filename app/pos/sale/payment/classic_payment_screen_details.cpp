/*
 * Places the document details below the customer block and keeps the series in step with the
 * shared ClassicPaymentState. A combo box and a line edit share one spot, and refresh() shows the
 * box when the state offers series and the field when it offers none. Either one writes the series
 * into the state.
 */
#include "pos/sale/payment/classic_payment_screen_details.h"

#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

ClassicPaymentScreenDetails::ClassicPaymentScreenDetails(ClassicCanvas *canvas, ClassicPaymentState *state,
                                                         const PosText &texts)
    : QObject(canvas)
    , m_canvas(canvas)
    , m_state(state)
{
    m_heading = ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("documentDetails")), QRect(), 12, true,
                                          Qt::AlignCenter);
    m_seriesCaption = ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("series")), QRect());
    m_seriesList = new QComboBox(canvas);
    ClassicPaymentLook::place(canvas, m_seriesList, QRect(), 12);
    m_seriesList->setObjectName(QStringLiteral("payment-series"));
    m_seriesList->setAccessibleName(texts.ui(QStringLiteral("series")));
    m_seriesField = ClassicPaymentLook::field(canvas, QStringLiteral("payment-series-input"), QRect(), 12);
    m_seriesField->setAccessibleName(texts.ui(QStringLiteral("series")));
    connect(m_seriesField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state->document().setSeries(text); });
    // A choice from the list is copied into the hidden field too, so both controls agree if the
    // options later vanish. m_filling makes the handler ignore anything raised while refresh()
    // rebuilds the list.
    connect(m_seriesList, &QComboBox::activated, this, [this](int index) {
        if (!m_filling && index >= 0) {
            m_state->document().setSeries(m_seriesList->itemText(index));
            ClassicPaymentLook::syncText(m_seriesField, m_state->document().series());
        }
    });
    // The widgets were created with empty rectangles and get their real places here; 60 is the
    // offset for a page without a customer.
    refresh(60);
}

void ClassicPaymentScreenDetails::refresh(int offset)
{
    ClassicPaymentLook::place(m_canvas, m_heading, QRect(494, 211 + offset, 234, 20));
    ClassicPaymentLook::place(m_canvas, m_seriesCaption, QRect(494, 293 + offset, 40, 20));
    const QRect control(534, 287 + offset, 50, 24);
    ClassicPaymentLook::place(m_canvas, m_seriesList, control, 12);
    ClassicPaymentLook::place(m_canvas, m_seriesField, control, 12);

    const QStringList options = m_state->document().seriesOptions();
    const bool listed = !options.isEmpty();
    m_seriesList->setVisible(listed);
    m_seriesField->setVisible(!listed);
    ClassicPaymentLook::syncText(m_seriesField, m_state->document().series());
    m_filling = true;
    QStringList shown;
    for (int i = 0; i < m_seriesList->count(); ++i) {
        shown.append(m_seriesList->itemText(i));
    }
    // The list is rebuilt only when the options differ, in content or order, so an ordinary
    // refresh leaves the items alone.
    if (shown != options) {
        m_seriesList->clear();
        m_seriesList->addItems(options);
    }
    // Surrounding blanks are ignored, so " A " selects "A". A series missing from the options
    // gives index -1: the box shows no selection while the state keeps its value.
    m_seriesList->setCurrentIndex(int(options.indexOf(m_state->document().series().trimmed())));
    m_filling = false;
}
