#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// Where a window of frame size `size` goes beside `main` (a frame) on a screen whose
// available area is `screen`: to the right of it, else to the left, where the screen has the
// room; otherwise on the roomier side, kept on the screen, covering as little of `main` as
// it can. Top edges level with `main`'s where the screen allows.
[[nodiscard]] QPoint beside(const QRect& main, const QSize& size, const QRect& screen);

// Moves the top-level `window`, not yet shown, beside the window of `main`.
void placeBeside(QWidget& window, const QWidget& main);

// Where a window that would take a frame of `wanted` goes so that it covers none of `main` (a
// frame) on a screen whose available area is `screen`: in the free part of the screen beside,
// below or above `main`, at the size wanted where one has the room, else as large as the
// roomiest allows, down to `minimum`. When that takes it, `main` moves to an edge of the
// screen to make the room. Where no arrangement leaves `main` uncovered, as beside() places
// it at the size wanted.
struct Arrangement {
    QPoint main;  // the main frame's new top-left corner (its old one where it stays)
    QRect placed; // the window's frame
};
[[nodiscard]] Arrangement arrange(const QRect& main, const QSize& wanted, const QSize& minimum,
                                  const QRect& screen);

// Places the top-level `window`, not yet shown, and the window of `main` by arrange(): the
// two side by side, neither covering the other where the screen has the room.
void placeApart(QWidget& window, QWidget& main, const QSize& minimum);

} // namespace WindowPlacement
