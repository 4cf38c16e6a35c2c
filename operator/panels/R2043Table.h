#ifndef VOLTARYX_PANELS_R2043TABLE_H
#define VOLTARYX_PANELS_R2043TABLE_H

#include "panels/PanelSpec.h"

namespace voltaryx::panels {

/*
 * The table of the R2043 panel: one page, three groups of channels, the
 * status labels of channels 3 and up at element channel - 1 and the value
 * columns of the remote board at element channel - 3, the status right
 * after the switch in each channel's order.
 */
const PanelSpec &r2043Table();

} // namespace voltaryx::panels

#endif
