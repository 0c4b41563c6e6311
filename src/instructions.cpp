// The instructions screen: a picture with an OK box.
#include "instructions.h"

#include "graph.h"
#include "menu.h"
#include "paths.h"
#include "vximage.h"

namespace {

CMenu instructionsMenu("instructions:instructionsMenu");

SMenuItem instructionsMenuItems[] = {
    {0, "{~~~~~~}"},
    {1, "|  OK  |"},
    {0, "[~~~~~~]"},
    {0, nullptr}
};

const unsigned char instructionsMenuCursor[] = {128, 129, 130, 131, 0};

// Loaded on first showing and kept for the rest of the run.
vxImage* pImgInstructions = nullptr;

}  // namespace

void ShowInstructions() {
    instructionsMenu.setSize(0);
    instructionsMenu.setItems(instructionsMenuItems);
    instructionsMenu.setMenuCursor(instructionsMenuCursor);
    instructionsMenu.setClrBack(vxColor(0, 173, 173));
    instructionsMenu.setXOffset(220);
    instructionsMenu.setYOffset(128);

    if (!pImgInstructions) {
        pImgInstructions = new vxImage();
        pImgInstructions->Load(M_ReadPath("data/instructions.tga").c_str());
    }
    vxgDrawImage(pVisBack, pImgInstructions, 0, 0, 0, 0, pImgInstructions->Width(),
                 pImgInstructions->Height());
    GraphFlip();
    do_menu(&instructionsMenu);
}
