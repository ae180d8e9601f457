#include "Unit1.h"

#include "CatalogueTreePage.h"
#include "DigitalOutputPage.h"
#include "ErrorNet.h"
#include "FileDrops.h"
#include "IndexPlugin.h"
#include "MessageWording.h"
#include "PageControl.h"
#include "PageParts.h"
#include "PluginLoading.h"
#include "ProgramInfo.h"
#include "QtMessages.h"
#include "StartPage.h"
#include "TabStrip.h"
#include "TemperatureInputPage.h"
#include "TripAmplifiersPage.h"
#include "WindowPlacement.h"
#include "WindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

// The local file a drag carries, if it carries exactly one.
// The window's outer size, frame included, and the frame a desktop typically draws, which
// gives the client size before the real frame is known.
constexpr QSize OuterSize(638, 501);
constexpr QMargins TypicalFrame(4, 23, 4, 4);
// The smallest index window that still shows a useful part of its table.
constexpr QSize SmallestIndexWindow(560, 300);

// The page control, with the font of everything on the pages that sets none of its own. It is
// set up before the pages are built, so that they are built in their final font.
PageControl* makePageControl(QWidget* form)
{
    auto* pages = new PageControl(form);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setFont(PageParts::pageFont(PageParts::SmallFont));
    pages->tabStrip()->setFont(PageParts::fixedTextFont(PageParts::SmallFont)); // the captions
    pages->setGeometry(0, 0, 625, 465);
    return pages;
}

} // namespace

TForm1::TForm1(Messages* messages, QWidget* parent, IndexWindowFactory* indexWindows)
    : QWidget(parent)
    , m_ownMessages(messages ? nullptr
                             : std::make_unique<QtMessages>(
                                   this, messageWording(QString::fromUtf8(ApplicationTitle))))
    , m_messages(messages ? messages : m_ownMessages.get())
    , m_indexWindows(indexWindows)
    , PageControl1(makePageControl(this))
    , TabSheet1(new StartPage(QString::fromUtf8(SiteBase),
                              QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QString::fromUtf8(WebViewPluginFromProgram)),
                              PageControl1->pageParent()))
    , Tabsheet_AI(new CatalogueTreePage(CatalogueTreePage::AnalogInOut, PageControl1->pageParent()))
    , TabSheet2(new CatalogueTreePage(CatalogueTreePage::DigitalInput, PageControl1->pageParent()))
    , TabSheet3(new DigitalOutputPage(*m_messages, QString::fromUtf8(SiteBase),
                                      PageControl1->pageParent()))
    , TabSheet4(
          new CatalogueTreePage(CatalogueTreePage::SignalConditioners, PageControl1->pageParent()))
    , TabSheet5(new TemperatureInputPage(PageControl1->pageParent()))
    , TabSheet6(new TripAmplifiersPage(PageControl1->pageParent()))
    , TabSheet7(new CatalogueTreePage(CatalogueTreePage::PowerSupply, PageControl1->pageParent()))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(MainWindowCaption));
    setFont(PageParts::pageFont(PageParts::CaptionFont)); // the window's default font
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(OuterSize.shrunkBy(TypicalFrame));

    QWidget* const pages[] = {TabSheet1, Tabsheet_AI, TabSheet2, TabSheet3,
                              TabSheet4, TabSheet5,   TabSheet6, TabSheet7};
    static_assert(std::size(pages) == shell::PageCaptions.size());
    for (std::size_t i = 0; i < std::size(pages); ++i)
        PageControl1->addPage(pages[i], PageParts::text(shell::PageCaptions[i]));

    // Ctrl+O from any page; the index window's code waits for its first use.
    auto* openIndex = new QAction(QString::fromUtf8(shell::CheckIndexAction), this);
    openIndex->setObjectName(QStringLiteral("OpenIndex"));
    openIndex->setShortcut(QKeySequence::Open);
    openIndex->setShortcutContext(Qt::WindowShortcut);
    addAction(openIndex);
    connect(openIndex, &QAction::triggered, this, ErrorNet::guarded([this] { chooseIndex(); }));
    connect(TabSheet3, &DigitalOutputPage::indexRequested, this,
            ErrorNet::guarded([this] { chooseIndex(); }));
    new FileDrops(*this, [this](const QString& path) { checkIndex(path); });
}

TForm1::~TForm1() = default;

IndexWindowFactory* TForm1::indexWindows()
{
    if (m_indexWindows)
        return m_indexWindows;
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QString::fromUtf8(IndexWindowPluginFromProgram));
    QString problem;
    m_indexWindows =
        loadPlugin<IndexWindowFactory>(path, QStringLiteral("instrument index window"), problem);
    if (!m_indexWindows)
        m_messages->error(problem);
    return m_indexWindows;
}

void TForm1::chooseIndex()
{
    IndexWindowFactory* const factory = indexWindows();
    if (!factory)
        return;
    const QString path = factory->chooseIndexFile(this);
    if (!path.isEmpty())
        checkIndex(path);
}

void TForm1::checkIndex(const QString& path)
{
    if (!m_indexWindow) {
        IndexWindowFactory* const factory = indexWindows();
        if (!factory)
            return;
        m_indexView = factory->createWindow(*m_messages, this);
        m_indexWindow = m_indexView->widget();
        // Apart from this window, so that the fields and the results stay in view beside the
        // index: on a small screen this window moves to an edge to make the room.
        WindowPlacement::placeApart(*m_indexWindow, *this, SmallestIndexWindow);
        m_indexView->setValveChosenHandler(
            [this](const std::array<QString, 6>& values) { enterValve(values); });
    }
    m_indexWindow->show();
    m_indexWindow->raise();
    m_indexWindow->activateWindow();
    m_indexView->openIndex(path);
}

QWidget* TForm1::indexWindow() const
{
    return m_indexWindow;
}

void TForm1::enterValve(const std::array<QString, 6>& values)
{
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->page(i) == TabSheet3)
            PageControl1->setCurrentIndex(i);
    TabSheet3->enterValues(values);
}

void TForm1::FormShow()
{
    PageControl1->setCurrentIndex(0);
    fill_grids();
    TabSheet5->selectFirstSensor();
}

void TForm1::fill_grids()
{
    TabSheet6->fillGrid();
    TabSheet5->fillGrid();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // restored by the desktop, not shown by the program
    if (!m_placed) {
        m_placed = true;
        centreOnScreen();
    }
    FormShow();
}

void TForm1::centreOnScreen()
{
    // Once the desktop has told us its frame, size the client so the outer size is exact.
    if (const QWindow* handle = windowHandle()) {
        const QMargins frame = handle->frameMargins();
        if (!frame.isNull())
            resize(OuterSize.shrunkBy(frame));
    }
    if (const QScreen* screen = this->screen()) {
        QRect outer(QPoint(), OuterSize);
        outer.moveCenter(screen->availableGeometry().center());
        move(outer.topLeft());
    }
}
