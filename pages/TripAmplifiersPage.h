#pragma once

#include "LazyPage.h"

class TextGrid;

// The "Trip amplifiers" page: a small table comparing the programmable trip amplifiers, with
// its footnotes. The table stays empty until the window fills it when first shown.
class TripAmplifiersPage : public LazyPage {
    Q_OBJECT

public:
    explicit TripAmplifiersPage(QWidget* parent = nullptr);

    // Writes the header and data rows of the table, cell by cell.
    void fillGrid();

protected:
    void build() override;

private:
    TextGrid* StringGrid3 = nullptr;
};
