#pragma once

#include <QComboBox>

// A drop-down list that a screen reader names by its label, as it names a text field, and
// whose value is the entry shown. (Qt's own interface on Linux names a list by its current
// entry: "All (40)" would be heard where "Show" is meant.)
class LabelledComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit LabelledComboBox(QWidget* parent = nullptr);
};

// The accessible name of a control given by its label: the label's text without its mnemonic
// mark and its closing colon ("&Show:" is "Show").
[[nodiscard]] QString nameFromLabel(const QString& labelText);
