/*
 * Lays out the two button grids and turns taps into signals. update stores a copy of the inputs
 * and redraws both grids from it, while the chosen category and the page numbers are kept here and
 * carry over from one update to the next. Choosing a category or turning the category page goes
 * back to the first article page, redraws and then emits categoryChosen. The category buttons are
 * made once, whereas article widgets come from slotWidget, which reuses or replaces them by
 * identity.
 */
#include "pos/sale/classic_pos_screen_grids.h"

#include "core/texts/pos_text.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_pagination.h"
#include "pos/sale/cached_article_image.h"
#include "pos/sale/classic_article_button.h"

namespace {

// The match is exact and case-sensitive: "N/a" is a placeholder, "n/a" is not.
bool isPlaceholder(const QString &description)
{
    return description.isEmpty() || description == u"?" || description == u"N/a";
}

QChar rowLetter(int row)
{
    return QChar(u'a' + row);
}

// Two columns, filled row by row: slot 3 is column 1, row 1, at 374, 390.
QRectF categoryRect(int slot)
{
    return {284.0 + 90.0 * (slot % 2), 340.0 + 50.0 * (slot / 2), 85, 45};
}

// Five columns, filled row by row: slot 7 is column 2, row 1, at 672, 190.
QRectF articleRect(int slot)
{
    return {480.0 + 96.0 * (slot % 5), 90.0 + 100.0 * (slot / 5), 91, 95};
}

} // namespace

ClassicPosScreenGrids::ClassicPosScreenGrids(ClassicCanvas *canvas)
    : QObject(canvas)
    , m_canvas(canvas)
{
    for (int slot = 0; slot < categorySlots; ++slot) {
        auto *button = new ClassicButton;
        button->setObjectName(QStringLiteral("category-%1").arg(slot));
        canvas->place(button, categoryRect(slot));
        m_categoryButtons[slot] = button;
    }
    // refreshCategories dereferences all the category buttons, so the loop has to come first;
    // refreshArticles makes its widgets on demand.
    refreshCategories();
    refreshArticles();
}

bool ClassicPosScreenGrids::isUsable(const ClassicArticle &article)
{
    return article.code != u"0" && !isPlaceholder(article.description);
}

bool ClassicPosScreenGrids::isUsable(const ClassicCategory &category)
{
    return !isPlaceholder(category.description);
}

void ClassicPosScreenGrids::update(const Inputs &inputs)
{
    m_inputs = inputs;
    refreshCategories();
    refreshArticles();
}

// Choosing the current category again also returns to the first article page and emits. The signal
// goes last, so a receiver that calls update finds the new selection and page in place.
void ClassicPosScreenGrids::chooseCategory(const QString &code)
{
    m_selectedCategory = code;
    m_articlePage = 0;
    refreshCategories();
    refreshArticles();
    Q_EMIT categoryChosen(code);
}

void ClassicPosScreenGrids::turnCategoryPage(int target)
{
    m_categoryPage = target;
    m_articlePage = 0;
    const ClassicPagination pagination{int(m_inputs.categories.size()), categorySlots, target};
    // Works from the page the pagination reports, not from the raw target. With an empty list
    // there is no first category, and an empty code is selected and emitted.
    const int first = pagination.page() * pagination.capacity();
    m_selectedCategory = first < m_inputs.categories.size() ? m_inputs.categories.at(first).code : QString();
    refreshCategories();
    refreshArticles();
    Q_EMIT categoryChosen(m_selectedCategory);
}

// Emits nothing: the articles of the other pages are already in m_inputs.
void ClassicPosScreenGrids::turnArticlePage(int target)
{
    m_articlePage = target;
    refreshArticles();
}

void ClassicPosScreenGrids::refreshCategories()
{
    const ClassicPagination pagination{int(m_inputs.categories.size()), categorySlots, m_categoryPage};
    const bool busy = m_inputs.busy;
    for (int slot = 0; slot < categorySlots; ++slot) {
        ClassicButton *button = m_categoryButtons.at(slot);
        button->setFontSize(12);
        // When the list needs paging, slots 0 and 1 become the previous and next keys. Their
        // target is worked out here and captured, so a change of page or list has to be followed
        // by a refresh.
        if (pagination.paging() && slot < 2) {
            const int target = slot == 0 ? pagination.previous() : pagination.next();
            button->setLabel(pagination.positionLabel(slot, PosText::of(button)));
            button->setSprite(QStringLiteral("pos_botoes_linha_e_peq.png"));
            button->setSelected(false);
            // While busy, page keys and categories get an empty action; article tiles keep theirs.
            button->setAction(busy ? std::function<void()>() : [this, target] { turnCategoryPage(target); });
            continue;
        }
        button->setSprite(QStringLiteral("pos_botoes_linha_%1_peq.png").arg(rowLetter(slot / 2)));
        const std::optional<int> item = pagination.item(slot);
        // An unusable category leaves its slot blank and the later ones do not move up, since
        // items are placed by their position in the list.
        if (!item || !isUsable(m_inputs.categories.at(*item))) {
            button->setLabel(QString());
            button->setSelected(false);
            button->setAction({});
            continue;
        }
        const ClassicCategory category = m_inputs.categories.at(*item);
        button->setLabel(category.description);
        button->setSelected(category.code == m_selectedCategory);
        button->setAction(busy ? std::function<void()>() : [this, code = category.code] { chooseCategory(code); });
    }
}

