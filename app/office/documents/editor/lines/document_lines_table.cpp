/*
 * Shows the lines of the dialog state in a read-only table, or a short label when there are none.
 * The state's signals drive it: new lines reload the rows, new lookups change the type names, and
 * a changed "Estado" shows or hides the buttons column. Clicks on the buttons leave as signals
 * with no line changed here. Widths are always fitted before the height, because the height
 * depends on whether the columns overflow.
 */
#include "office/documents/editor/lines/document_lines_table.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_buttons_delegate.h"
#include "office/documents/editor/lines/document_line_texts.h"
#include "office/documents/editor/lines/document_lines_model.h"
#include "platform/ui/kivo_style.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Used both for the rows and for the height worked out in fitHeight; two different values would
// cut off the last row or leave a gap.
constexpr int kLineRowHeight = 38;
} // namespace

DocumentLinesTable::DocumentLinesTable(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("documentLinesTable"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);

    m_model = new DocumentLinesModel(documentEditorLanguage, this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("linesTable"));
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setWordWrap(false);
    m_view->setShowGrid(false);
    m_view->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid %1; }")
                              .arg(KivoStyle::outlineVariant().name()));
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kLineRowHeight);
    // Fixed sections keep the widths that fitColumns sets; the user cannot drag them and Qt does
    // not stretch them.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The delegate belongs to the view and may outlive the state, in which case the check answers
    // false. It reads the state at each call, so no copy of busy or locked has to be kept up to
    // date.
    QPointer<DocumentFormDialogState> guard(state);
    m_buttons = new DocumentLineButtonsDelegate([guard] { return guard && !guard->busy() && !guard->linesLocked(); },
                                                documentLineDeleteTooltip(documentEditorLanguage), m_view);
    m_view->setItemDelegateForColumn(DocumentLinesModel::buttons, m_buttons);
    column->addWidget(m_view);

    m_empty = new QLabel(QStringLiteral("Nenhuma linha criada."), this);
    m_empty->setObjectName(QStringLiteral("linesEmpty"));
    KivoStyle::setKind(m_empty, KivoStyle::Kind::help);
    column->addWidget(m_empty);

    connect(m_buttons, &DocumentLineButtonsDelegate::editClicked, this, &DocumentLinesTable::editRequested);
    connect(m_buttons, &DocumentLineButtonsDelegate::deleteClicked, this, &DocumentLinesTable::deleteRequested);
    connect(state, &DocumentFormDialogState::linesChanged, this, &DocumentLinesTable::showLines);
    connect(state, &DocumentFormDialogState::lookupsChanged, this,
            [this] { m_model->setLineTypes(m_state ? m_state->lookups().lists().lineTypes : QList<LookupValue>{}); });
    // Being busy changes no cell data, so the model sends nothing and the repaint is asked for
    // here. Cells are painted on the viewport, so that is the widget to update.
    connect(state, &DocumentFormDialogState::busyChanged, m_view->viewport(), qOverload<>(&QWidget::update));
    // A closed or cancelled document's lines keep no edit or delete buttons.
    const auto followState = [this] {
        if (m_state) {
            m_view->setColumnHidden(DocumentLinesModel::buttons, m_state->linesLocked());
            // Hiding or showing the buttons changes the room left for the reference and the
            // description.
            fitColumns();
        }
    };
    connect(state, &DocumentFormDialogState::fieldChanged, this, [followState](const QString &name) {
        if (name == u"Estado") {
            followState();
        }
    });
    // The connections above report later changes only, so what the state already holds is taken
    // over once here.
    followState();
    m_model->setLineTypes(state->lookups().lists().lineTypes);
    showLines();
}

// Hidden columns add nothing to this length.
int DocumentLinesTable::tableWidth() const
{
    return m_view->horizontalHeader()->length();
}

void DocumentLinesTable::showLines()
{
    if (!m_state) {
        return;
    }
    m_model->replaceAll(m_state->lines());
    const bool empty = m_state->lines().isEmpty();
    m_view->setVisible(!empty);
    m_empty->setVisible(empty);
    // fitHeight reads the column widths through tableWidth, so it has to come second.
    fitColumns();
    fitHeight();
}

void DocumentLinesTable::fitColumns()
{
    // The columns fit the editor, so the buttons at the end stay in sight: the fixed columns keep
    // their widths, the reference takes a third of what is left and the description the rest.
    // Only an editor too narrow for their least widths scrolls sideways.
    const int available = width() - 2 * m_view->frameWidth();
    int fixed = 0;
    for (int column = 0; column < DocumentLinesModel::count; ++column) {
        if (!m_view->isColumnHidden(column)) {
            fixed += DocumentLineCells::fixedWidth(column);
        }
    }
    // With 601 pixels left over and both least widths met, the reference gets 200 and the
    // description 401: taking the rest by subtraction loses no pixel to the division. In a narrow
    // editor the sum of the least widths is used instead, which makes the table wider than its
    // view.
    const int share = qMax(minimumReferenceWidth + minimumDescriptionWidth, available - fixed);
    const int reference = qMax(minimumReferenceWidth, share / 3);
    QHeaderView *header = m_view->horizontalHeader();
    for (int column = 0; column < DocumentLinesModel::count; ++column) {
        int width = DocumentLineCells::fixedWidth(column);
        if (column == DocumentLineCells::reference) {
            width = reference;
        } else if (column == DocumentLineCells::description) {
            width = share - reference;
        }
        // For a hidden column Qt keeps this size and applies it when the column is shown again.
        header->resizeSection(column, width);
    }
}

void DocumentLinesTable::fitHeight()
{
    // The page scrolls, not the table: it is as tall as its rows.
    const int rows = m_model->rowCount();
    const QScrollBar *sideways = m_view->horizontalScrollBar();
    // Room for the sideways bar, which would otherwise cover part of the last row. It is worked
    // out from the widths, so it does not depend on whether Qt has already shown the bar.
    const int scrollBar = tableWidth() > width() - 2 * m_view->frameWidth() ? sideways->sizeHint().height() : 0;
    // Three rows take 3 * 38 = 114 pixels, plus the header, both frame edges and the bar when
    // there is one.
    m_view->setFixedHeight(m_view->horizontalHeader()->sizeHint().height() + rows * kLineRowHeight
                           + 2 * m_view->frameWidth() + scrollBar);
}

// A new width can make the sideways bar appear or go, so the height is fitted again too. Setting
// it may cause another resize, but the height follows from width and rows alone, so at the same
// width it comes out equal and the process settles.
void DocumentLinesTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
    fitHeight();
}
