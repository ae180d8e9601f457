#pragma once

#include <QTreeWidget>

// A read-only browsing tree in the classic look: dotted lines joining the nodes, an expand
// button on every node with children (roots too), no pictures, and the highlight over the
// selected node's text only, hidden while the tree has no keyboard focus. A double click
// only expands or collapses.
class CatalogueTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit CatalogueTree(QWidget* parent = nullptr);

    // Appends a node below `parent` (nullptr: a root), collapsed.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text);
};
