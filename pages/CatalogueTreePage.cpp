/*
 * Builds the catalogue's tree pages from constant layouts: one class serves them all, and what
 * differs between pages is in its Layout. The constructor only notes the layout and names the
 * page; build() creates the caption, pictures, tree and footnote when the page is first needed.
 * Captions and footnotes are read as C strings, so their constants must end in a zero character.
 */
#include "CatalogueTreePage.h"

#include "CatalogueTree.h"
#include "CatalogueTrees.h"
#include "PageParts.h"

#include <QLabel>

using namespace PageParts;

namespace {

constexpr Qt::Alignment CentredAtTop = Qt::AlignHCenter | Qt::AlignTop;

// Builds the tree from its lines: each line's parent is the nearest line above it that is
// one level up.
void fill(CatalogueTree* tree, catalogue::Tree lines)
{
    QList<QTreeWidgetItem*> parents; // the last node seen at each depth
    for (const catalogue::TreeLine& line : lines) {
        // Cuts the list back to the ancestors of this line. For depths 0, 1, 1, 2 the second 1
        // shortens it to the root, takes that as parent and becomes the parent of the 2. A line
        // may be at most one level deeper than the one above; a bigger jump would find a null
        // parent.
        parents.resize(line.depth);
        QTreeWidgetItem* parent = line.depth > 0 ? parents.at(line.depth - 1) : nullptr;
        parents.append(tree->addNode(parent, text(line.text)));
    }
}

} // namespace

// The four layouts, as the catalogue gives them (kept as written):
// clang-format off
const CatalogueTreePage::Layout CatalogueTreePage::AnalogInOut = {
    "Tabsheet_AI", "TreeView1", catalogue::AnalogInOutCaption.data(), {4, 8, 96, 30}, CentredAtTop,
    {8, 44, 88, 170},
    {{":/pictures/two-wire-transmitter.svg", {12, 10, 64, 64}},
     {":/pictures/analog-output.svg", {12, 94, 64, 64}}},
    catalogue::AnalogInOutTree, {104, 0, 510, 435}};

const CatalogueTreePage::Layout CatalogueTreePage::DigitalInput = {
    "TabSheet2", "TreeView2", catalogue::DigitalInputCaption.data(), {4, 8, 96, 30}, CentredAtTop,
    {8, 44, 88, 88},
    {{":/pictures/switch-contact.svg", {12, 12, 64, 64}}},
    catalogue::DigitalInputTree, {104, 0, 511, 435}};

// The caption runs across the whole page here, so the tree starts lower, at 32, and ends at 32 +
// 359 = 391, just above the footnote at 393.
const CatalogueTreePage::Layout CatalogueTreePage::SignalConditioners = {
    "TabSheet4", "TreeView3", catalogue::SignalConditionersCaption.data(), {8, 8, 601, 20},
    Qt::AlignLeft | Qt::AlignTop,
    {8, 40, 88, 88},
    {{":/pictures/signal-converter.svg", {12, 12, 64, 64}}},
    catalogue::SignalConditionersTree, {104, 32, 509, 359},
    catalogue::ProgrammableFootnote.data(), {104, 393, 509, 42}};

// The empty rectangle is a null picture box, so build() adds no pictures.
const CatalogueTreePage::Layout CatalogueTreePage::PowerSupply = {
    "TabSheet7", "TreeView4", catalogue::PowerSupplyCaption.data(), {4, 8, 96, 30}, CentredAtTop,
    {}, {},
    catalogue::PowerSupplyTree, {104, 0, 508, 434}};
// clang-format on

CatalogueTreePage::CatalogueTreePage(const Layout& layout, QWidget* parent)
    : LazyPage(parent)
    , m_layout(layout)
{
    setObjectName(QLatin1String(layout.pageName));
}

CatalogueTree* CatalogueTreePage::tree()
{
    // m_tree is null until build() has run.
    ensureBuilt();
    return m_tree;
}

void CatalogueTreePage::build()
{
    const Layout& layout = m_layout;

    addLabel(this, QString::fromLatin1(layout.caption), layout.captionGeometry,
             {SmallFont, true, layout.captionAlignment, true});
    if (!layout.pictureBox.isNull())
        addPictureBox(this, layout.pictureBox, layout.pictures);

    m_tree = new CatalogueTree(this);
    m_tree->setObjectName(QLatin1String(layout.treeName));
    m_tree->setGeometry(layout.treeGeometry);
    m_tree->setAccessibleName(QString::fromLatin1(layout.caption));
    fill(m_tree, layout.tree);

    if (layout.footnote)
        addLabel(this, QString::fromLatin1(layout.footnote), layout.footnoteGeometry,
                 {SmallFont, false, Qt::AlignLeft | Qt::AlignTop, true});
}
