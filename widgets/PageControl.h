#pragma once

#include <QWidget>

class QStackedWidget;
class TabStrip;

// A set of tabbed pages whose tabs wrap onto more rows when they do not fit, so that every
// tab stays visible. Ctrl+Tab and Ctrl+Shift+Tab turn the pages from anywhere inside it,
// wrapping around; Left and Right do so on the focused tab strip.
class PageControl : public QWidget {
    Q_OBJECT

public:
    explicit PageControl(QWidget* parent = nullptr);

    // The parent to build pages in, so they are built in the page control's font.
    [[nodiscard]] QWidget* pageParent() const;
    void addPage(QWidget* page, const QString& caption);
    [[nodiscard]] int count() const;
    [[nodiscard]] int currentIndex() const;
    void setCurrentIndex(int index);
    [[nodiscard]] QWidget* page(int index) const;
    [[nodiscard]] TabStrip* tabStrip() const { return m_tabs; }

signals:
    void currentChanged(int index);

private:
    void turnPage(int step);

    TabStrip* const m_tabs;
    QStackedWidget* const m_pages;
};
