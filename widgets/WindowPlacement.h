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

} // namespace WindowPlacement
