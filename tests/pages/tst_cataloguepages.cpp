/*
 * Checks the pages that show the catalogue: trees of models that open and close but cannot be
 * edited, text grids filled separately from being built, and a sensor list that drops open at a
 * key. Each test makes its own pages on the stack and shares nothing with the others. Helpers
 * flatten a tree into lists of texts, so that its content and its expanded nodes can be compared
 * in one step. Tests that depend on focus first wait for the page to be the active window.
 */
#include "AutoDropComboBox.h"
#include "CatalogueTree.h"
#include "CatalogueTreePage.h"
#include "PageParts.h"
#include "TemperatureInputPage.h"
#include "TextGrid.h"
#include "TripAmplifiersPage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// The iterator visits a parent before its children and includes nodes hidden under collapsed ones,
// so the list is the whole tree in order. It accepts only a non-const tree, hence the cast;
// nothing is changed through it.
QStringList nodeTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        texts.append((*it)->text(0));
    return texts;
}

QStringList expandedNodes(const QTreeWidget* tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if ((*it)->isExpanded())
            texts.append((*it)->text(0));
    return texts;
}

// Pixels of the highlight colour in the tree's viewport.
int highlightedPixels(QTreeWidget* tree)
{
    const QImage image = tree->viewport()->grab().toImage();
    // Only pixels of exactly this colour count, so the blended edges of the text drawn over it are
    // left out.
    const QRgb highlight = tree->palette().color(QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == highlight;
    return count;
}

} // namespace

class TestCataloguePages : public QObject {
    Q_OBJECT

private slots:
    void treesStartCollapsed_data();
    void treesStartCollapsed();
    void nodeTextsAreExact();
    void doubleClickOnlyExpandsOrCollapses();
    void highlightCoversTheTextOnlyWhileFocused();
    void gridsStayEmptyUntilFilled();
    void sensorListDropsOpenWhenTyping();
};

// a table of cases, one row a line (kept as written):
// clang-format off
void TestCataloguePages::treesStartCollapsed_data()
{
    // The number is an index into the layouts array of treesStartCollapsed(), so the rows and that
    // array must keep the same order: TreeView3 carries 2 and gets SignalConditioners.
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("roots");
    QTest::newRow("TreeView1") << 0 << QStringList{QStringLiteral("Analog Input"), QStringLiteral("Analog Output")};
    QTest::newRow("TreeView2") << 1 << QStringList{QStringLiteral("Digital Input")};
    QTest::newRow("TreeView3") << 2 << QStringList{QStringLiteral("Analog Signal"), QStringLiteral("Temperature Signal"),
                                                   QStringLiteral("Frequency Signal"), QStringLiteral("Strain Gauge Signal"),
                                                   QStringLiteral("RS-485 Serial Line Signal")};
    QTest::newRow("TreeView4") << 3 << QStringList{QStringLiteral("Hazardous Area Input"), QStringLiteral("Safe Area Input"),
                                                   QStringLiteral("Zone 2 / Div. 2 Installation")};
}
// clang-format on

void TestCataloguePages::treesStartCollapsed()
{
    QFETCH(int, page);
    QFETCH(QStringList, roots);
    const CatalogueTreePage::Layout* layouts[] = {
        &CatalogueTreePage::AnalogInOut, &CatalogueTreePage::DigitalInput,
        &CatalogueTreePage::SignalConditioners, &CatalogueTreePage::PowerSupply};
    CatalogueTreePage treePage(*layouts[page]);
    treePage.show();
    CatalogueTree* tree = treePage.tree();
    QStringList shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        shown.append(tree->topLevelItem(i)->text(0));
        // Every root has children, and so shows an expand button.
        QVERIFY(tree->topLevelItem(i)->childCount() > 0);
    }
    QCOMPARE(shown, roots);
    QCOMPARE(expandedNodes(tree), QStringList());
    QVERIFY(tree->rootIsDecorated());
    QCOMPARE(tree->indentation(), 19);
    // Without edit triggers, neither a double click nor a key can open an editor on a node's text.
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestCataloguePages::nodeTextsAreExact()
{
    CatalogueTreePage analog(CatalogueTreePage::AnalogInOut);
    const QStringList texts = nodeTexts(analog.tree());
    QCOMPARE(texts.count(QStringLiteral("LX620 (SIL2)")), 5); // one node for each appearance
    // count() compares whole strings, so the texts with and without the blank are counted apart
    // and each must occur once.
    QCOMPARE(texts.count(QStringLiteral("KV248C ")), 1); // the trailing blank is the catalogue's
    QCOMPARE(texts.count(QStringLiteral("KV248C")), 1);

    CatalogueTreePage power(CatalogueTreePage::PowerSupply);
    // The flat list fixes the texts and their order from top to bottom, but not how deep each node
    // lies.
    QCOMPARE(nodeTexts(power.tree()),
             (QStringList{QStringLiteral("Hazardous Area Input"), QStringLiteral("5V, 160mA IIB"),
                          QStringLiteral("- LX635"), QStringLiteral("- LX640"),
                          QStringLiteral("15V, 20mA - 40mA - 60mA - 80mA IIC"),
                          QStringLiteral("- LX620"), QStringLiteral("- 10V, 150mA IIB"),
                          QStringLiteral("- LX620X"), QStringLiteral("Safe Area Input"),
                          QStringLiteral("- LX610"), QStringLiteral("Zone 2 / Div. 2 Installation"),
                          QStringLiteral("24V, 6A"), QStringLiteral("- LX660"),
                          QStringLiteral("24V, 10A"), QStringLiteral("- LX675")}));
}

