/*
 * Shows appointments as a clickable list of tiles, or a centred text when there are none. show()
 * refills the model and then swaps the two widgets; a click is turned back into its record through
 * the model and sent on as eventClicked.
 */
#include "repair/agenda/agenda_list_view.h"

#include "core/texts/office_texts.h"
#include "platform/ui/kivo_style.h"
#include "repair/agenda/agenda_list_model.h"
#include "repair/agenda/agenda_tile_delegate.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

AgendaListView::AgendaListView(QWidget *parent)
    : QWidget(parent)
    , m_model(new AgendaListModel(this))
{
    setObjectName(QStringLiteral("agendaListView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("agendaList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AgendaTileDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // The view measures one item and uses that size for the rest, so the delegate must give the
    // tiles one common size.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid()) {
            const Row event = m_model->recordAt(index.row());
            Q_EMIT eventClicked(event);
        }
    });
    m_empty = new QLabel(officeTexts().ui(QStringLiteral("agendaNoEvents")), this);
    m_empty->setObjectName(QStringLiteral("agendaListEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    KivoStyle::setKind(m_empty, KivoStyle::Kind::help);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty, 1);
}

void AgendaListView::show(const Rows &events)
{
    m_model->replaceAll(events);
    // The two conditions are opposites, so one widget is visible at a time and takes the whole
    // stretch.
    m_list->setVisible(!events.isEmpty());
    m_empty->setVisible(events.isEmpty());
}
