#pragma once

#include "CatalogueTypes.h"
#include "PageParts.h"

#include "LazyPage.h"
#include <QList>
#include <QRect>

class CatalogueTree;

// A catalogue page that arranges isolators in a tree (signal, wiring, function, channels):
// a bold caption and symbol pictures on the left, the tree filling the rest. The tree is
// data; nothing reacts to it but the tree itself (expanding, collapsing, the highlight).
class CatalogueTreePage : public LazyPage {
    Q_OBJECT

public:
    struct Layout {
        const char* pageName;
        const char* treeName;
        const char* caption;
        QRect captionGeometry;
        Qt::Alignment captionAlignment;
        QRect pictureBox; // null: no pictures
        QList<PageParts::Picture> pictures;
        catalogue::Tree tree;
        QRect treeGeometry;
        const char* footnote = nullptr;
        QRect footnoteGeometry = {};
    };

    explicit CatalogueTreePage(const Layout& layout, QWidget* parent = nullptr);

    // The page's tree (building the page if need be).
    [[nodiscard]] CatalogueTree* tree();

    // The four tree pages of the window.
    static const Layout AnalogInOut;
    static const Layout DigitalInput;
    static const Layout SignalConditioners;
    static const Layout PowerSupply;

protected:
    void build() override;

private:
    const Layout& m_layout;
    CatalogueTree* m_tree = nullptr;
};