// Returns the slot's widget if the identity matches, the old tile reset if old and new are both
// tiles, and otherwise a new widget. With tile true the result has to be a ClassicArticleButton,
// as refreshArticles casts it without a check. That holds because tile identities contain at least
// four hyphens and the other names two, so one can't match the other.
ClassicButton *ClassicPosScreenGrids::slotWidget(int slot, const QString &identity, bool tile)
{
    Slot &current = m_articleSlots[slot];
    if (current.widget && current.identity == identity) {
        return current.widget;
    }
    // Another article in the same place keeps the tile: making a page of tiles anew cost a
    // page turn more than drawing the page.
    if (auto *kept = qobject_cast<ClassicArticleButton *>(current.widget.data()); tile && kept) {
        current.identity = identity;
        kept->startOver();
        return kept;
    }
    // The old widget lives on until the event loop deletes it; clearing its name and hiding it
    // takes it out of name lookups and out of sight at once.
    if (current.widget) {
        // Later: the old widget may be the one whose tap is running now.
        current.widget->setObjectName(QString());
        current.widget->hide();
        current.widget->deleteLater();
    }
    ClassicButton *widget = tile ? new ClassicArticleButton : new ClassicButton;
    current.widget = widget;
    current.identity = identity;
    m_canvas->place(widget, articleRect(slot));
    return widget;
}

void ClassicPosScreenGrids::refreshArticles()
{
    const ClassicPagination pagination{int(m_inputs.articles.size()), articleSlots, m_articlePage};
    for (int slot = 0; slot < articleSlots; ++slot) {
        const QString sprite = QStringLiteral("pos_botoes_linha_%1.png").arg(rowLetter(slot / 5));
        if (pagination.paging() && slot < 2) {
            const QString name = slot == 0 ? QStringLiteral("article-page-previous") : QStringLiteral("article-page-next");
            ClassicButton *button = slotWidget(slot, name, false);
            button->setObjectName(name);
            button->setLabel(pagination.positionLabel(slot, PosText::of(button)));
            button->setSprite(QStringLiteral("pos_botoes_linha_e.png"));
            const int target = slot == 0 ? pagination.previous() : pagination.next();
            button->setAction(m_inputs.busy ? std::function<void()>() : [this, target] { turnArticlePage(target); });
            continue;
        }
        const std::optional<int> item = pagination.item(slot);
        if (!item || !isUsable(m_inputs.articles.at(*item))) {
            const QString name = QStringLiteral("article-slot-%1").arg(slot);
            ClassicButton *button = slotWidget(slot, name, false);
            button->setObjectName(name);
            button->setLabel(QString());
            button->setSprite(sprite);
            button->setAction({});
            continue;
        }
        const ClassicArticle article = m_inputs.articles.at(*item);
        // Category, page and slot count as well as the code, so the same article in another place
        // starts over. Category 5, page 0, slot 7 and code 123 give article-5-0-7-123.
        const QString identity = QStringLiteral("article-%1-%2-%3-%4")
                                     .arg(m_selectedCategory)
                                     .arg(pagination.page())
                                     .arg(slot)
                                     .arg(article.code);
        auto *tile = static_cast<ClassicArticleButton *>(slotWidget(slot, identity, true));
        tile->setObjectName(identity);
        tile->setSprite(sprite);
        tile->setArticleLabel(article.description);
        // Taps insert also while the owner is busy: it queues them.
        tile->setOnTap([this, article] { Q_EMIT articleTapped(article); });
        // A picture stays while its identity matches, so a refresh that merely changes busy does
        // not create it again. A new imageSession alone reaches just the pictures made after it.
        if (!article.imageUri) {
            tile->setImage(nullptr);
        } else if (!tile->image()
                   || tile->image()->identity() != CachedArticleImage::identity(m_inputs.imageScope, article)) {
            tile->setImage(new CachedArticleImage(m_inputs.imageScope, m_inputs.imageSession, article));
        }
    }
}
