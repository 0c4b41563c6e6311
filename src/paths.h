// Where the game's files live.
//
// The game names every file as it lies in a checkout: "brekzapmor.cfg", "hiscores.dat",
// "data/missions.txt", "data/levels/campaign1.lvl". Run from a checkout, those names are
// used as they are, relative to the working directory. Installed (the program lies in
// <prefix>/bin with its data in <prefix>/share/brekzapmor/data), a "data/..." name is read
// from the player's own folder when a copy is there and from the installed data otherwise,
// and every file the game writes goes to the player's folder, $XDG_DATA_HOME/brekzapmor
// (~/.local/share/brekzapmor by default). Names that could reach outside those folders are
// refused: the paths below are then empty, so opening them fails.
#ifndef PATHS_H
#define PATHS_H

#include <string>

// Chooses the layout from where the running program lies; the checkout's when unsure.
void M_InitPaths(const char* szArgv0);
void M_UseCheckoutPaths();
// Installed layout with explicit folders: the one holding data/, and the player's folder.
void M_UseInstalledPaths(const std::string& sShareDir, const std::string& sUserDir);
bool M_PathsInstalled();
const std::string& M_UserDir();   // empty from a checkout

// The player's folder as the desktop's rules give it, from the environment.
std::string M_DefaultUserDir();
// The installed data folder for a program at szProgram, if one is there; else empty.
std::string M_InstalledShareDir(const char* szProgram);

// A relative name with no "..", no empty part and no control characters.
bool M_IsSafeRelativeName(const char* szName);
// "data/" + a name read from one of the game's own files, or empty if it is not safe.
std::string M_DataName(const char* szName);

std::string M_ReadPath(const char* szName);
std::string M_ReadPath(const std::string& sName);
// Also makes the folders the file goes into.
std::string M_WritePath(const char* szName);
std::string M_WritePath(const std::string& sName);

#endif
