// The player's own files where the game has no disk of its own: in the browser the
// game runs in a folder that lives only as long as the page, holding the shipped data,
// and everything it saves is also kept in the browser's store, which outlives reloads.
// Natively these calls do nothing.
#ifndef VXSTORE_H
#define VXSTORE_H

// Before anything is read: brings the store up and lays its files over the shipped
// ones, so the player's saved copies win. The working folder is then the game's.
void vxStoreOpen();
// After a file was saved whole: keeps it, and the files beside the data (settings,
// scores, saved game, logs), in the store, and waits until the store has them.
void vxStoreSaved(const char* path);
// After the program: keeps the log's last lines too, and tells the page it has ended.
void vxStoreClose();

#endif
