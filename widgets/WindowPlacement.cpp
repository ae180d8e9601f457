#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

constexpr int Gap = 8; // between the two frames

} // namespace

QPoint beside(const QRect& main, const QSize& size, const QRect& screen)
{
    const int right = main.right() + 1 + Gap;
    const int left = main.left() - Gap - size.width();
    int x;
    if (right + size.width() <= screen.right() + 1)
        x = right;
    else if (left >= screen.left())
        x = left;
    else if (screen.right() - main.right() >= main.left() - screen.left())
        x = screen.right() + 1 - size.width();
    else
        x = screen.left();
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - size.width()));
    const int y = std::max(screen.top(), std::min(main.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

void placeBeside(QWidget& window, const QWidget& main)
{
    const QWidget* top = main.window();
    const QScreen* screen = top->screen();
    if (!screen)
        return;
    // The new window's frame is taken to be as wide as the main window's.
    const QRect mainFrame = top->frameGeometry();
    const QSize frameExtra = mainFrame.size() - top->geometry().size();
    window.move(beside(mainFrame, window.size() + frameExtra, screen->availableGeometry()));
}

} // namespace WindowPlacement
