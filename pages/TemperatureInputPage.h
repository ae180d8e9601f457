#pragma once

#include <QWidget>

class AutoDropComboBox;
class TextGrid;

// The "Temperature input" page: the universal temperature converters compared in a small
// table, with notes and the list of input sensors they accept. The list only informs:
// choosing a sensor changes nothing.
class TemperatureInputPage : public QWidget {
    Q_OBJECT

public:
    explicit TemperatureInputPage(QWidget* parent = nullptr);

    // Writes the header and data rows of the table, cell by cell.
    void fillGrid();
    // Shows the first sensor type of the list.
    void selectFirstSensor();

private:
    AutoDropComboBox* const Sensors;
    TextGrid* const StringGrid4;
};
