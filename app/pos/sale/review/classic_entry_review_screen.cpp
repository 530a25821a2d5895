/*
 * Builds a page that lists the registered lines below a header and closes from a single button.
 * open() is the way in: it pushes the page on the owner's navigator and resumes the caller once
 * the page is closed. The constructor takes everything from the request, whose lines end up in a
 * model owned by the page, so nothing is loaded later.
 */
#include "pos/sale/review/classic_entry_review_screen.h"

#include "core/texts/pos_text.h"
#include "platform/ui/navigator.h"
#include "pos/controls/classic/classic_brand_header.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/sale/classic_ticket_line_model.h"
#include "pos/sale/review/classic_entry_review_delegate.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int reviewHeaderHeight = 80;
constexpr int reviewBrandWidth = 255;
constexpr int reviewBrandHeight = 70;

// Both kinds of brand area get the same fixed size, so the title beside them starts at the same
// place.
QWidget *reviewBrandArea(ClassicBrand brand, QWidget *parent)
{
    if (brand == ClassicBrand::brisko) {
        auto *area = new QLabel(parent);
        const QPixmap base(QStringLiteral(":/assets/classic/pos_base.png"));
        // Only the top left 255 by 70 pixels of the picture are used.
        area->setPixmap(base.copy(0, 0, reviewBrandWidth, reviewBrandHeight));
        area->setFixedSize(reviewBrandWidth, reviewBrandHeight);
        return area;
    }
    auto *header = new ClassicBrandHeader(parent);
    header->setBrand(brand);
    header->setFixedSize(reviewBrandWidth, reviewBrandHeight);
    return header;
}
} // namespace

ClassicEntryReviewScreen::ClassicEntryReviewScreen(ClassicEntryReviewRequest request, QWidget *parent)
    : QWidget(parent)
{
    const PosText texts = PosText::of(this);
    setObjectName(QStringLiteral("entry-review-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("entry-review-header"));
    header->setFixedHeight(reviewHeaderHeight);
    // A plain child widget does not paint its palette's window colour unless this is on.
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, QColor(0xe9, 0xed, 0xf0));
    header->setPalette(headerPalette);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 5, 16, 5);
    headerRow->addWidget(reviewBrandArea(request.brand, header));
    // The request's texts are read before its lines are moved out into the model further down.
    auto *title = new QLabel(ClassicEntryReviewScreen::title(request), header);
    title->setObjectName(QStringLiteral("entry-review-title"));
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #2f3b48;"));
    headerRow->addWidget(title, 1);
    auto *user = new QLabel(request.user, header);
    user->setObjectName(QStringLiteral("entry-review-user"));
    user->setStyleSheet(QStringLiteral("font-size: 16px; color: #2f3b48;"));
    headerRow->addWidget(user);
    layout->addWidget(header);

    auto *model = new ClassicTicketLineModel(this);
    model->replaceAll(std::move(request.lines));
    auto *lines = new QListView(this);
    lines->setObjectName(QStringLiteral("entry-review-lines"));
    lines->setModel(model);
    // The view does not take ownership of its delegate, so the delegate is given the view as
    // parent to be deleted with it.
    lines->setItemDelegate(new ClassicEntryReviewDelegate(lines));
    lines->setSelectionMode(QAbstractItemView::NoSelection);
    lines->setFrameShape(QFrame::NoFrame);
    // Rows with a detail are taller than those without, so each one has to be measured.
    lines->setUniformItemSizes(false);
    layout->addWidget(lines, 1);

    auto *done = new ClassicButton(this);
    done->setObjectName(QStringLiteral("entry-review-new-entry"));
    done->setSprite(QStringLiteral("pos_botoes_cinza_peq.png"));
    done->setLabel(texts.ui(QStringLiteral("newEntry")));
    done->setFixedSize(240, 50);
    // The button only asks for the page to be popped, which also lets open() finish. Without a
    // navigator around the page it does nothing.
    done->setAction([this] {
        if (auto *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        }
    });
    layout->addWidget(done, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
}

QString ClassicEntryReviewScreen::title(const ClassicEntryReviewRequest &request)
{
    // There is no widget to ask in a static method, so the texts are looked up without one.
    const PosText texts = PosText::of(nullptr);
    return texts.ui(request.orderCard ? QStringLiteral("command") : QStringLiteral("table")) + QLatin1Char(' ')
        + request.position + QStringLiteral(" · ") + texts.ui(QStringLiteral("entryRegistered"));
}

// The request is taken by value because a coroutine may outlive the caller's own object.
QCoro::Task<void> ClassicEntryReviewScreen::open(QWidget *owner, ClassicEntryReviewRequest request)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        // Without a navigator the call ends at once and no page is shown.
        co_return;
    }
    co_await navigator->push(new ClassicEntryReviewScreen(std::move(request)));
}
