#pragma once

#include "TabLayout.h"

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QStylePainter;
class QStyleOptionTab;

// A row of page tabs that wraps onto further rows when the tabs do not fit, with every tab
// always visible. Rows are stretched to the full width, and the row holding the current tab
// is moved to the front, next to the page, as a classic multi-line tab control does.
// It is painted with the current style and carries its own accessible interface, so a
// screen reader sees a tab list whose tabs carry their captions (TabStripAccessibility).
// Where the tabs go is the rule of TabLayout.
class TabStrip : public QWidget {
    Q_OBJECT

public:
    explicit TabStrip(QWidget* parent = nullptr);

    void addTab(const QString& caption);
    [[nodiscard]] int count() const { return static_cast<int>(m_captions.size()); }
    [[nodiscard]] QString tabText(int index) const { return m_captions.value(index); }
    [[nodiscard]] int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // Where tab `index` is drawn, in the strip's coordinates.
    [[nodiscard]] QRect tabRect(int index) const;
    [[nodiscard]] int tabAt(const QPoint& position) const;
    [[nodiscard]] int rowCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] QSize tabSizeHint(int index) const;
    [[nodiscard]] const QList<QSize>& tabSizes() const; // cached: measuring loads glyphs
    void relayout();
    void drawTab(QStylePainter& painter, const QStyleOptionTab& option) const;
    void notifyAccessibleFocus();

    QStringList m_captions;
    int m_current = -1;
    int m_hovered = -1; // the tab under the pointer
    TabLayout m_layout;
    mutable QList<QSize> m_tabSizes;
};
