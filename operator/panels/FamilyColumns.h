#ifndef VOLTARYX_PANELS_FAMILYCOLUMNS_H
#define VOLTARYX_PANELS_FAMILYCOLUMNS_H

#include "panels/PanelSpec.h"

#include <vector>

namespace voltaryx::panels {

/*
 * The columns of a two-page panel of the R4810 and R4620 families: the name
 * and status columns beside the pages and the columns of frameMain (Pw,
 * V0Set, VMon, I0Set, IMon, RmpUp, RmpDwn), which both families lay out
 * alike, followed by `morePage`, the columns of the panel's frameMore.
 */
std::vector<ColumnSpec> withFamilyMainPage(std::vector<ColumnSpec> morePage);

} // namespace voltaryx::panels

#endif
