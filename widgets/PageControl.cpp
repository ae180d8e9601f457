#include "PageControl.h"

#include "LazyPage.h"
#include "TabStrip.h"

#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// The pages' stack, framed as the pane of a tab widget.
class PagePane final : public QStackedWidget {
public:
    explicit PagePane(QWidget* parent)
        : QStackedWidget(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setContentsMargins(4, 2, 4, 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
    }
};

} // namespace

PageControl::PageControl(QWidget* parent)
    : QWidget(parent)
    , m_tabs(new TabStrip(this))
    , m_pages(new PagePane(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);

    connect(m_tabs, &TabStrip::currentChanged, this, [this](int index) {
        if (auto* lazy = qobject_cast<LazyPage*>(m_pages->widget(index)))
            lazy->ensureBuilt(); // before it is shown, so it appears complete
        m_pages->setCurrentIndex(index);
        emit currentChanged(index);
    });

    // Shortcuts are matched before the focused control sees the key, so a grid or a list
    // inside a page cannot swallow them.
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [this] { turnPage(+1); });
    connect(previous, &QShortcut::activated, this, [this] { turnPage(-1); });
}

QWidget* PageControl::pageParent() const
{
    return m_pages;
}

void PageControl::addPage(QWidget* page, const QString& caption)
{
    page->setBackgroundRole(QPalette::Button); // pages are button face, like the window
    page->setAutoFillBackground(true);
    m_pages->addWidget(page);
    m_tabs->addTab(caption);
}

int PageControl::count() const
{
    return m_tabs->count();
}

int PageControl::currentIndex() const
{
    return m_tabs->currentIndex();
}

void PageControl::setCurrentIndex(int index)
{
    m_tabs->setCurrentIndex(index);
}

QWidget* PageControl::page(int index) const
{
    return m_pages->widget(index);
}

void PageControl::turnPage(int step)
{
    if (count() > 0)
        setCurrentIndex((currentIndex() + step + count()) % count());
}
