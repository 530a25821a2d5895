/*
 * Edits one catalogue item through a tab bar and a stack of pages that share a single draft. Field
 * pages are built when first needed and report edits by signal into the draft; the other panels
 * exist from the start and get their inputs whenever they are shown. A second copy of the draft,
 * taken at opening, lets the leave guard tell whether something would be lost. Value lists are
 * requested once the first page is up, and reach pages built before or after they arrive. Saving
 * checks the required fields, then what was typed, and sends nothing while something is refused.
 */
#include "office/catalogue/catalog_form_dialog.h"

#include "core/client/quenzor_action_id.h"
#include "core/errors/failure_text.h"
#include "core/texts/pos_text.h"
#include "office/catalogue/panels/catalog_editor_parts.h"
#include "office/catalogue/panels/catalog_current_account_panel.h"
#include "office/catalogue/catalog_form_tab.h"
#include "office/catalogue/panels/catalog_industry_panel.h"
#include "office/catalogue/catalog_item_table.h"
#include "office/catalogue/panels/catalog_language_panel.h"
#include "office/catalogue/panels/catalog_links_panel.h"
#include "office/catalogue/panels/catalog_prices_panel.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// Decides between a scroll area filled later and a panel built at once. showTab asks the same rule
// before offering "GUARDAR" and "IA", so those buttons and the field pages stay on the same tabs.
bool catalogIsFieldTab(int tab)
{
    return CatalogItemTabs::savesFrom(tab);
}
} // namespace

// m_opened is copied from m_draft, so it must stay declared after it in the class: members are
// initialised in declaration order.
CatalogFormDialog::CatalogFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_draft(CatalogItemDraft::fromRow(row))
    , m_opened(m_draft)
    , m_isNew(isNew)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("catalogFormDialog"));
    KivoStyle::apply(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);

    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("catalogTabBar"));
    m_tabBar->setExpanding(true);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setDrawBase(true);
    m_tabBar->setUsesScrollButtons(false);
    column->addWidget(m_tabBar);

    m_stack = new QStackedWidget(this);
    // Exactly one page is added per round, so a page's position in the stack equals its tab index.
    // showTab passes the index straight to the stack and relies on this; a skipped tab would shift
    // the pages after it.
    for (int tab = 0; tab < CatalogItemTabs::count; ++tab) {
        if (catalogIsFieldTab(tab)) {
            // Its fields are built when the tab is first shown: opening stays quick.
            auto *scroll = new QScrollArea(m_stack);
            scroll->setObjectName(QStringLiteral("catalogScroll%1").arg(tab));
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            m_scrolls.insert(tab, scroll);
            m_stack->addWidget(scroll);
        } else {
            // Built at once, but without an article: the reference and the callbacks arrive in
            // showTab.
            CatalogPanel *panel = nullptr;
            if (tab == CatalogItemTabs::prices) {
                panel = new CatalogPricesPanel(tab, m_stack);
            } else if (tab == CatalogItemTabs::industry) {
                panel = new CatalogIndustryPanel(tab, m_stack);
            } else if (tab == CatalogItemTabs::languages) {
                panel = new CatalogLanguagePanel(tab, m_stack);
            } else if (const std::optional<CatalogLinkKind> kind = CatalogLinkRules::kindOf(CatalogItemTabs::linksKind(tab))) {
                panel = new CatalogLinksPanel(tab, *kind, m_stack);
            } else {
                auto *account = new CatalogCurrentAccountPanel(tab, m_stack); // "C/C", the last tab
                account->setScreenLanguage(language);
                panel = account;
            }
            m_panels.insert(tab, panel);
            m_stack->addWidget(panel);
        }
    }
    column->addWidget(m_stack, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(KivoStyle::spaceS);
    m_back = new QPushButton(QStringLiteral("VOLTAR"), this);
    m_back->setObjectName(QStringLiteral("catalogBackButton"));
    KivoStyle::setKind(m_back, KivoStyle::Kind::outlinedButton);
    buttons->addWidget(m_back);
    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("catalogSaveFailure"));
    m_failure->setWordWrap(true);
    KivoStyle::setKind(m_failure, KivoStyle::Kind::errorText);
    m_failure->hide();
    buttons->addWidget(m_failure, 1);
    buttons->addStretch(0);
    m_ai = new QPushButton(QStringLiteral("IA"), this);
    m_ai->setObjectName(QStringLiteral("catalogAiButton"));
    KivoStyle::setKind(m_ai, KivoStyle::Kind::outlinedButton);
    buttons->addWidget(m_ai);
    m_save = new QPushButton(QStringLiteral("GUARDAR"), this);
    m_save->setObjectName(QStringLiteral("catalogSaveButton"));
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Leaving with a typed value not saved (a refused price included) asks first, as the
    // customer and category editors do.
    m_guard = new UnsavedEditsGuard(this, [this] { return !m_saving && m_draft != m_opened; });
    // The editor does not close itself; it asks its owner to, through a callback that may be
    // unset.
    m_guard->setLeave([this] {
        if (m_callbacks.close) {
            m_callbacks.close();
        }
    });
    connect(m_back, &QPushButton::clicked, m_guard, qOverload<>(&UnsavedEditsGuard::leave));
    connect(m_ai, &QPushButton::clicked, this, [this] {
        if (m_callbacks.openAi) {
            m_callbacks.openAi();
        }
    });
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });
    // A position in the bar is not a tab index once some tabs are left out, so the index is read
    // from the tab's data. The bar reports position -1 when it has no tab.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int position) {
        if (position >= 0) {
            showTab(m_tabBar->tabData(position).toInt());
        }
    });

    fillTabBar();
    showTab(CatalogItemTabs::ficha);
    TaskRunner::run(this, loadLookups());
}

