// The player's own files where the game has no disk of its own. In the browser the
// shipped data comes in the page's package, which lives only as long as the page; the
// player's folder is kept in the browser's store (IndexedDB), which outlives reloads.
// Natively these calls do nothing.
#ifndef VXSTORE_H
#define VXSTORE_H

#include <string>

// Before anything is read: brings the store up with what it kept.
void vxStoreOpen();
// In the browser, the folder holding the shipped data/ and the player's folder, for the
// path module; false natively, where the program's place decides.
bool vxStoreLayout(std::string& sShareDir, std::string& sUserDir);
// After a file was saved whole: waits until the store has it.
void vxStoreSaved(const char* path);
// After the program: keeps the log's last lines too, and tells the page it has ended.
void vxStoreClose();

#endif
