#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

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

namespace {

// The roomiest place for the window in the screen's free parts around `main`.
std::optional<QRect> freePlace(const QRect& main, const QSize& wanted, const QSize& minimum,
                               const QRect& screen)
{
    if (!screen.contains(main))
        return std::nullopt;
    const int rightRoom = screen.right() - main.right() - Gap;
    const int leftRoom = main.left() - Gap - screen.left();
    const int belowRoom = screen.bottom() - main.bottom() - Gap;
    const int aboveRoom = main.top() - Gap - screen.top();
    // Each part, in the order tried: right, left, below, above.
    const std::array<QRect, 4> parts = {
        QRect(main.right() + 1 + Gap, screen.top(), rightRoom, screen.height()),
        QRect(screen.left(), screen.top(), leftRoom, screen.height()),
        QRect(screen.left(), main.bottom() + 1 + Gap, screen.width(), belowRoom),
        QRect(screen.left(), screen.top(), screen.width(), aboveRoom)};
    std::optional<QRect> best;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const QRect& part = parts[p];
        const QSize size = wanted.boundedTo(part.size());
        if (size.width() < minimum.width() || size.height() < minimum.height())
            continue;
        QRect placed(QPoint(), size);
        if (p < 2) { // beside: level with the main frame's top where the part allows
            placed.moveLeft(p == 0 ? part.left() : part.right() + 1 - size.width());
            placed.moveTop(std::clamp(main.top(), part.top(), part.bottom() + 1 - size.height()));
        } else { // under or over it: level with its left edge where the part allows
            placed.moveTop(p == 2 ? part.top() : part.bottom() + 1 - size.height());
            placed.moveLeft(std::clamp(main.left(), part.left(), part.right() + 1 - size.width()));
        }
        const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
        if (!best || area(placed) > area(*best))
            best = placed;
    }
    return best;
}

} // namespace

Arrangement arrange(const QRect& main, const QSize& wanted, const QSize& minimum,
                    const QRect& screen)
{
    // The main frame where it is, then moved to each edge of the screen.
    std::array<QRect, 5> mains{main, main, main, main, main};
    mains[1].moveTop(screen.top());
    mains[2].moveLeft(screen.left());
    mains[3].moveBottom(screen.bottom());
    mains[4].moveRight(screen.right());
    std::optional<Arrangement> roomiest;
    const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    for (const QRect& at : mains) {
        const std::optional<QRect> placed = freePlace(at, wanted, minimum, screen);
        if (!placed)
            continue;
        if (placed->size() == wanted)
            return {at.topLeft(), *placed}; // the size wanted, moving the main frame least
        if (!roomiest || area(*placed) > area(roomiest->placed))
            roomiest = Arrangement{at.topLeft(), *placed};
    }
    if (roomiest)
        return *roomiest;
    return {main.topLeft(), QRect(beside(main, wanted, screen), wanted)};
}

void placeApart(QWidget& window, QWidget& main, const QSize& minimum)
{
    QWidget* top = main.window();
    const QScreen* screen = top->screen();
    if (!screen)
        return;
    // The new window's frame is taken to be as wide as the main window's.
    const QRect mainFrame = top->frameGeometry();
    const QSize frameExtra = mainFrame.size() - top->geometry().size();
    const Arrangement arranged = arrange(mainFrame, window.size() + frameExtra,
                                         minimum + frameExtra, screen->availableGeometry());
    if (arranged.main != mainFrame.topLeft())
        top->move(arranged.main);
    window.resize(arranged.placed.size() - frameExtra);
    window.move(arranged.placed.topLeft());
}

} // namespace WindowPlacement
