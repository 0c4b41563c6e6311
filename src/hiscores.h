// The ten best scores, "hiscores.dat", the name-entry dialog and the table screen.
#ifndef HISCORES_H
#define HISCORES_H

#include <vector>

// One entry of the table and the calls that load, extend, show and save it. The name holds up to
// 127 characters plus a terminator; CheckHighScores is the single call that takes a finished
// game's score through all steps.
struct SScore {
    char name[128];
    int score;
};

class vxImage;
extern std::vector<SScore> g_aScores;
extern vxImage* g_pImgHighScores;

void InitHighScores();
extern const char* const g_szHighScoreFile;   // "hiscores.dat"
bool LoadHighScores(const char* filename);
bool SaveHighScores(const char* filename);
bool IsNewHighScore(int score);
void AddHighScore(const char* name, int score);
void GetHighScore(int index, SScore& out);
void ShowHighScores();
void CheckHighScores(int score);
bool GetHighScoreUserName(char* name);
void AppendCharacter(char* s, char c, int maxlen);
void KillHighScores();

#endif
