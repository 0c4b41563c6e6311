// Program entry, start-up and shut-down, the main menu and the mission menu.
#include "main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <SDL.h>

#include "credits.h"
#include "game.h"
#include "graph.h"
#include "hiscores.h"
#include "instructions.h"
#include "keys.h"
#include "menu.h"
#include "mission.h"
#include "music.h"
#include "paths.h"
#include "settings.h"
#include "sys_error.h"
#include "sys_log.h"
#include "vximage.h"
#include "vxinput.h"
#include "vxsound.h"
#include "vxstring.h"
#include "vxtime.h"

#define CONFIG_FILE "brekzapmor.cfg"

vxImage* g_pImgMain = nullptr;

namespace {

CMenu mainMenu("main:mainMenu");

SMenuItem mainMenuItems[] = {
    {0, "{~~~~~~~~~~~~~~~~~}"},
    {1, "|  Start zap game |"},
    {1, "|  Select Mission |"},
    {1, "|  Restore game   |"},
    {1, "|  Ordering info  |"},
    {1, "|   (not!)        |"},
    {1, "|  Instructions   |"},
    {1, "|  Redefine keys  |"},
    {1, "|  High scores    |"},
    {1, "|  Credits        |"},
    {1, "|  Quit           |"},
    {0, "[~~~~~~~~~~~~~~~~~]"},
    {0, nullptr}
};

enum {
    MAIN_START = 1,
    MAIN_SELECT_MISSION = 2,
    MAIN_INSTRUCTIONS = 6,
    MAIN_REDEFINE_KEYS = 7,
    MAIN_HIGH_SCORES = 8,
    MAIN_CREDITS = 9,
    MAIN_QUIT = 10
};

const unsigned char mainMenuCursor[] = {128, 129, 130, 131, 0};
const unsigned char mainMenuCursorSkull[] = {161, 162, 163, 164, 0};
const unsigned char missionMenuCursor[] = {128, 129, 130, 131, 0};

// The mission menu does not scroll: two frame rows and this many missions fill the
// 25 text rows of the screen.
const int kMaxMissionRows = 23;

const char* const kHelpLines[] = {
    "---------------------------------------------------------",
    " Command-line options:",
    "   -f    Fullscreen mode",
    "   -640  640x480 mode",
    "---------------------------------------------------------",
};

// sdl12-compat can scale its window; 320x200 is tiny on today's screens. 640x480 is
// scaled twice, so it still fits a screen. Whatever the player set stays.
void AskForSharpScaling(bool b640) {
    setenv("SDL12COMPAT_WINDOW_SCALING", b640 ? "2" : "3", 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
}

void LoadMainImage() {
    delete g_pImgMain;
    g_pImgMain = new vxImage();
    g_pImgMain->Load(M_ReadPath("data/main.tga").c_str());
}

}  // namespace

int BrekMain(int argc, char** argv) {
    bool bFullScreen = false;
    bool b640 = false;

    if (argc < 2) {
        for (const char* line : kHelpLines) puts(line);
    } else {
        for (int i = 1; i < argc; ++i) {
            if (!argv[i]) continue;
            if (strncmp(argv[i], "-f", 2) == 0) bFullScreen = true;
            if (strncmp(argv[i], "-640", 4) == 0) b640 = true;
        }
    }

    M_InitPaths(argc > 0 ? argv[0] : nullptr);
    AskForSharpScaling(b640);
    if (BrekStartup(bFullScreen, b640) != 0) {
        SYS_ERROR("BrekStartup() failed.\n");
        return -1;
    }
    DoMainMenu();
    BrekCleanup();
    SYS_DEBUG("\n");
    return 0;
}

// Nothing else is taken down after a failed start, but SDL must stop its audio thread:
// left running, it calls into the mixer while the process unloads it, and the exit
// status is lost to a crash. Every program that calls BrekStartup needs this, so it is here.
static int AbandonStartup() {
    SDL_Quit();
    return -1;
}

int BrekStartup(bool bFullScreen, bool b640) {
    vxiCatchQuitSignals();
    InitLog();
    Log("\n================[ Starting Application Init ]===============\n");

    g_Settings.Load(M_ReadPath(CONFIG_FILE).c_str());   // a missing file leaves the defaults
    srand((unsigned int)time(nullptr));
    vxTimeInit();
    InitialiseGameKeySystem();

    Log("BrekStartup(): Initializing graphics system ...\n");
    const bool bGraphics = b640 ? GraphInit(bFullScreen, 640, 480) : GraphInit(bFullScreen, 320, 200);
    if (!bGraphics) {
        Log("BrekStartup(): Graphics initialization failed.\n");
        return AbandonStartup();
    }

    vxSoundInit();   // without a device the game runs silently
    MusicInit();

    LoadMainImage();

    InitMissionSystem();
    if (LoadMissions(M_ReadPath("data/missions.txt").c_str()) != 0) return AbandonStartup();
    Log("BrekStartup(): %d missions(s) found.\n", (int)g_apMissions.size());

    Log("BrekStartup(): Initializing keys ..\n");
    if (!vxiInit(pVisMain, 14)) return AbandonStartup();
    vxiOpenPad();

    InitMainMenu();
    GameInitialSetup();

    Log("================[ Application Init Complete ]===============\n\n");
    return 0;
}

void BrekCleanup() {
    Log("\n================[ Starting Application Kill ]===============\n");
    KillMainMenu();
    Log("KillMainMenu() ok\n");
    KillMissionSystem();
    Log("KillMissionSystem() ok\n");
    KillCredits();
    Log("KillCredits() ok\n");
    // "ok" only for what was written: a failed save must show in the log as one.
    Log(SaveHighScores(M_WritePath(g_szHighScoreFile).c_str()) ? "SaveHighScores() ok\n" : "SaveHighScores() failed\n");
    GameFinalCleanup();
    Log("GameFinalCleanup() ok\n");
    vxiDone();
    Log("vxiDone() ok\n");
    vxSoundDone();
    Log("vxSoundDone() ok\n");
    delete g_pImgMain;
    g_pImgMain = nullptr;
    Log("vxDEL(g_pImgMain) ok\n");
    GraphDone();
    Log("GraphDone() ok\n");
    vxTimeDone();
    Log("vxTimeDone() ok\n");
    // Last, so that everything changed during the run is written once, with SDL gone.
    Log(g_Settings.Save(M_WritePath(CONFIG_FILE).c_str()) ? "g_Settings.Save(CONFIG_FILE) ok\n"
                                     : "g_Settings.Save(CONFIG_FILE) failed\n");
    Log("================[ Application Kill Complete ]===============\n\n");
}

void InitMainMenu() {
    mainMenu.setClrBack(vxColor(10, 40, 150));
    mainMenu.setSize(0);
    mainMenu.setItems(mainMenuItems);
    mainMenu.setMenuCursor(mainMenuCursor);
    mainMenu.setXOffset(-1);
    mainMenu.setYOffset(-1);
    mainMenu.setSoundMove((unsigned int)vxSoundLoad(M_ReadPath("data/sounds/cardflip.wav").c_str()));
}

void KillMainMenu() {}

void DoMainMenu() {
    for (;;) {
        MusicForMenus();
        if (!g_pImgMain) LoadMainImage();
        if (g_pImgMain)
            vxgDrawImage(pVisBack, g_pImgMain, 0, 0, 0, 0, g_pImgMain->Width(), g_pImgMain->Height());
        GraphFlip();

        // The skull cursor turns up in one run out of four.
        mainMenu.setMenuCursor((rand() & 3) ? mainMenuCursor : mainMenuCursorSkull);

        switch (do_menu(&mainMenu)) {
        case MAIN_START:
            // Not shown while a game runs: its quarter megabyte is the game's meanwhile.
            delete g_pImgMain;
            g_pImgMain = nullptr;
            CheckHighScores(game_startup());
            break;
        case MAIN_SELECT_MISSION:
            SelectMission();
            break;
        case MAIN_INSTRUCTIONS:
            ShowInstructions();
            break;
        case MAIN_REDEFINE_KEYS:
            RedefineKeys();
            break;
        case MAIN_HIGH_SCORES:
            ShowHighScores();
            break;
        case MAIN_CREDITS:
            ShowCredits();
            break;
        case MAIN_QUIT:
        case -1:
            return;
        default:   // restore, ordering info, (not!): just show the menu again
            break;
        }
    }
}

void MissionMenuRowText(const CMission* mission, char* out, int size) {
    if (!out || size <= 0) return;
    const char* name = mission ? mission->GetName() : nullptr;
    // A mission whose file could not be read has no name of its own.
    if (!name) name = "(unnamed mission)";
    snprintf(out, (size_t)size, "|  %-31.31s |", name);
}

void SelectMission() {
    int nMissions = (int)g_apMissions.size();
    if (nMissions > kMaxMissionRows) {
        SYS_DEBUG("SelectMission(): showing the first %d of %d missions\n", kMaxMissionRows,
                  nMissions);
        nMissions = kMaxMissionRows;
    }

    CMenu* menu = new CMenu("main.pp:SelectMission()");
    menu->setClrBack(vxColor(129, 0, 129));
    menu->setMenuCursor(missionMenuCursor);
    menu->setXOffset(-1);
    menu->setYOffset(-1);

    // Frame rows and mission rows are owned copies, freed below.
    SMenuItem* items = new SMenuItem[nMissions + 3];
    items[0].selectable = 0;
    items[0].text = vxStrDeepCopy("{~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~}");
    for (int k = 1; k <= nMissions; ++k) {
        char* text = new char[128];
        MissionMenuRowText(g_apMissions[k - 1], text, 128);
        items[k].selectable = 1;
        items[k].text = text;
    }
    items[nMissions + 1].selectable = 0;
    items[nMissions + 1].text = vxStrDeepCopy("[~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~]");
    items[nMissions + 2].selectable = 0;
    items[nMissions + 2].text = nullptr;
    menu->setItems(items);

    const int result = do_menu(menu);
    if (result >= 1 && result <= nMissions) SetCurrentMission(g_apMissions[result - 1]);

    for (int i = 0; i < nMissions + 2; ++i) delete[] const_cast<char*>(items[i].text);
    delete[] items;
    delete menu;
}

void CornyDialogEffect(int x, int y, int w, int h, bool sunken) {
    vxgSetColorFore(pVisBack, vxColor(170, 170, 170));
    vxgDrawBox(pVisBack, x, y, w, h);

    const int lowRight = sunken ? 230 : 80;
    vxgSetColorFore(pVisBack, vxColor(lowRight, lowRight, lowRight));
    vxgDrawBox(pVisBack, x, y + h - 1, w, 1);
    vxgDrawBox(pVisBack, x + w - 1, y, 1, h);

    const int topLeft = sunken ? 80 : 230;
    vxgSetColorFore(pVisBack, vxColor(topLeft, topLeft, topLeft));
    vxgDrawBox(pVisBack, x, y, w, 1);
    vxgDrawBox(pVisBack, x, y, 1, h);
}
