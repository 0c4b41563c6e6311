// The credits screen: a picture with an OK box.
#include "credits.h"

#include "graph.h"
#include "menu.h"
#include "paths.h"
#include "vximage.h"

namespace {

CMenu creditsMenu("credits:creditsMenu");

SMenuItem creditsMenuItems[] = {
    {0, "        "},
    {1, "   OK   "},
    {0, "        "},
    {0, nullptr}
};

// Handed over without a length, so the closing 0 has to mark the end.
const unsigned char creditsMenuCursor[] = {128, 129, 130, 131, 0};

vxImage* pImageCredits = nullptr;

}  // namespace

void InitCredits() {
    // Frees the picture of an earlier call; on the first call the pointer is null and delete does
    // nothing.
    delete pImageCredits;
    pImageCredits = new vxImage();
    pImageCredits->Load(M_ReadPath("data/credits.tga").c_str());

    creditsMenu.setSize(0);
    creditsMenu.setItems(creditsMenuItems);
    creditsMenu.setMenuCursor(creditsMenuCursor);
    creditsMenu.setClrBack(vxColor(0, 0, 0));
    creditsMenu.setXOffset(200);
    creditsMenu.setYOffset(128);
}

int ShowCredits() {
    // Covers a first showing without InitCredits and one after KillCredits.
    if (!pImageCredits) InitCredits();
    vxgDrawImage(pVisBack, pImageCredits, 0, 0, 0, 0, pImageCredits->Width(), pImageCredits->Height());
    GraphFlip();
    return do_menu(&creditsMenu);
}

void KillCredits() {
    delete pImageCredits;
    // Null makes a repeated KillCredits harmless and lets the next ShowCredits load the picture
    // again.
    pImageCredits = nullptr;
}
