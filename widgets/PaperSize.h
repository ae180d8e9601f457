#pragma once

#include <QLocale>
#include <QPageSize>

// The paper every page the program files is printed on: the explanation's record and the
// index's report alike.
namespace PaperSize {

// The paper of the territory: Letter in the Americas that use it, A4 elsewhere.
[[nodiscard]] QPageSize::PageSizeId forTerritory(QLocale::Territory territory);

} // namespace PaperSize