void TestCataloguePages::doubleClickOnlyExpandsOrCollapses()
{
    CatalogueTreePage page(CatalogueTreePage::PowerSupply);
    page.show();
    // The positions of the items are needed for the mouse, so the window must be on the screen and
    // laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CatalogueTree* tree = page.tree();
    QWidget* viewport = tree->viewport();

    // As the window system sends it: press, release, double click, release.
    const auto doubleClick = [&](QTreeWidgetItem* item) {
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    };
    // Safe Area Input, the second root. Its child has no place on the screen until this root is
    // expanded, so the root is double-clicked before the leaf.
    QTreeWidgetItem* safeArea = tree->topLevelItem(1);
    doubleClick(safeArea);
    QVERIFY(safeArea->isExpanded());

    QTreeWidgetItem* leaf = safeArea->child(0);
    const QStringList before = nodeTexts(tree);
    doubleClick(leaf);
    // On a leaf the double click must neither add nor change a node, nor close its parent; it only
    // makes the leaf current.
    QCOMPARE(nodeTexts(tree), before);
    QCOMPARE(expandedNodes(tree), QStringList(QStringLiteral("Safe Area Input")));
    QCOMPARE(tree->currentItem(), leaf);
    QCOMPARE(leaf->text(0), QStringLiteral("- LX610"));

    doubleClick(safeArea);
    QVERIFY(!safeArea->isExpanded());
}

void TestCataloguePages::highlightCoversTheTextOnlyWhileFocused()
{
    CatalogueTreePage page(CatalogueTreePage::DigitalInput);
    // A second widget that can take the focus away from the tree. The page is its parent and
    // deletes it.
    auto* elsewhere = new QLineEdit(&page);
    elsewhere->setGeometry(0, 400, 80, 20);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    CatalogueTree* tree = page.tree();
    tree->setFocus();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    tree->setCurrentItem(root);

    const QRect row = tree->visualItemRect(root);
    const int textWidth = tree->fontMetrics().horizontalAdvance(root->text(0));
    const int focused = highlightedPixels(tree);
    QVERIFY(focused > 0);
    // Allows the text's width and 10 pixels more over the row's height: a text 60 pixels wide in a
    // row 16 high must stay below 70 * 16 = 1120.
    QVERIFY(focused < (textWidth + 10) * row.height()); // not the whole row

    elsewhere->setFocus();
    // Each try grabs the viewport afresh, so the check passes once the loss of focus shows in the
    // painting.
    QTRY_COMPARE(highlightedPixels(tree), 0);
}

void TestCataloguePages::gridsStayEmptyUntilFilled()
{
    TripAmplifiersPage trip;
    QVERIFY(!trip.isBuilt()); // built when first needed
    // The grid is found by name on the next line, so it has to be built first.
    trip.ensureBuilt();
    auto* grid = trip.findChild<TextGrid*>(QStringLiteral("StringGrid3"));
    // rowCount() is 5 while cellText() counts six rows, 0 to 5. Row 0 holds the headings, such as
    // "Notes", and is not among the table's own rows.
    QCOMPARE(grid->rowCount() + 1, 6);
    QCOMPARE(grid->cellText(0, 0), QString());
    QCOMPARE(grid->cellText(1, 3), QString());
    trip.fillGrid();
    QCOMPARE(grid->cellText(0, 3), QStringLiteral("Notes"));
    QCOMPARE(grid->cellText(4, 1), QStringLiteral("4-20 mA supply, V-mA, 2 Trip Ampl."));
    QCOMPARE(grid->cellText(1, 3), QStringLiteral("Fully programmable (*)"));
    for (int c = 0; c < grid->columnCount(); ++c)
        QCOMPARE(grid->cellText(5, c), QString()); // the last row stays empty
    QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
    // Filling must leave the grid's first cell current.
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(grid->currentColumn(), 0);

    // Filled while not yet built: the cells are there once it is.
    TemperatureInputPage temperature;
    // The reverse of the order above: fillGrid() comes before ensureBuilt(), and the texts must
    // not be lost.
    temperature.fillGrid();
    temperature.ensureBuilt();
    auto* grid4 = temperature.findChild<TextGrid*>(QStringLiteral("StringGrid4"));
    QCOMPARE(grid4->cellText(1, 4), QStringLiteral("Fully programmable"));
    QCOMPARE(grid4->cellText(2, 3), QStringLiteral("-"));
    for (int c = 0; c < grid4->columnCount(); ++c)
        QCOMPARE(grid4->cellText(4, c), QString());
}

void TestCataloguePages::sensorListDropsOpenWhenTyping()
{
    TemperatureInputPage page;
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto* sensors = page.findChild<AutoDropComboBox*>(QStringLiteral("Sensors"));
    QCOMPARE(sensors->count(), 25);
    // The trailing blank belongs to the entry's text, so a lookup by text has to include it.
    QCOMPARE(sensors->itemText(1), QStringLiteral("TC E "));
    QCOMPARE(sensors->itemText(24), QStringLiteral("mV"));
    QVERIFY(!sensors->isEditable());
    // No sensor is chosen until selectFirstSensor() is called, even though the list is already
    // filled.
    QCOMPARE(sensors->currentIndex(), -1);
    page.selectFirstSensor();
    QCOMPARE(sensors->currentText(), QStringLiteral("TC B"));

    sensors->setFocus();
    // The key must both drop the list open and move to the entry beginning with N, which Return
    // then takes.
    QTest::keyClick(sensors, Qt::Key_N);
    QTRY_VERIFY(sensors->view()->isVisible());
    // Sent to the view, because the open list and not the closed box handles the keys now.
    QTest::keyClick(sensors->view(), Qt::Key_Return);
    QTRY_VERIFY(!sensors->view()->isVisible());
    QCOMPARE(sensors->currentText(), QStringLiteral("Nichel 100 Ohm"));
}

QTEST_MAIN(TestCataloguePages)
#include "tst_cataloguepages.moc"
