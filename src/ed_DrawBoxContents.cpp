// The box-contents read-out: what a box sprite (type 15) releases when it is opened,
// named by its extras 10 (set) and 11 (sprite).
#include "ed_common.h"

#include "mission.h"

int dbc_ox = 0;
int dbc_oy = 272;

void DBC_DrawBoxContents() {
    const int x = dbc_ox + 208, y = dbc_oy + 128;
    const int nSet = ED_GetCurrSpriteSet(), nSprite = ED_GetCurrSprite();
    if (ED_GetSpriteType(nSet, nSprite) == 15) {   // TYPE_BOX
        ED_DrawString(x, y, "Box:");
        ED_DrawSprite(x + 32, y, ED_GetSpriteExtra(nSet, nSprite, 10), ED_GetSpriteExtra(nSet, nSprite, 11));
    } else {
        ED_DrawStringClear(x, y, "Box:  ");
        ED_DrawStringClear(x, y + 8, "Box:  ");
    }
}
