#include "Unit1.h"

#include "CatalogueTreePage.h"
#include "DigitalOutputPage.h"
#include "PageControl.h"
#include "PageParts.h"
#include "ProgramInfo.h"
#include "QtMessages.h"
#include "TemperatureInputPage.h"
#include "TripAmplifiersPage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

// The window's outer size, frame included, and the frame a desktop typically draws, which
// gives the client size before the real frame is known.
constexpr QSize OuterSize(638, 501);
constexpr QMargins TypicalFrame(4, 23, 4, 4);

QWidget* makeTabSheet(const char* name)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QLatin1String(name));
    return sheet;
}

} // namespace

TForm1::TForm1(Messages* messages, QWidget* parent)
    : QWidget(parent)
    , m_ownMessages(messages ? nullptr : std::make_unique<QtMessages>(this, QString::fromUtf8(ApplicationTitle)))
    , m_messages(messages ? messages : m_ownMessages.get())
    , PageControl1(new PageControl(this))
    , TabSheet1(makeTabSheet("TabSheet1"))
    , Tabsheet_AI(new CatalogueTreePage(CatalogueTreePage::AnalogInOut))
    , TabSheet2(new CatalogueTreePage(CatalogueTreePage::DigitalInput))
    , TabSheet3(new DigitalOutputPage(*m_messages, QString::fromUtf8(SiteBase)))
    , TabSheet4(new CatalogueTreePage(CatalogueTreePage::SignalConditioners))
    , TabSheet5(new TemperatureInputPage)
    , TabSheet6(new TripAmplifiersPage)
    , TabSheet7(new CatalogueTreePage(CatalogueTreePage::PowerSupply))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(MainWindowCaption));
    setFont(PageParts::pageFont(PageParts::CaptionFont)); // the window's default font
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(OuterSize.shrunkBy(TypicalFrame));

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFont(PageParts::pageFont(PageParts::SmallFont)); // everything on the pages that sets no font of its own
    PageControl1->setGeometry(0, 0, 625, 465);
    PageControl1->addPage(TabSheet1, QStringLiteral("Start"));
    PageControl1->addPage(Tabsheet_AI, QStringLiteral("Analog In/Out"));
    PageControl1->addPage(TabSheet2, QStringLiteral("Digital Input"));
    PageControl1->addPage(TabSheet3, QStringLiteral("Digital Output"));
    PageControl1->addPage(TabSheet4, QStringLiteral("Signal Conditioners"));
    PageControl1->addPage(TabSheet5, QStringLiteral("Temperature input"));
    PageControl1->addPage(TabSheet6, QStringLiteral("Trip amplifiers"));
    PageControl1->addPage(TabSheet7, QStringLiteral("Power supply"));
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
