/*
 * Chooses the paper size by searching a fixed list of territories: a hit gives Letter, a miss A4.
 */
#include "PaperSize.h"

#include <algorithm>
#include <iterator>

namespace PaperSize {

namespace {

// Territories whose common paper is US Letter.
constexpr QLocale::Territory LetterTerritories[] = {
    QLocale::UnitedStates, QLocale::Canada,    QLocale::Mexico,    QLocale::Belize,
    QLocale::Chile,        QLocale::Colombia,  QLocale::CostaRica, QLocale::ElSalvador,
    QLocale::Guatemala,    QLocale::Nicaragua, QLocale::Panama,    QLocale::Philippines,
    QLocale::PuertoRico,   QLocale::Venezuela,
};

} // namespace

// Canada is listed and gives Letter; Germany is not and gives A4, as does QLocale::AnyTerritory.
QPageSize::PageSizeId forTerritory(QLocale::Territory territory)
{
    return std::find(std::begin(LetterTerritories), std::end(LetterTerritories), territory) !=
                   std::end(LetterTerritories)
               ? QPageSize::Letter
               : QPageSize::A4;
}

} // namespace PaperSize
