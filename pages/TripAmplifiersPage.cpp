/*
 * Lays out a page with a comparison table between a pictured heading and two footnotes, and writes
 * the table's text as a separate step. build creates the grid and stores it in StringGrid3;
 * fillGrid uses that pointer, null until then, so its write is handed to whenBuilt.
 */
#include "TripAmplifiersPage.h"

#include "CatalogueTrees.h"
#include "ComparisonGrid.h"
#include "ComparisonGrids.h"
#include "PageParts.h"

using namespace PageParts;

TripAmplifiersPage::TripAmplifiersPage(QWidget* parent)
    : LazyPage(parent)
{
    setObjectName(QStringLiteral("TabSheet6"));
}

void TripAmplifiersPage::build()
{
    StringGrid3 = ComparisonGrid::create(this, "StringGrid3", catalogue::TripAmplifiersColumnWidths,
                                         catalogue::TripAmplifiersRows, {8, 128, 601, 105});
    StringGrid3->setAccessibleName(QStringLiteral("Trip amplifiers"));
    addLabel(this, text(catalogue::TripAmplifiersCaption), {8, 8, 601, 20}, {CaptionFont, true});
    addPictureBox(this, {8, 32, 160, 88},
                  {{":/pictures/frequency-input.svg", {12, 12, 64, 64}},
                   {":/pictures/trip-amplifier.svg", {84, 12, 64, 64}}});
    // The grid ends at y = 128 + 105 = 233, so a taller grid means moving both footnotes down.
    addLabel(this, text(catalogue::ProgrammableFootnote), {8, 242, 601, 30},
             {CaptionFont, false, Qt::AlignLeft | Qt::AlignTop, true});
    addLabel(this, text(catalogue::VoltageInputFootnote), {8, 278, 601, 16}, {CaptionFont});
}

void TripAmplifiersPage::fillGrid()
{
    whenBuilt([this] { ComparisonGrid::write(StringGrid3, catalogue::TripAmplifiersGrid); });
}
