#include "EngineView.h"

#include "WebOnlyPage.h"

#include <QAction>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QWebEngineView>

#include <csignal>

// The engine's widget, holding only what showing one page needs: no drops, no context menu
// but Copy, and no box of the engine's own.
class PageWidget final : public QWebEngineView {
public:
    explicit PageWidget(QWidget* parent)
        : QWebEngineView(parent)
    {
        setAcceptDrops(false);
    }

protected:
    // A file dragged onto the view would be read by the page.
    void dragEnterEvent(QDragEnterEvent* event) override { event->ignore(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->ignore(); }
    void dragLeaveEvent(QDragLeaveEvent* event) override { event->ignore(); }
    void dropEvent(QDropEvent* event) override { event->ignore(); }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!hasSelection())
            return;
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(pageAction(QWebEnginePage::Copy));
        menu->popup(event->globalPos());
    }

    void childEvent(QChildEvent* event) override
    {
        QWebEngineView::childEvent(event);
        auto* child = qobject_cast<QWidget*>(event->child());
        if (!child || event->type() != QEvent::ChildAdded)
            return;
        // A box the engine opens for the page (the colour chooser) is parented here: it is
        // kept off the screen, which also keeps a desktop's own chooser from being used.
        if (child->windowType() == Qt::Dialog)
            child->setAttribute(Qt::WA_DontShowOnScreen);
        child->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                // Shown, but never on screen, and blocking nothing until it is closed.
                dialog->setAttribute(Qt::WA_DontShowOnScreen);
                dialog->setWindowModality(Qt::NonModal);
                if (event->type() == QEvent::Show)
                    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
            break;
        case QEvent::MouseButtonPress:
            noteUserAction();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                noteUserAction();
            break;
        }
        default:
            break;
        }
        return QWebEngineView::eventFilter(watched, event);
    }

private:
    void noteUserAction()
    {
        if (auto* shown = qobject_cast<WebOnlyPage*>(page()))
            shown->noteUserAction();
    }
};

EngineView::EngineView(std::function<QString()> engineProblem,
                       std::function<QWebEngineProfile*()> profile, QWidget* parent)
    : QWidget(parent)
    , m_engineProblem(std::move(engineProblem))
    , m_profile(std::move(profile))
    , m_stack(new QStackedLayout(this))
    , m_notice(new QLabel(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_notice->setObjectName(QStringLiteral("WebViewNotice"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notice->setAutoFillBackground(true);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stack->addWidget(m_notice);
}

void EngineView::navigate(const QUrl& address)
{
    if (!m_browser) {
        if (const QString problem = m_engineProblem(); !problem.isEmpty()) {
            showNotice(problem);
            return;
        }
        m_browser = new PageWidget(this);
        m_stack->addWidget(m_browser);
    }
    replacePage();
    m_stack->setCurrentWidget(m_browser);
    m_page->load(address);
}

void EngineView::setLoadFinishedHandler(std::function<void(bool)> handler)
{
    m_loadFinished = std::move(handler);
}

// Each check gets a new page and with it a new renderer: the last page's, even one that no
// longer answers, ends with it.
void EngineView::replacePage()
{
    WebOnlyPage* const last = m_page;
    m_page = new WebOnlyPage(m_profile(), this);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (m_loadFinished)
            m_loadFinished(ok);
    });
    connect(
        m_page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            switch (status) {
            case QWebEnginePage::NormalTerminationStatus:
                return;
            case QWebEnginePage::KilledTerminationStatus:
                showNotice(QStringLiteral("The page was stopped (it may have run out of memory)."));
                return;
            case QWebEnginePage::CrashedTerminationStatus:
                // The engine ends a page that exhausts its script memory with a trap.
                if (exitCode == SIGTRAP) {
                    showNotice(QStringLiteral(
                        "The page was stopped by the web engine (it may have run out of memory)."));
                    return;
                }
                [[fallthrough]];
            case QWebEnginePage::AbnormalTerminationStatus:
                showNotice(QStringLiteral("The page stopped: its process crashed."));
                return;
            }
        });
    connect(m_page, &WebOnlyPage::insecureAddressRefused, this, [this](const QUrl& url) {
        showNotice(QStringLiteral("The page was refused because it is not secure: ") +
                   url.toString());
    });
    connect(m_page, &WebOnlyPage::certificateRefused, this, [this](const QUrl& url) {
        showNotice(QStringLiteral("The update page's certificate is not valid: ") + url.toString());
    });
    m_browser->setPage(m_page);
    delete last;
}

void EngineView::showNotice(const QString& text)
{
    m_notice->setText(text);
    m_notice->setToolTip(text);
    m_stack->setCurrentWidget(m_notice); // the page, hidden, is no longer read out either
}
