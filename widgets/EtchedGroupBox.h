#pragma once

#include <QGroupBox>

// A group box drawn the classic way: an etched frame whose top line runs through the middle
// of the caption, the caption standing on the page's background (the blanks in a caption such
// as " Update  " are the gap in the line). It paints without the style's frame picture, whose
// loading would bring in the image reader and its format plugins on the first paint.
class EtchedGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit EtchedGroupBox(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the caption is drawn, in the box's coordinates.
    [[nodiscard]] QRect captionRect() const;
};
