/*
 * Shows a single-column tree whose painting is split between a style and a delegate. The tree's
 * own style draws the branch area with lines borrowed from a second style and asks for no
 * highlight there. The delegate then paints each node in steps: the style's item without text or
 * selection, a highlight cut to the text, the text itself and the focus frame. It reads selection
 * and focus at paint time, so no state is kept between paints.
 */
#include "CatalogueTree.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>

#include <algorithm>
#include <memory>

namespace {

// The application's style, but with the dotted branch lines and +/- boxes of the classic
// Windows style, and no highlight painted behind the branch area.
class TreeLinesStyle final : public QProxyStyle {
public:
    // A proxy style owns its base style, so it gets a fresh instance by name; given the
    // application's own, it would delete that one along with itself.
    TreeLinesStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , m_lines(QStyleFactory::create(QStringLiteral("Windows")))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorBranch && m_lines)
            m_lines->drawPrimitive(element, option, painter, widget);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    std::unique_ptr<QStyle> m_lines;
};

// Paints the selection over the node's text only, and only while the tree has the focus.
class TextHighlightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const bool selected = item.state & QStyle::State_Selected;
        const bool focused = item.widget && item.widget->hasFocus();
        const QString text = item.text;
        const QStyle* style = item.widget ? item.widget->style() : QApplication::style();

        // The text is saved above and blanked here, with selection and focus cleared, so the style
        // paints neither its own highlight nor the text a second time.
        item.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        // With a margin of 3, a text 40 pixels wide gets 46, or the whole rectangle if that is
        // narrower.
        textRect.setWidth(
            std::min(textRect.width(), item.fontMetrics.horizontalAdvance(text) + 2 * margin));

        QPalette::ColorRole textRole = QPalette::Text;
        if (selected && focused) {
            painter->fillRect(textRect, option.palette.brush(QPalette::Highlight));
            textRole = QPalette::HighlightedText;
        }
        painter->save();
        painter->setFont(item.font);
        painter->setPen(option.palette.color(QPalette::Normal, textRole));
        painter->drawText(textRect.adjusted(margin, 0, -margin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();

        // Tested on the untouched option, as the copy has lost its focus state.
        if (option.state & QStyle::State_HasFocus && focused) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = textRect;
            // Some styles draw the frame only when focus came from the keyboard; this state makes
            // them draw it after a click too.
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor = option.palette.color(QPalette::Highlight);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, item.widget);
        }
    }
};

} // namespace

CatalogueTree::CatalogueTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    // The view measures one row and uses its height for all, so nodes must not differ in height.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TextHighlightDelegate(this));

    // The tree does not take ownership of its style: it lives as a child of the tree.
    auto* lines = new TreeLinesStyle;
    lines->setParent(this);
    setStyle(lines);
}

QTreeWidgetItem* CatalogueTree::addNode(QTreeWidgetItem* parent, const QString& text)
{
    // The constructor appends the node and makes its parent item, or the tree, its owner.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}
