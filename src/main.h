// Program entry, start-up and shut-down, the main menu and the mission menu.
#ifndef MAIN_H
#define MAIN_H

class vxImage;
class CMission;
extern vxImage* g_pImgMain;

int BrekMain(int argc, char** argv);    // the whole program; main() only calls this
int BrekStartup(bool bFullScreen, bool b640);
void BrekCleanup();

void InitMainMenu();
void KillMainMenu();
void DoMainMenu();
void SelectMission();
// The mission menu's row for one mission: "|  name |", the name cut or padded to 31.
void MissionMenuRowText(const CMission* mission, char* out, int size);
void CornyDialogEffect(int x, int y, int w, int h, bool sunken);

#endif