int CatalogFormDialog::selectedTab() const
{
    const int position = m_tabBar->currentIndex();
    return position >= 0 ? m_tabBar->tabData(position).toInt() : CatalogItemTabs::ficha;
}

QList<int> CatalogFormDialog::tabsInBar() const
{
    QList<int> out;
    for (int i = 0; i < m_tabBar->count(); ++i) {
        out.append(m_tabBar->tabData(i).toInt());
    }
    return out;
}

void CatalogFormDialog::selectTab(int index)
{
    for (int i = 0; i < m_tabBar->count(); ++i) {
        if (m_tabBar->tabData(i).toInt() == index) {
            // No signal comes when the tab is already the current one, so the page is also shown
            // by a direct call. An index that is not in the bar changes nothing.
            m_tabBar->setCurrentIndex(i);
            showTab(index);
            return;
        }
    }
}

void CatalogFormDialog::fillTabBar()
{
    // The tabs keep their index as identity: the bar shows the present ones in index order.
    const int selected = m_tabBar->count() > 0 ? selectedTab() : CatalogItemTabs::ficha;
    const QList<int> shown = CatalogItemTabs::shown(m_draft.isService(), m_isNew);
    // Removing and adding tabs moves the current position about; unblocked, each move would run
    // showTab and could build fields for a tab nobody chose. The blocker lasts to the end of the
    // method, which is why showTab is called by hand below.
    const QSignalBlocker blocker(m_tabBar);
    while (m_tabBar->count() > 0) {
        m_tabBar->removeTab(0);
    }
    const CatalogItemTable &table = CatalogItemTable::get();
    for (const int tab : shown) {
        const int position = m_tabBar->addTab(table.tabTitle(tab));
        // If the bar shows tabs 0, 1 and 6, position 2 carries the value 6.
        m_tabBar->setTabData(position, tab);
    }
    // The tab in view is kept if it is still present; otherwise the view falls back to the first
    // page's tab, which has to be among those shown.
    const int keep = shown.contains(selected) ? selected : CatalogItemTabs::ficha;
    m_tabBar->setCurrentIndex(int(shown.indexOf(keep)));
    showTab(keep);
    fitTabs();
}

void CatalogFormDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTabs();
}

void CatalogFormDialog::fitTabs()
{
    // Every tab the same width, its title on one line.
    const int count = qMax(1, m_tabBar->count());
    // At a width of 900, nine tabs get 100 each, less the spacing on both sides. At 360 the share
    // is under 40, so the floor of 48 applies.
    const int tabWidth = qMax(48, width() / count - 2 * KivoStyle::spaceXs);
    // A change of height alone also brings a resize event; restyling the bar is skipped when the
    // width per tab stays the same.
    if (tabWidth == m_tabWidth) {
        return;
    }
    m_tabWidth = tabWidth;
    m_tabBar->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; padding: %2px %3px; }")
                                .arg(tabWidth)
                                .arg(KivoStyle::spaceS)
                                .arg(KivoStyle::spaceXs));
}

// Builds the page from the draft as it is now, not from the row first opened, and returns null for
// a tab without a scroll area. Once in m_fieldTabs, the page also receives later lists, saving
// states and checks.
CatalogFormTab *CatalogFormDialog::ensureFieldTab(int index)
{
    if (CatalogFormTab *existing = m_fieldTabs.value(index)) {
        return existing;
    }
    QScrollArea *scroll = m_scrolls.value(index);
    if (!scroll) {
        return nullptr;
    }
    auto *fields = new CatalogFormTab(index, m_draft, m_isNew, scroll);
    connect(fields, &CatalogFormTab::textEdited, this, &CatalogFormDialog::editText);
    connect(fields, &CatalogFormTab::flagToggled, this, &CatalogFormDialog::toggleFlag);
    // loadLookups hands the lists to the pages that exist when it ends; a page built later takes
    // them here.
    if (!m_lists.isEmpty()) {
        fields->setLists(m_lists, m_draft);
    }
    // The user can open a tab during a save, so a new page starts in the current saving state.
    fields->setSaving(m_saving);
    scroll->setWidget(fields);
    m_fieldTabs.insert(index, fields);
    return fields;
}

