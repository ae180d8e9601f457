#include "Unit1.h"

#include "CatalogueTreePage.h"
#include "DigitalOutputPage.h"
#include "MessageWording.h"
#include "PageControl.h"
#include "PageParts.h"
#include "ProgramInfo.h"
#include "QtMessages.h"
#include "StartPage.h"
#include "TabStrip.h"
#include "TemperatureInputPage.h"
#include "TripAmplifiersPage.h"
#include "WindowTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

// The window's outer size, frame included, and the frame a desktop typically draws, which
// gives the client size before the real frame is known.
constexpr QSize OuterSize(638, 501);
constexpr QMargins TypicalFrame(4, 23, 4, 4);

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

TForm1::TForm1(Messages* messages, QWidget* parent)
    : QWidget(parent)
    , m_ownMessages(messages ? nullptr
                             : std::make_unique<QtMessages>(
                                   this, messageWording(QString::fromUtf8(ApplicationTitle))))
    , m_messages(messages ? messages : m_ownMessages.get())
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
}

TForm1::~TForm1() = default;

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
