/*
 * Draws and operates a strip of tabs that wraps onto several rows. Captions are measured into
 * cached sizes, layOutTabs turns those into rectangles, and both painting and hit testing read the
 * stored layout. A change of caption list, width, font, style or current tab must therefore end in
 * relayout, and the cached sizes must be cleared first when captions, font or style change. Mouse
 * and keys both go through setCurrentIndex, which emits the signal.
 */
#include "TabStrip.h"

#include "TabStripAccessibility.h"

#include <QAccessible>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>

namespace {

constexpr int CaptionPadding = 12; // pixels beside each caption, both sides together

} // namespace

TabStrip::TabStrip(QWidget* parent)
    : QWidget(parent)
{
    // Done before anything can ask for this widget's accessible interface, so that the query finds
    // the factory.
    TabStripAccessibility::install();

    // Only the Tab key gives the strip focus; a click switches tabs and leaves the focus where it
    // was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Qt sends the hover events that event() relies on only to widgets with this attribute.
    setAttribute(Qt::WA_Hover);
}

void TabStrip::addTab(const QString& caption)
{
    m_captions.append(caption);
    m_tabSizes.clear();
    // The first tab becomes current without currentChanged being emitted.
    if (m_current < 0)
        m_current = 0;
    relayout();
}

void TabStrip::setCurrentIndex(int index)
{
    // The key handler relies on this check: it passes the neighbouring index without testing for
    // the ends.
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    relayout(); // the current tab's row comes to the front
    // Runs after relayout, so that a screen reader and the signal's receivers find the new
    // rectangles.
    notifyAccessibleFocus();
    emit currentChanged(index);
}

QRect TabStrip::tabRect(int index) const
{
    // An index out of range, such as -1 while there are no tabs, gives a null rectangle, which
    // contains no point.
    return m_layout.tabRects.value(index);
}

int TabStrip::tabAt(const QPoint& position) const
{
    // The current tab is drawn raised over its neighbours, so it is hit first.
    if (tabRect(m_current).contains(position))
        return m_current;
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(position))
            return i;
    return -1;
}

int TabStrip::rowCount() const
{
    return static_cast<int>(m_layout.rows.size());
}

// The padded caption size goes through the style, which can add what its tab shape needs.
QSize TabStrip::tabSizeHint(int index) const
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.text = m_captions.at(index);
    option.shape = QTabBar::RoundedNorth;
    // Classic tabs pad their caption by a few pixels only; the style's wider padding would
    // push a page's tabs onto a second row and take height from every page.
    const QFontMetrics metrics = fontMetrics();
    const int verticalSpace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize contents(metrics.horizontalAdvance(option.text) + CaptionPadding,
                         metrics.height() + verticalSpace);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

const QList<QSize>& TabStrip::tabSizes() const
{
    // A length that differs from the tab count marks the cache as stale. A font or style change
    // keeps the length, so changeEvent clears the cache itself.
    if (m_tabSizes.size() != count()) {
        m_tabSizes.clear();
        for (int i = 0; i < count(); ++i)
            m_tabSizes.append(tabSizeHint(i));
    }
    return m_tabSizes;
}

void TabStrip::relayout()
{
    const int oldRows = rowCount();
    m_layout = layOutTabs(tabSizes(), std::max(1, width()), m_current);
    // Another number of rows means another height, so the parent layout has to ask for the size
    // again.
    if (rowCount() != oldRows)
        updateGeometry();
    update();
}

int TabStrip::heightForWidth(int width) const
{
    // Works on a trial layout and leaves m_layout alone, since Qt may ask about widths the strip
    // never gets. Without tabs the height is 0.
    const TabLayout layout = layOutTabs(tabSizes(), width, m_current);
    return static_cast<int>(layout.rows.size()) * layout.rowHeight;
}

QSize TabStrip::sizeHint() const
{
    // The preferred width puts the tabs on one row, while the height is the one needed at the
    // present width.
    int natural = 0;
    for (const QSize& size : tabSizes())
        natural += size.width();
    return QSize(natural, heightForWidth(std::max(1, width())));
}

QSize TabStrip::minimumSizeHint() const
{
    // No minimum width is claimed, because tabs wrap when the strip gets narrow.
    return QSize(0, heightForWidth(std::max(1, width())));
}

