#pragma once

#include <QLabel>

// A label that reacts to a click (a left press and release over it), whatever it shows; a
// double click is one click, not two. While it shows text it is also a keyboard stop,
// activated with Return, Enter or Space, so the keyboard reaches what the mouse does.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(QWidget* parent = nullptr);

    // Shows the text; empty, the line is no keyboard stop.
    void setLinkText(const QString& text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};
