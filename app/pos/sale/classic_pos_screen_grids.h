#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/models/classic_article.h"
#include "pos/models/classic_category.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class ClassicCanvas;

// The category grid (10 slots) and the article grid (25 slots) of the sale screen. Widgets
// are kept and updated in place. When a tile's identity (category, page, slot, article code)
// changes it starts over as the new article's (badge dropped, picture replaced), so its badge
// and picture request belong to one article.
class APP_EXPORT ClassicPosScreenGrids : public QObject
{
    Q_OBJECT
public:
    static constexpr int categorySlots = 10;
    static constexpr int articleSlots = 25;

    struct Inputs
    {
        QList<ClassicArticle> articles;
        QList<ClassicCategory> categories;
        QString imageScope;
        QString imageSession;
        bool busy = false;
    };

    explicit ClassicPosScreenGrids(ClassicCanvas *canvas);

    void update(const Inputs &inputs);

    QString selectedCategory() const { return m_selectedCategory; }
    int categoryPage() const { return m_categoryPage; }
    int articlePage() const { return m_articlePage; }
    ClassicButton *categoryButton(int slot) const { return m_categoryButtons.at(slot); }
    ClassicButton *articleSlot(int slot) const { return m_articleSlots.at(slot).widget; }

    // An article is usable when it has a code other than "0" and a real description.
    static bool isUsable(const ClassicArticle &article);
    static bool isUsable(const ClassicCategory &category);

Q_SIGNALS:
    void categoryChosen(QString code);
    void articleTapped(ClassicArticle article);

private:
    struct Slot
    {
        QPointer<ClassicButton> widget;
        QString identity;
    };
    void refreshCategories();
    void refreshArticles();
    void chooseCategory(const QString &code);
    void turnCategoryPage(int target);
    void turnArticlePage(int target);
    ClassicButton *slotWidget(int slot, const QString &identity, bool tile);

    ClassicCanvas *m_canvas;
    Inputs m_inputs;
    QString m_selectedCategory;
    int m_categoryPage = 0;
    int m_articlePage = 0;
    std::array<ClassicButton *, categorySlots> m_categoryButtons{};
    std::array<Slot, articleSlots> m_articleSlots;
};