void CatalogFormDialog::showTab(int index)
{
    ensureFieldTab(index);
    m_stack->setCurrentIndex(index);
    const bool saves = CatalogItemTabs::savesFrom(index);
    m_save->setVisible(saves);
    m_ai->setVisible(saves);
    if (CatalogPanel *panel = m_panels.value(index)) {
        // Filled anew at each showing, so a reference just typed reaches the panel.
        CatalogPanelInputs inputs;
        inputs.reference = m_draft.text(QStringLiteral("Referencia")).trimmed();
        inputs.request = m_callbacks.execute;
        if (index >= 3 && index <= 5) {
            // Captured by value, so a search kept by the panel does not depend on this dialog. The
            // lambda hands on the lookup's task and is not a coroutine itself, so its capture need
            // not outlive the call.
            const auto lookup = m_callbacks.lookup;
            inputs.articleSearch = [lookup](QString text) -> QCoro::Task<Rows> {
                return lookup(QStringLiteral("Catalog.Query"), std::move(text));
            };
        }
        inputs.kind = CatalogItemTabs::linksKind(index);
        panel->setInputs(std::move(inputs));
    }
}

// The flag does more than disable buttons: it stops a second save and keeps the leave guard from
// asking.
void CatalogFormDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_back->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_ai->setEnabled(!saving);
    for (CatalogFormTab *tab : std::as_const(m_fieldTabs)) {
        tab->setSaving(saving);
    }
}

void CatalogFormDialog::editText(const QString &name, const QString &text)
{
    m_draft.setText(name, text);
}

void CatalogFormDialog::toggleFlag(const QString &name, bool on)
{
    m_draft.setFlag(name, on);
    // The draft must change first, because fillTabBar reads it to decide which tabs are present.
    if (name == u"Servico") {
        fillTabBar();
    }
}

QCoro::Task<void> CatalogFormDialog::loadLookups()
{
    QPointer<CatalogFormDialog> self(this);
    // Copied into the coroutine, since the dialog and its callbacks may be gone after a wait.
    const std::function<QCoro::Task<Rows>(QString, QString)> lookup = m_callbacks.lookup;
    const QList<CatalogLookupSpec> specs = CatalogItemTable::get().lookups();
    QList<std::optional<Rows>> answers;
    // The requests run one after another. A failed one still adds an empty entry, so answers keep
    // the positions of their specs: if the second of three fails, the first and third stay in
    // place.
    for (const CatalogLookupSpec &spec : specs) {
        std::optional<Rows> answer;
        if (lookup) {
            try {
                QCoro::Task<Rows> request = lookup(spec.action, spec.query);
                answer = co_await std::move(request);
            } catch (...) {
                // A list that does not load stays empty; the field still offers its own code.
                answer.reset();
            }
        }
        if (!self) {
            co_return;
        }
        answers.append(std::move(answer));
    }
    m_lists = CatalogItemLists::fromAnswers(answers);
    for (CatalogFormTab *tab : std::as_const(m_fieldTabs)) {
        tab->setLists(m_lists, m_draft);
    }
    Q_EMIT listsLoaded();
}

QCoro::Task<void> CatalogFormDialog::save()
{
    if (m_saving) {
        co_return;
    }
    // A blank code would store an item without a key, whatever tab the save started from.
    CatalogFormTab *ficha = ensureFieldTab(CatalogItemTabs::ficha);
    // The pointer is used unchecked, so this tab must remain one that has a scroll area.
    if (!ficha->checkRequired(m_draft)) {
        selectTab(CatalogItemTabs::ficha);
        co_return;
    }
    // A wrong number is refused at its field, on the tab that shows it, and nothing is sent.
    for (CatalogFormTab *tab : std::as_const(m_fieldTabs)) {
        // Pages never built are not in this loop, and nothing can have been typed in them.
        if (!tab->checkNumbers(m_draft)) {
            selectTab(tab->tab());
            tab->checkNumbers(m_draft); // the focus goes to the field once its tab shows
            co_return;
        }
    }
    QPointer<CatalogFormDialog> self(this);
    const std::function<QCoro::Task<void>(Row)> saveValues = m_callbacks.save;
    // Taken before the wait: what changes in the draft meanwhile is not part of this save.
    Row values = m_draft.values();
    m_failure->hide();
    setSaving(true);
    QCoro::Task<CatalogEditorParts::Sent> sending = CatalogEditorParts::send(
        saveValues, std::move(values), QStringLiteral("Não é possível gravar o artigo nesta versão."));
    const std::exception_ptr failure = (co_await std::move(sending)).failure;
    if (!self) {
        co_return;
    }
    // Runs for a failed save as well, so the user can correct and try again.
    setSaving(false);
    if (failure) {
        m_failure->setText(FailureText::describe(failure, PosText::fromCode(language)));
        m_failure->show();
        // A save left without an answer is kept and offered again when the article opens:
        // leaving loses nothing of it, so nothing is asked.
        const QString reference = m_draft.text(QStringLiteral("Referencia")).trimmed();
        // The kept callback is asked just for a failure that may have been applied. If it accepts,
        // the draft becomes the new baseline and the leave guard finds no difference.
        if (QuenzorActionId::mayHaveBeenApplied(failure) && m_callbacks.kept
            && m_callbacks.kept(QStringLiteral("Catalog.Save"), reference, Row{{QStringLiteral("Referencia"), reference}})) {
            m_opened = m_draft;
        }
    }
    Q_EMIT saveEnded();
}
