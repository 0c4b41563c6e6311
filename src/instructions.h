/*
 * Declares the single call that draws the screen and runs its menu.
 */
#ifndef INSTRUCTIONS_H
#define INSTRUCTIONS_H

void ShowInstructions();

#endif
