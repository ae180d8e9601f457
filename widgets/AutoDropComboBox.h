#pragma once

#include <QComboBox>

// A drop-down list of fixed entries that drops open as soon as the user types while it has
// the focus; the open list then finds the entry being typed.
class AutoDropComboBox : public QComboBox {
    Q_OBJECT

public:
    // `itemHeight`: the height of an entry in the open list, in pixels.
    explicit AutoDropComboBox(int itemHeight, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
