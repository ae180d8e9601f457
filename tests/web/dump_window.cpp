// Writes what the window shows, page by page, as JSON, so that the browser page can be held to
// the window itself: the tab captions; on each page its texts in reading order (labels,
// buttons, group titles), its trees (every node's depth and text, in order), its grids (every
// cell, header row first) and its lists (every entry); and the address the update check opens.
// Run headless (QT_QPA_PLATFORM=offscreen).
#include "LazyPage.h"
#include "PageControl.h"
#include "StartPage.h"
#include "TabStrip.h"
#include "TextGrid.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The texts a page shows in words, ordered as they are read: top to bottom, then left to right.
QJsonArray pageTexts(QWidget* page)
{
    struct Placed {
        QPoint at;
        QString text;
    };
    std::vector<Placed> texts;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            text = group->title();
        if (!text.isEmpty())
            texts.push_back({widget->mapTo(page, QPoint()), text});
    }
    std::stable_sort(texts.begin(), texts.end(), [](const Placed& a, const Placed& b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QJsonArray said;
    for (const Placed& placed : texts)
        said.append(placed.text);
    return said;
}

void addNodes(QTreeWidgetItem* item, int depth, QJsonArray& nodes)
{
    nodes.append(QJsonArray{depth, item->text(0)});
    for (int i = 0; i < item->childCount(); ++i)
        addNodes(item->child(i), depth + 1, nodes);
}

// What `describe` makes of each control of type Control on the page, in the page's order.
template <typename Control, typename Describe> QJsonArray eachOf(QWidget* page, Describe describe)
{
    QJsonArray all;
    for (Control* control : page->findChildren<Control*>())
        all.append(describe(control));
    return all;
}

QJsonArray treeNodes(QTreeWidget* tree)
{
    QJsonArray nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        addNodes(tree->topLevelItem(i), 0, nodes);
    return nodes;
}

QJsonArray gridRows(TextGrid* grid)
{
    QJsonArray rows;
    for (int row = 0; row <= grid->rowCount(); ++row) { // the header row, then the data rows
        QJsonArray cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells.append(grid->cellText(row, column));
        rows.append(cells);
    }
    return rows;
}

QJsonArray listEntries(QComboBox* list)
{
    QJsonArray entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    return entries;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TForm1 form;
    form.show(); // as the program shows it: the grids are filled and the first sensor chosen

    auto* pages = form.findChild<PageControl*>(QStringLiteral("PageControl1"));
    if (!pages) {
        std::fputs("dump_window: the window has no PageControl1\n", stderr);
        return 1;
    }
    QJsonArray tabs;
    QJsonArray shown;
    for (int i = 0; i < pages->count(); ++i) {
        QWidget* page = pages->page(i);
        if (auto* lazy = qobject_cast<LazyPage*>(page))
            lazy->ensureBuilt();
        tabs.append(pages->tabStrip()->tabText(i));
        shown.append(QJsonObject{{QStringLiteral("name"), page->objectName()},
                                 {QStringLiteral("texts"), pageTexts(page)},
                                 {QStringLiteral("trees"), eachOf<QTreeWidget>(page, treeNodes)},
                                 {QStringLiteral("grids"), eachOf<TextGrid>(page, gridRows)},
                                 {QStringLiteral("lists"), eachOf<QComboBox>(page, listEntries)}});
    }
    auto* start = form.findChild<StartPage*>();
    const QJsonObject window{
        {QStringLiteral("caption"), form.windowTitle()},
        {QStringLiteral("tabs"), tabs},
        {QStringLiteral("pages"), shown},
        {QStringLiteral("updateAddress"), start ? start->updateAddress() : QString()}};

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) ||
        out.write(QJsonDocument(window).toJson(QJsonDocument::Compact)) < 0 || !out.flush()) {
        std::fputs("dump_window: could not write to standard output\n", stderr);
        return 1;
    }
    return 0;
}
