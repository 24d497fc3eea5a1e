/*
 * Reduces a change of any size to one step of opposite sign: an iDelta of -3 gives +1.
 */
#include "app/dialogs/CdgSpin.h"

int CdgSpinStep(const NMUPDOWN& notice) {
    if (notice.iDelta < 0)
        return 1;
    if (notice.iDelta > 0)
        return -1;
    return 0;
}

int CdgSpinStep(const NMHDR* header) {
    if (!header || header->code != UDN_DELTAPOS)
        return 0;
    return CdgSpinStep(*reinterpret_cast<const NMUPDOWN*>(header));
}
