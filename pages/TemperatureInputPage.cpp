/*
 * Builds the temperature page from the catalogue's texts and fills it in separate steps. The
 * constructor only names the page; build() creates the widgets, and until then their pointers are
 * null. That is why fillGrid() and selectFirstSensor() reach them through whenBuilt().
 */
#include "TemperatureInputPage.h"

#include "AutoDropComboBox.h"
#include "ComparisonGrid.h"
#include "ComparisonGrids.h"
#include "PageParts.h"

#include <QLabel>

using namespace PageParts;

namespace {

constexpr int SensorItemHeight = 13; // pixels, an entry of the open list

} // namespace

TemperatureInputPage::TemperatureInputPage(QWidget* parent)
    : LazyPage(parent)
{
    setObjectName(QStringLiteral("TabSheet5"));
}

void TemperatureInputPage::build()
{
    Sensors = new AutoDropComboBox(SensorItemHeight, this);
    StringGrid4 = ComparisonGrid::create(this, "StringGrid4", catalogue::TemperatureColumnWidths,
                                         catalogue::TemperatureRows, {10, 104, 599, 97});
    StringGrid4->setAccessibleName(QStringLiteral("Universal temperature converters"));
    addLabel(this, text(catalogue::TemperatureCaption), {10, 8, 599, 20}, {CaptionFont, true});
    addPictureBox(this, {10, 30, 88, 68}, {{":/pictures/thermocouple.svg", {16, 2, 64, 64}}});

    addLabel(this, text(catalogue::TemperatureNotesHeading), {10, 212, 100, 14}, {CaptionFont});
    addLabel(this, text(catalogue::ThermocoupleNote), {10, 232, 599, 12});
    // The sensor list stands directly to the right of the note that introduces it, which is
    // 302 pixels wide in the pages' font.
    QLabel* family = addLabel(this, text(catalogue::SensorFamilyNote), {10, 257, 304, 12});
    addLabel(this, text(catalogue::ProgrammingNote), {10, 282, 599, 30},
             {CaptionFont, false, Qt::AlignLeft | Qt::AlignTop, true});

    Sensors->setObjectName(QStringLiteral("Sensors"));
    // QRect::right() is the last pixel inside, so 1 is added: the label starts at 10 and is 304
    // wide, right() is 313, and the list starts at 314.
    Sensors->setGeometry(family->geometry().right() + 1, 252, 177, 21);
    for (std::string_view sensor : catalogue::TemperatureSensors)
        Sensors->addItem(text(sensor));
    // Adding the first entry to an empty combo box makes it current, so the choice is cleared
    // after filling.
    Sensors->setCurrentIndex(-1); // none until the window is shown
    family->setBuddy(Sensors);

    // Tab goes from the list to the table, although the table stands higher on the page.
    setTabOrder(Sensors, StringGrid4);
}

void TemperatureInputPage::fillGrid()
{
    whenBuilt([this] { ComparisonGrid::write(StringGrid4, catalogue::TemperatureGrid); });
}

void TemperatureInputPage::selectFirstSensor()
{
    whenBuilt([this] { Sensors->setCurrentIndex(0); });
}
