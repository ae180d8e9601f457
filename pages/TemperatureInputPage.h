#pragma once

#include "LazyPage.h"

class AutoDropComboBox;
class TextGrid;

// The "Temperature input" page: the universal temperature converters compared in a small
// table, with notes and the list of input sensors they accept. The list only informs:
// choosing a sensor changes nothing.
class TemperatureInputPage : public LazyPage {
    Q_OBJECT

public:
    explicit TemperatureInputPage(QWidget* parent = nullptr);

    // Writes the header and data rows of the table, cell by cell.
    void fillGrid();
    // Shows the first sensor type of the list.
    void selectFirstSensor();

protected:
    void build() override;

private:
    AutoDropComboBox* Sensors = nullptr;
    TextGrid* StringGrid4 = nullptr;
};