bool TabStrip::event(QEvent* event)
{
    // The tab under the pointer is drawn hot.
    int hovered = m_hovered;
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter)
        hovered = tabAt(static_cast<QHoverEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::HoverLeave)
        hovered = -1;
    // Repaints only when the pointer reaches another tab, not on each move.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    return QWidget::event(event);
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const int rows = rowCount();

    // Describes one tab to the style: `row` is its row in the layout and `k` its place within that
    // row.
    auto optionFor = [&](int index, int row, int k) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.text = m_captions.at(index);
        option.rect = tabRect(index);
        option.shape = QTabBar::RoundedNorth;
        option.row = 0;
        const QList<int>& tabs = m_layout.rows.at(row);
        if (tabs.size() == 1)
            option.position = QStyleOptionTab::OnlyOneTab;
        else if (k == 0)
            option.position = QStyleOptionTab::Beginning;
        else if (k == tabs.size() - 1)
            option.position = QStyleOptionTab::End;
        else
            option.position = QStyleOptionTab::Middle;
        // initFrom took these two flags from the whole strip. They are cleared so that only the
        // current tab can show focus and only the hovered one is hot.
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (index == m_current) {
            option.state |= QStyle::State_Selected;
            if (hasFocus())
                option.state |= QStyle::State_HasFocus;
        } else if (index == m_hovered) {
            option.state |= QStyle::State_MouseOver;
        }
        // This is -1 when the current tab is in another row. Without the tests for 0 or more, the
        // first tab (k = 0) would match k - 1 and be drawn as if its left neighbour were selected.
        const int currentPos = static_cast<int>(tabs.indexOf(m_current));
        if (currentPos >= 0 && currentPos == k - 1)
            option.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        else if (currentPos >= 0 && currentPos == k + 1)
            option.selectedPosition = QStyleOptionTab::NextIsSelected;
        return option;
    };

    // Back rows first, so that the front row and the current tab are drawn over them.
    QList<int> rowOrder;
    for (int r = 0; r < rows; ++r)
        rowOrder.append(r);
    // Ordered by height on screen, since the layout's row order is reading order. layOutTabs makes
    // no empty rows, so first() has an element.
    std::sort(rowOrder.begin(), rowOrder.end(), [&](int a, int b) {
        return m_layout.tabRects.at(m_layout.rows.at(a).first()).top() <
               m_layout.tabRects.at(m_layout.rows.at(b).first()).top();
    });

    QStyleOptionTab currentOption;
    bool haveCurrent = false;
    for (int r : rowOrder) {
        const QList<int>& tabs = m_layout.rows.at(r);
        for (int k = 0; k < tabs.size(); ++k) {
            const QStyleOptionTab option = optionFor(tabs.at(k), r, k);
            if (tabs.at(k) == m_current) {
                currentOption = option;
                haveCurrent = true;
                // Held back until the other tabs are drawn, or its right neighbour would paint
                // over its raised edge.
                continue;
            }
            drawTab(painter, option);
        }
    }
    if (haveCurrent)
        drawTab(painter, currentOption);
}

void TabStrip::drawTab(QStylePainter& painter, const QStyleOptionTab& option) const
{
    // The style draws the tab's shape; the caption is centred here, because the style's own
    // label keeps a wider margin than these narrow tabs have.
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    QRect textRect = option.rect;
    if (!(option.state & QStyle::State_Selected))
        textRect.translate(0, 1); // unselected tabs sit lower than the raised current one
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                         option.state & QStyle::State_Enabled, option.text, QPalette::WindowText);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the part common to all style options, such as state and palette. The
        // rectangle is then replaced by one slightly larger than the caption and centred on it.
        focus.QStyleOption::operator=(option);
        const int width = fontMetrics().horizontalAdvance(option.text) + 4;
        focus.rect = QRect(0, 0, width, fontMetrics().height() + 2);
        focus.rect.moveCenter(textRect.center());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void TabStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

// The arrows stop at the first and last tab instead of wrapping round, because setCurrentIndex
// drops an index out of range. Other keys go to the base class, which lets the parent have them.
void TabStrip::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(m_current - 1);
        break;
    case Qt::Key_Right:
        setCurrentIndex(m_current + 1);
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        break;
    case Qt::Key_End:
        setCurrentIndex(count() - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TabStrip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Must come before relayout, which would otherwise reuse sizes measured with the old font
        // or style.
        m_tabSizes.clear();
        relayout();
    }
    QWidget::changeEvent(event);
}

void TabStrip::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    // To a screen reader the focus is on the current tab rather than the strip, so that tab is
    // announced.
    notifyAccessibleFocus();
}

void TabStrip::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TabStrip::notifyAccessibleFocus()
{
    // Stops early when no assistive tool is active, so no accessible objects are built for
    // nothing.
    if (!QAccessible::isActive() || m_current < 0)
        return;
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(this);
    if (!strip)
        return;
    if (QAccessibleInterface* tab = strip->child(m_current)) {
        QAccessibleEvent selection(tab, QAccessible::Selection);
        QAccessible::updateAccessibility(&selection);
        // The selection is reported even when the tab changes by a click or from code; the focus
        // only when the strip really has it.
        if (hasFocus()) {
            QAccessibleEvent focus(tab, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}
