/*
 * Credits screen calls: showing initialises on demand, killing frees the picture.
 */
#ifndef CREDITS_H
#define CREDITS_H

void InitCredits();
int ShowCredits();
void KillCredits();

#endif
